// AudioSystem: the fallbacks when there is no sound card (silent: state kept, nothing mixed) or
// no OpenAL (the same, tracked), sources without any audio system, the loopback's checks, and voices
// outliving their device.
#include "AudioBuilders.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestContext.h"

using namespace engine;
using namespace audiotest;

namespace {

class FallbackTest : public ::testing::Test {
protected:
    AudioSource* source(std::shared_ptr<AudioClip> clip) {
        auto* s = eng.createGameObject("Speaker")->addComponent<AudioSource>();
        s->setClip(std::move(clip));
        return s;
    }
    gdtest::TestContext ctx{{.registerTypes = registerAudioTypes}};
    Engine& eng = ctx.engine();
};

TEST_F(FallbackTest, WithoutTheDefaultDeviceASilentDeviceOpensWithOneLogLine) {
    LogCapture cap;
    auto system = AudioSystem::open({.useDefaultDevice = false});
    ASSERT_TRUE(system);
    EXPECT_EQ(system->backend(), AudioBackend::Silent);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"audio: default output device not used; using a silent device"});
    EXPECT_THROW(system->renderSamples(nullptr, 1), std::logic_error);
}

// The program's own call: a machine with a sound card gets it, one without (CI) falls back.
TEST_F(FallbackTest, OpeningTheDefaultDeviceNeverFails) {
    LogCapture cap;
    auto system = AudioSystem::open();
    ASSERT_TRUE(system);
    if (system->backend() == AudioBackend::Device) {
        EXPECT_FALSE(system->deviceName().empty());
        EXPECT_GT(system->sampleRate(), 0);
    } else {
        EXPECT_EQ(system->backend(), AudioBackend::Silent);
        EXPECT_EQ(cap.texts(), std::vector<std::string>{"audio: no default output device; using a silent device"});
    }
}

TEST_F(FallbackTest, TheSilentDevicePlaysInStepWithTheEnginesRealClock) {
    auto system = AudioSystem::open({.useDefaultDevice = false});
    eng.addSystem(std::move(system));
    auto* s = source(clipOf(sine(440, 0.5)));
    eng.step(0.1f);
    s->play();
    eng.step(0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.1, 0.001);
    s->setPitch(2.0f);
    eng.step(0.1f);
    EXPECT_NEAR(s->time(), 0.3, 0.001);
    eng.step(0.1f);
    eng.step(0.1f);
    EXPECT_FALSE(s->isPlaying()); // 0.5 s of clip went by
}

TEST_F(FallbackTest, WithoutOpenALSourcesKeepTheirStateWithOneLogLine) {
    LogCapture cap;
    auto system = AudioSystem::open({.useOpenAL = false});
    ASSERT_TRUE(system);
    EXPECT_EQ(system->backend(), AudioBackend::Tracked);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"audio: OpenAL not used; playing nothing, keeping state"});
    eng.addSystem(std::move(system));
    auto* s = source(clipOf(sine(440, 1.0)));
    s->play();
    eng.step(0.25f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25, 1e-5);
}

// The tracked voice on its own (no audio system at all in the engine, the same voice the
// no-OpenAL fallback gives): position follows the real clock times the pitch.
class TrackedTest : public FallbackTest {};

TEST_F(TrackedTest, TimeFollowsRealTimeAndPitchNotGameTime) {
    auto* s = source(clipOf(sine(440, 2.0)));
    Time::setTimeScale(0.0f); // the game clock stands still; the audio clock does not
    s->play();
    eng.step(0.2f);
    EXPECT_NEAR(s->time(), 0.2, 1e-5);
    s->setPitch(0.5f);
    eng.step(0.2f);
    EXPECT_NEAR(s->time(), 0.3, 1e-5);
}

TEST_F(TrackedTest, PauseStopSeekAndEndBehaveAsWithSound) {
    auto* s = source(clipOf(sine(440, 1.0)));
    s->play();
    eng.step(0.3f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    eng.step(0.3f);
    EXPECT_NEAR(s->time(), 0.3, 1e-5);
    s->setTime(0.5f);
    s->unPause();
    eng.step(0.2f);
    EXPECT_NEAR(s->time(), 0.7, 1e-5);
    s->play(); // restarts
    eng.step(0.1f);
    EXPECT_NEAR(s->time(), 0.1, 1e-5);
    s->stop();
    EXPECT_EQ(s->time(), 0.0f);
    s->setTime(0.9f);
    s->play();
    eng.step(0.2f);
    EXPECT_FALSE(s->isPlaying()); // ran past the end
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(TrackedTest, ALoopingClipWraps) {
    auto* s = source(clipOf(sine(440, 1.0)));
    s->setLoop(true);
    s->play();
    eng.step(0.3f);
    eng.step(0.3f);
    eng.step(0.3f);
    eng.step(0.3f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2, 1e-4);
}

TEST_F(TrackedTest, AClipAtPointIsCleanedUpWhenItWouldHaveEnded) {
    AudioSource* s = AudioSource::playClipAtPoint(clipOf(sine(440, 0.25)), {0, 0, 0});
    Ref<GameObject> obj(&s->gameObject());
    eng.step(0.1f);
    eng.step(0.1f);
    EXPECT_TRUE(obj);
    eng.step(0.1f);
    EXPECT_FALSE(obj);
}

TEST(AudioSystemChecks, LoopbackFormatIsChecked) {
    EXPECT_THROW(AudioSystem::createLoopback(100, 2), std::invalid_argument);
    EXPECT_THROW(AudioSystem::createLoopback(44100, 6), std::invalid_argument);
    auto ok = AudioSystem::createLoopback(48000, 2);
    EXPECT_EQ(ok->backend(), AudioBackend::Loopback);
    EXPECT_EQ(ok->sampleRate(), 48000);
    EXPECT_EQ(ok->channels(), 2);
}

TEST(AudioSystemChecks, StereoLoopbackCarriesAStereoClipsChannelsApart) {
    Engine eng;
    registerAudioTypes();
    AudioListener::setVolume(1.0f);
    auto system = AudioSystem::createLoopback(rate, 2);
    AudioSystem* audio = system.get();
    eng.addSystem(std::move(system));
    std::vector<float> lr;
    auto left = sine(440, 1.0, 0.4f), right = sine(1000, 1.0, 0.2f);
    for (std::size_t i = 0; i < left.size(); ++i) {
        lr.push_back(left[i]);
        lr.push_back(right[i]);
    }
    auto* s = eng.createGameObject("Stereo")->addComponent<AudioSource>();
    s->setClip(AudioClip::fromSamples("lr", lr, 2, rate));
    s->play();
    std::vector<float> out(2 * 4410);
    audio->renderSamples(out.data(), 4410);
    std::vector<float> l, r;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        l.push_back(out[i]);
        r.push_back(out[i + 1]);
    }
    EXPECT_NEAR(toneLevel(l, 440), 0.4, 0.004);
    EXPECT_LT(toneLevel(l, 1000), 0.004);
    EXPECT_NEAR(toneLevel(r, 1000), 0.2, 0.004);
    EXPECT_LT(toneLevel(r, 440), 0.004);
}

TEST(AudioSystemChecks, SourcesOutliveTheirDeviceSafely) {
    Engine eng;
    registerAudioTypes();
    auto system = AudioSystem::createLoopback(rate, 1);
    eng.addSystem(system.get());
    auto* s = eng.createGameObject("Speaker")->addComponent<AudioSource>();
    s->setClip(clipOf(sine(440, 2.0)));
    s->setLoop(true);
    s->play();
    s->playOneShot(clipOf(sine(1000, 2.0), "blip"));
    eng.removeSystem(system.get());
    system.reset();
    EXPECT_FALSE(s->isPlaying());
    // With the device gone the next play goes to whatever the engine has now: here nothing,
    // so the source keeps its state without sound.
    s->play();
    EXPECT_TRUE(s->isPlaying());
    eng.step(0.1f);
    EXPECT_NEAR(s->time(), 0.1, 1e-5);
    s->playOneShot(clipOf(sine(1000, 1.0), "blip"));
}

} // namespace
