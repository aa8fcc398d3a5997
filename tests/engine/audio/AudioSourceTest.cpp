// AudioSource and the listener volume measured through a loopback device: pitch, volume, mute,
// one-shots, seeking, play/pause/stop state, disabling and destroying, clips played at a point.
#include "AudioBuilders.h"

#include <algorithm>

#include "engine/core/Layout.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace audiotest;

namespace {

// Seconds a paused source may take to fall silent: newer OpenAL Soft (the Windows build's 1.24)
// fades a voice that stops short out over a few milliseconds rather than cut it off with a click.
constexpr double kPauseFade = 0.02;

// Plays sources into a loopback device and judges them by the rendered samples: tone level,
// measured frequency, peak, or a direct comparison with the clip. Playback time moves on with
// renderAudio, while eng.step drives object lifetime, so tests about destroyed objects need both.
// After a change of volume or state, many tests render and drop a few milliseconds, because the
// mixer ramps gain instead of jumping. The seek tests compare the output with noise cut out by
// slice, whose range must lie inside the vector.
std::vector<float> slice(const std::vector<float>& s, std::size_t from, std::size_t count) {
    return {s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Returns the largest absolute sample, or 0 for an empty buffer. Silence tests ask for less than
// 1e-6, far below one 16-bit step of about 0.00003.
double peak(const std::vector<float>& s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

using AudioSourceTest = LoopbackTest;

// ---------------------------------------------------------------- pitch and levels

struct PitchCase {
    float pitch;
    // The 440 Hz of the test tone multiplied by pitch.
    double expectedHz;
};

// Joins the loopback fixture with gtest's parameter support, so that one test body runs for
// several rates.
class PitchTest : public LoopbackTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, PitchScalesTheRenderedFrequency) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->setPitch(GetParam().pitch);
    s->setLoop(true);
    s->play();
    auto out = ctx.renderAudio(0.5);
    // The tolerance is relative, 0.2 percent: 0.88 Hz at 440 but 1.76 Hz at 880.
    EXPECT_NEAR(measuredFrequency(out), GetParam().expectedHz, GetParam().expectedHz * 0.002);
    // The clip's position runs at the pitch too: half a second of output is pitch * 0.5 s of clip.
    EXPECT_NEAR(s->time(), std::fmod(0.5 * GetParam().pitch, 2.0), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, PitchTest,
                         ::testing::Values(PitchCase{1.0f, 440.0}, PitchCase{0.5f, 220.0}, PitchCase{2.0f, 880.0}));

TEST_F(AudioSourceTest, PitchChangedWhilePlayingTakesEffectAtOnce) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    EXPECT_NEAR(measuredFrequency(ctx.renderAudio(0.2)), 440.0, 1.0);
    // The source is not restarted, so the new pitch has to reach the voice that is already
    // sounding.
    s->setPitch(0.5f);
    ctx.renderAudio(0.01); // let the resampler settle on the new rate
    EXPECT_NEAR(measuredFrequency(ctx.renderAudio(0.2)), 220.0, 0.5);
}

TEST_F(AudioSourceTest, VolumeScalesTheAmplitude) {
    auto* s = source(clipOf(sine(440, 2.0, 0.4f)));
    s->setLoop(true);
    s->play();
    // The measured level serves as the reference for the loop: volume 0.25 must give about 0.4 *
    // 0.25 = 0.1.
    const double full = toneLevel(ctx.renderAudio(0.1), 440);
    EXPECT_NEAR(full, 0.4, 0.002); // mono loopback: a centred 2D source at volume 1 is unscaled
    for (float v : {0.5f, 0.25f, 0.0f}) {
        s->setVolume(v);
        ctx.renderAudio(0.02); // gain changes are ramped over a few milliseconds
        EXPECT_NEAR(toneLevel(ctx.renderAudio(0.1), 440), full * v, 0.002) << "volume " << v;
    }
}

TEST_F(AudioSourceTest, VolumeIsClampedAndNonFiniteValuesAreIgnored) {
    auto* s = source(clipOf(sine(440, 1.0)));
    // Volume is held to the range 0 to 1, and the getter returns the clamped value, not the one
    // passed in.
    s->setVolume(2.0f);
    EXPECT_EQ(s->volume(), 1.0f);
    s->setVolume(-1.0f);
    EXPECT_EQ(s->volume(), 0.0f);
    s->setVolume(0.3f);
    LogCapture cap;
    // NaN cannot be clamped sensibly, so the setter logs it and keeps the previous 0.3.
    s->setVolume(std::nanf(""));
    EXPECT_EQ(s->volume(), 0.3f);
    EXPECT_TRUE(cap.contains("AudioSource on 'Speaker': ignored a non-finite volume"));
    // A negative pitch becomes 0; it does not play the clip backwards.
    s->setPitch(-2.0f);
    EXPECT_EQ(s->pitch(), 0.0f);
}

TEST_F(AudioSourceTest, MuteSilencesButKeepsPlaying) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->setMute(true);
    s->play();
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
    EXPECT_TRUE(s->isPlaying());
    // The position moves on by the full 0.1 s while muted, so unmuting joins the clip where it
    // would have been.
    EXPECT_NEAR(s->time(), 0.1, 0.001);
    s->setMute(false);
    ctx.renderAudio(0.02);
    EXPECT_NEAR(toneLevel(ctx.renderAudio(0.1), 440), 0.4, 0.002);
}

TEST_F(AudioSourceTest, ListenerVolumeScalesEverythingAndZeroSilences) {
    auto* a = source(clipOf(sine(440, 2.0)), "A");
    // The two tones differ in frequency so that toneLevel can measure them separately in one mixed
    // output.
    auto* b = source(clipOf(sine(1000, 2.0)), "B");
    a->play();
    b->play();
    ctx.renderAudio(0.05);
    AudioListener::setVolume(0.0f);
    ctx.renderAudio(0.02);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
    // Zero listener volume silences the output but does not stop the sources.
    EXPECT_TRUE(a->isPlaying());
    AudioListener::setVolume(0.5f);
    ctx.renderAudio(0.02);
    auto out = ctx.renderAudio(0.1);
    // The clip amplitude of 0.4 times the listener volume of 0.5 gives 0.2 for both sources.
    EXPECT_NEAR(toneLevel(out, 440), 0.2, 0.002);
    EXPECT_NEAR(toneLevel(out, 1000), 0.2, 0.002);
}

TEST_F(AudioSourceTest, ListenerVolumeHoldsForSystemsOpenedLater) {
    // The volume is static, not part of an engine. It is set before the second system exists,
    // which must pick it up on opening.
    AudioListener::setVolume(0.0f);
    Engine other;
    auto system = AudioSystem::createLoopback(rate, 1);
    // The plain pointer is taken before ownership moves into the engine, and stays usable while
    // that engine keeps the system.
    AudioSystem* later = system.get();
    other.addSystem(std::move(system));
    auto* s = other.createGameObject("Late")->addComponent<AudioSource>();
    s->setClip(clipOf(sine(440, 1.0)));
    s->play();
    // The system is mono, so 4410 frames need 4410 floats.
    std::vector<float> out(4410);
    later->renderSamples(out.data(), 4410);
    EXPECT_LT(peak(out), 1e-6);
    // The listener volume follows the same rules as a source's: 2 is clamped to 1, and NaN leaves
    // that 1 in place.
    AudioListener::setVolume(2.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::setVolume(std::nanf(""));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

// ---------------------------------------------------------------- one-shots

TEST_F(AudioSourceTest, OneShotOverlapsThePlayingClip) {
    auto* s = source(clipOf(sine(440, 2.0, 0.3f)));
    s->play();
    ctx.renderAudio(0.1);
    // The second argument scales this one-shot alone: 0.3 * 0.5 = 0.15, while the main clip stays
    // at 0.3. The blip lasts 0.5 s, so the renders of 0.2 s and 0.3 s below use it up.
    s->playOneShot(clipOf(sine(1000, 0.5, 0.3f), "blip"), 0.5f);
    auto both = ctx.renderAudio(0.2);
    EXPECT_NEAR(toneLevel(both, 440), 0.3, 0.002);
    EXPECT_NEAR(toneLevel(both, 1000), 0.15, 0.002);
    // The clip went on undisturbed, and the one-shot does not count as the clip playing.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3, 0.001);
    ctx.renderAudio(0.3); // the one-shot ends
    auto after = ctx.renderAudio(0.1);
    EXPECT_NEAR(toneLevel(after, 440), 0.3, 0.002);
    EXPECT_LT(toneLevel(after, 1000), 0.001);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndFollowTheSourceVolume) {
    // One-shots bring their own clip, so the source needs none, and isPlaying stays false because
    // it speaks for the main clip.
    auto* s = source(nullptr);
    s->setVolume(0.5f);
    s->playOneShot(clipOf(sine(440, 1.0, 0.4f), "low"));
    s->playOneShot(clipOf(sine(1000, 1.0, 0.4f), "high"), 0.5f);
    EXPECT_FALSE(s->isPlaying());
    auto out = ctx.renderAudio(0.1);
    // Levels multiply clip amplitude, source volume and one-shot scale: 0.4 * 0.5 = 0.2 for the
    // first, 0.4 * 0.5 * 0.5 = 0.1 for the second.
    EXPECT_NEAR(toneLevel(out, 440), 0.2, 0.002);
    EXPECT_NEAR(toneLevel(out, 1000), 0.1, 0.002);
    // A change of source volume reaches one-shots that are already sounding, and both levels
    // double while their own scales are kept.
    s->setVolume(1.0f);
    ctx.renderAudio(0.02);
    out = ctx.renderAudio(0.1);
    EXPECT_NEAR(toneLevel(out, 440), 0.4, 0.002);
    EXPECT_NEAR(toneLevel(out, 1000), 0.2, 0.002);
    // About 0.22 s of the one-second clips has been heard, so the silence below comes from stop()
    // and not from the clips ending.
    s->stop(); // stops the one-shots too
    ctx.renderAudio(0.02);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
}

TEST_F(AudioSourceTest, EndedOneShotVoicesAreReused) {
    auto* s = source(nullptr);
    auto blip = clipOf(sine(1000, 0.05), "blip");
    // Each blip lasts 0.05 s and each pass renders 0.1 s, so a voice has ended before the next
    // one-shot asks for one.
    for (int i = 0; i < 50; ++i) {
        s->playOneShot(blip);
        ctx.renderAudio(0.1);
    }
    // Fifty one-shots in a row never needed more than one voice: the device still has plenty.
    auto* others = source(clipOf(sine(440, 1.0)), "Other");
    others->play();
    EXPECT_TRUE(others->isPlaying());
    s->playOneShot(blip);
    // The 440 Hz tone sounds at the same time, and the window is just the 0.05 s of the blip,
    // hence a wider tolerance than elsewhere.
    EXPECT_NEAR(toneLevel(ctx.renderAudio(0.05), 1000), 0.4, 0.01);
}

// ---------------------------------------------------------------- time and seeking

class SeekTest : public LoopbackTest {
protected:
    void SetUp() override {
        // An override replaces the base version, so the loopback setup has to be called
        // explicitly, and first.
        LoopbackTest::SetUp();
        // Noise does not repeat as a tone does, so output from a wrong position cannot match by
        // being a whole period off.
        content = noise(2.0);
        s = source(clipOf(content));
    }
    // The next rendered samples are the clip's samples from `at` seconds on. The first 64 are
    // rendered apart and not compared: when a voice starts part-way into a clip, OpenAL fades it
    // in over its first mix.
    void expectContentFrom(double at) {
        constexpr std::size_t fade = 64, n = 1024;
        // These frames are dropped but still move the clip on, which is why the expected slice
        // starts 64 samples later as well.
        ctx.renderAudio(static_cast<double>(fade) / rate);
        auto out = ctx.renderAudio(static_cast<double>(n) / rate);
        // Rounds to the nearest sample, since a plain cast could drop a product that lands just
        // under a whole number. The clip must reach at least 1088 samples past the given time.
        auto expected = slice(content, static_cast<std::size_t>(std::lround(at * rate)) + fade, n);
        // The assertion leaves just this helper at the first bad sample; the calling test carries
        // on with its next line.
        for (std::size_t i = 0; i < n; ++i) {
            // 16-bit storage: within one step of the original.
            ASSERT_NEAR(out[i], expected[i], 1.0 / 32768) << "sample " << i << " after " << at << " s";
        }
    }
    // The samples the clip was made from, kept as the reference for the rendered output.
    std::vector<float> content;
    AudioSource* s = nullptr;
};

TEST_F(SeekTest, SeekWhilePlayingJumpsToThatContent) {
    s->play();
    ctx.renderAudio(0.1);
    s->setTime(1.25f);
    EXPECT_NEAR(s->time(), 1.25, 1e-4);
    expectContentFrom(1.25);
    // The helper rendered 64 + 1024 frames, so the position must have moved on by exactly that
    // much from the seek point.
    EXPECT_NEAR(s->time(), 1.25 + (64.0 + 1024.0) / rate, 1e-4);
}

TEST_F(SeekTest, SeekWhilePausedHoldsUntilResumed) {
    s->play();
    ctx.renderAudio(0.1);
    s->pause();
    // A seek on a paused source must neither resume it nor be lost. The renders that follow leave
    // the time at 0.5, and unPause starts from there.
    s->setTime(0.5f);
    ctx.renderAudio(kPauseFade);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
    EXPECT_NEAR(s->time(), 0.5, 1e-4);
    s->unPause();
    expectContentFrom(0.5);
}

TEST_F(SeekTest, TimeSetWhileStoppedIsWhereTheNextPlayStarts) {
    // Nothing is playing yet, so the source has to remember the time itself and hand it to the
    // next play().
    s->setTime(0.75f);
    EXPECT_FLOAT_EQ(s->time(), 0.75f);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    expectContentFrom(0.75);
    // A stop rewinds: the next play starts from the beginning.
    s->stop();
    EXPECT_EQ(s->time(), 0.0f);
    s->play();
    expectContentFrom(0.0);
}

TEST_F(SeekTest, TimeIsClampedToTheClip) {
    s->play();
    // Out-of-range times are clamped to the clip's two seconds: -3 gives 0 and 50 gives 2.
    s->setTime(-3.0f);
    EXPECT_NEAR(s->time(), 0.0, 1e-4);
    s->setTime(50.0f);
    EXPECT_NEAR(s->time(), 2.0, 0.001);
    // Rendering lets the device reach the end; until then time() still reports the clip's full
    // length.
    ctx.renderAudio(0.01);
    EXPECT_FALSE(s->isPlaying()); // seeking to the end finishes the clip
}

TEST_F(AudioSourceTest, TimeWithoutAClipIsZeroAndCannotBeSet) {
    // Without a clip there is no length to clamp to, so the set time is dropped instead of kept
    // for later.
    auto* s = source(nullptr);
    s->setTime(1.0f);
    EXPECT_EQ(s->time(), 0.0f);
}

// ---------------------------------------------------------------- play, pause, stop

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseResumes) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    ctx.renderAudio(0.3);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Held for an exact comparison: 0.22 s is rendered while paused and must not move the
    // position. After resuming, 0.3 + 0.1 gives 0.4.
    const float held = s->time();
    EXPECT_NEAR(held, 0.3, 0.001);
    ctx.renderAudio(kPauseFade);
    EXPECT_LT(peak(ctx.renderAudio(0.2)), 1e-6);
    EXPECT_FLOAT_EQ(s->time(), held);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    ctx.renderAudio(0.1);
    EXPECT_NEAR(s->time(), 0.4, 0.001);
}

TEST_F(AudioSourceTest, PlayResumesAPausedClipAndRestartsAPlayingOne) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    ctx.renderAudio(0.3);
    s->pause();
    // play() acts by state. On the paused clip it resumes, giving 0.3 + 0.1 = 0.4; on the playing
    // one further down it starts over, giving 0.1 and not 0.5.
    s->play();
    ctx.renderAudio(0.1);
    EXPECT_NEAR(s->time(), 0.4, 0.001);
    s->play();
    ctx.renderAudio(0.1);
    EXPECT_NEAR(s->time(), 0.1, 0.001);
}

TEST_F(AudioSourceTest, StopSilencesAndRewinds) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    ctx.renderAudio(0.3);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // Unlike the pause tests, this one drops no fade first: silence is expected from the first
    // sample after stop().
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
    s->unPause(); // nothing to resume
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, AClipEndsOnItsOwnUnlessLooping) {
    auto* once = source(clipOf(sine(440, 0.25)), "Once");
    auto* looped = source(clipOf(sine(1000, 0.25)), "Looped");
    looped->setLoop(true);
    once->play();
    looped->play();
    ctx.renderAudio(0.4);
    EXPECT_FALSE(once->isPlaying());
    // A clip that runs out rewinds as stop() does, so its time reads 0 and not 0.25.
    EXPECT_EQ(once->time(), 0.0f);
    EXPECT_TRUE(looped->isPlaying());
    // 0.4 s rendered less one full pass of 0.25 s leaves 0.15.
    EXPECT_NEAR(looped->time(), 0.15, 0.001);
    auto out = ctx.renderAudio(0.1);
    EXPECT_LT(toneLevel(out, 440), 0.001);
    EXPECT_NEAR(toneLevel(out, 1000), 0.4, 0.002);
}

TEST_F(AudioSourceTest, ANewClipStopsTheSource) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    ctx.renderAudio(0.1);
    // Swapping the clip stops and rewinds the source; the new clip stays silent until play() is
    // called.
    s->setClip(clipOf(sine(1000, 2.0), "other"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->play();
    auto out = ctx.renderAudio(0.1);
    EXPECT_NEAR(toneLevel(out, 1000), 0.4, 0.002);
    EXPECT_LT(toneLevel(out, 440), 0.001);
}

TEST_F(AudioSourceTest, PlayWithoutAClipOrWhileDisabledIsLoggedAndIgnored) {
    auto* s = source(nullptr);
    LogCapture cap;
    s->play();
    EXPECT_TRUE(cap.contains("AudioSource on 'Speaker': no clip to play"));
    // With a clip now set, the second refusal can come only from the disabled state.
    s->setClip(clipOf(sine(440, 1.0)));
    s->setEnabled(false);
    s->play();
    EXPECT_TRUE(cap.contains("AudioSource on 'Speaker': cannot play while disabled or inactive"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
}

// ---------------------------------------------------------------- lifecycle

TEST_F(AudioSourceTest, DisablingTheSourceOrItsObjectStopsEverySound) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    // Both sounds last 2 s, far longer than the test renders, so silence below means they were
    // stopped.
    s->playOneShot(clipOf(sine(1000, 2.0), "blip"));
    ctx.renderAudio(0.1);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    ctx.renderAudio(0.02);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
    s->setEnabled(true);
    s->play();
    EXPECT_NEAR(toneLevel(ctx.renderAudio(0.1), 440), 0.4, 0.002);
    // Deactivating the object must silence the source just as disabling the component did.
    s->gameObject().setActive(false);
    ctx.renderAudio(0.02);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSounds) {
    auto* s = source(clipOf(sine(440, 2.0)));
    s->play();
    s->playOneShot(clipOf(sine(1000, 2.0), "blip"));
    destroy(&s->gameObject());
    // The step lets the engine carry out the destruction. The test no longer uses s afterwards and
    // judges by the rendered sound alone.
    eng.step(0.02f);
    ctx.renderAudio(0.02);
    EXPECT_LT(peak(ctx.renderAudio(0.1)), 1e-6);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsASourceFromALayout) {
    auto folder = std::make_unique<SoundsFolder>();
    writeSound(folder->sound("hum.wav"), sine(440, 2.0), 1);
    // Music leaves out playOnAwake and is expected to play, so the default is on; Click turns it
    // off. Both name the same clip.
    nlohmann::json doc = {
        {"objects",
         nlohmann::json::array({
             {{"name", "Music"},
              {"components", {{{"type", "AudioSource"}, {"clip", "hum"}, {"volume", 0.5}, {"loop", true}}}}},
             {{"name", "Click"}, {"components", {{{"type", "AudioSource"}, {"clip", "hum"}, {"playOnAwake", false}}}}},
         })}};
    // The callback captures doc by reference, so doc has to outlive the scene loads that go
    // through it.
    eng.setSceneSource({{"Test"}, [&doc](const std::string&, Scene& scene) {
                            Layout::buildScene(doc, "Test.json", scene);
                            return std::string();
                        }});
    // Ends the test if loading fails, because the lookups below use their results without a null
    // check.
    ASSERT_EQ(eng.loadSceneNow("Test"), "");
    auto* music = GameObject::find("Music")->getComponent<AudioSource>();
    auto* click = GameObject::find("Click")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_FALSE(click->isPlaying());
    ASSERT_TRUE(music->clip());
    EXPECT_EQ(music->clip(), click->clip()); // one clip for both: decoded once
    // 0.4 * 0.5 = 0.2 also shows that Click is silent, since at full volume it would add 0.4 of
    // the same tone.
    EXPECT_NEAR(toneLevel(ctx.renderAudio(0.1), 440), 0.2, 0.002);
}

TEST_F(AudioSourceTest, ALayoutNamingAMissingClipFailsToLoad) {
    SoundsFolder folder;
    nlohmann::json doc = {
        {"objects", nlohmann::json::array({
                        {{"name", "Music"}, {"components", {{{"type", "AudioSource"}, {"clip", "nope"}}}}},
                    })}};
    try {
        Layout::buildScene(doc, "Broken.json", eng.activeScene());
        // Reached only if no exception was thrown, so a layout that loads in spite of the missing
        // clip fails the test.
        FAIL() << "expected a layout error";
    } catch (const LayoutError& e) {
        std::string what = e.what();
        // The message has to name the layout as well as carry the loader's own reason, so that the
        // faulty reference can be traced.
        EXPECT_NE(what.find("Broken.json"), std::string::npos) << what;
        EXPECT_NE(what.find("no audio clip named 'nope'"), std::string::npos) << what;
    }
}

// ---------------------------------------------------------------- clips played at a point

TEST_F(AudioSourceTest, ClipAtPointPlaysOnceThenItsObjectGoes) {
    auto clip = clipOf(sine(440, 0.2), "crack");
    AudioSource* s = AudioSource::playClipAtPoint(clip, {1, 2, 3}, 0.5f);
    ASSERT_NE(s, nullptr);
    // The reference turns false once the object is destroyed, whereas the plain pointer s would be
    // left dangling.
    Ref<GameObject> obj(&s->gameObject());
    EXPECT_EQ(obj->name(), "One shot audio");
    EXPECT_EQ(obj->transform().position(), Vector3(1, 2, 3));
    EXPECT_TRUE(s->isPlaying());
    // 0.4 * 0.5 = 0.2: the level follows the volume argument and is not lowered by the position.
    EXPECT_NEAR(toneLevel(ctx.renderAudio(0.1), 440), 0.2, 0.002);
    // Removal depends on the sound, not on stepped time. At this point 0.1 s of the 0.2 s clip is
    // rendered, so the object stays; after 0.25 s the next step removes it.
    eng.step(0.1f);
    EXPECT_TRUE(obj);      // still playing
    ctx.renderAudio(0.15); // past its end
    eng.step(0.1f);
    EXPECT_FALSE(obj);
}

TEST_F(AudioSourceTest, ClipsAtPointOverlap) {
    // Two calls at the same point must not cut each other off, so both tones keep their full 0.4.
    AudioSource::playClipAtPoint(clipOf(sine(440, 1.0), "a"), {0, 0, 0});
    AudioSource::playClipAtPoint(clipOf(sine(1000, 1.0), "b"), {0, 0, 0});
    auto out = ctx.renderAudio(0.1);
    EXPECT_NEAR(toneLevel(out, 440), 0.4, 0.002);
    EXPECT_NEAR(toneLevel(out, 1000), 0.4, 0.002);
}

TEST_F(AudioSourceTest, ClipAtPointWithoutAClipIsLogged) {
    LogCapture cap;
    // A missing clip gives a null result and a log message, so callers that may pass none have to
    // check what they get back.
    EXPECT_EQ(AudioSource::playClipAtPoint(nullptr, {0, 0, 0}), nullptr);
    EXPECT_TRUE(cap.contains("playClipAtPoint: no clip"));
}

} // namespace
