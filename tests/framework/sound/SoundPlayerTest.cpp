// MusicPlayer and SFXPlayer: the persisted volume and mute keys, clips by name, slow-motion
// pitch and the pause hooks.
#include "SoundBuilders.h"

#include "engine/core/Log.h"

using namespace soundtest;
using engine::Preferences::getFloat;
using engine::Preferences::getInt;
using engine::Preferences::hasKey;

namespace {

using PlayerTest = SoundTest;

// ---------------------------------------------------------------- persisted keys

TEST_F(PlayerTest, FirstStartWritesTheDefaultsOfBothPlayers) {
    auto* music = player<gd::MusicPlayer>("MusicBox");
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    // The fallback of -1 is no valid volume or switch value, so an absent key cannot pass for a
    // stored default.
    EXPECT_EQ(getFloat("BGVolume", -1), 1.0f);
    EXPECT_EQ(getFloat("SFXVolume", -1), 1.0f);
    ASSERT_TRUE(hasKey("BGVolumeMute"));
    ASSERT_TRUE(hasKey("SFXVolumeMute"));
    EXPECT_EQ(getInt("BGVolumeMute", -1), 0);
    EXPECT_EQ(getInt("SFXVolumeMute", -1), 0);
    EXPECT_FALSE(music->MuteStatus());
    EXPECT_FALSE(sfx->MuteStatus());
}

TEST_F(PlayerTest, StoredValuesAreReadAndGivenToTheSource) {
    // Stored before the players are made, because they read their keys as they start.
    // SFXVolumeMute is left absent to show that each player has its own switch.
    engine::Preferences::setFloat("BGVolume", 0.3f);
    engine::Preferences::setInt("BGVolumeMute", 1);
    engine::Preferences::setFloat("SFXVolume", 0.6f);
    auto* music = player<gd::MusicPlayer>("MusicBox");
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(music->source()->volume(), 0.3f);
    EXPECT_TRUE(music->MuteStatus());
    EXPECT_FLOAT_EQ(sfx->Volume(), 0.6f);
    EXPECT_FLOAT_EQ(sfx->source()->volume(), 0.6f);
    EXPECT_FALSE(sfx->MuteStatus());
    // Present keys are read, not rewritten.
    EXPECT_EQ(getInt("BGVolumeMute", -1), 1);
}

TEST_F(PlayerTest, VolumeIsStoredAndSetOnTheSource) {
    auto* music = player<gd::MusicPlayer>("MusicBox");
    music->Volume(0.25f);
    EXPECT_FLOAT_EQ(getFloat("BGVolume", -1), 0.25f);
    EXPECT_FLOAT_EQ(music->source()->volume(), 0.25f);
    // A new player (the next scene) starts from the stored value.
    auto* again = player<gd::MusicPlayer>("MusicBox2");
    EXPECT_FLOAT_EQ(again->Volume(), 0.25f);
}

TEST_F(PlayerTest, BadStoredVolumesAreClampedOrIgnoredWithAWarning) {
    // The capture starts before the players exist, since the warnings come while they read the
    // stored values.
    engine::LogCapture cap;
    // 3.0 is above the range and comes down to 1.0. NaN cannot be clamped, so the other player
    // keeps its default, which is also 1.0.
    engine::Preferences::setFloat("BGVolume", 3.0f);
    engine::Preferences::setFloat("SFXVolume", std::nanf(""));
    auto* music = player<gd::MusicPlayer>("MusicBox");
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    EXPECT_EQ(music->Volume(), 1.0f);
    EXPECT_EQ(sfx->Volume(), 1.0f);
    EXPECT_TRUE(cap.containsPart("stored volume 'BGVolume'"));
    EXPECT_TRUE(cap.containsPart("stored volume 'SFXVolume'"));
}

TEST_F(PlayerTest, EmptyKeyNamesDisableTheirEntries) {
    // The names are cleared through the configure hook so that the player starts without them;
    // clearing them afterwards would be too late to keep the defaults from being written.
    configure = [](gd::SoundPlayer& p) {
        p._StorageName.clear();
        p._MuteName.clear();
        p._Volume = 0.4f;
    };
    auto* music = player<gd::MusicPlayer>("MusicBox");
    EXPECT_FALSE(hasKey("BGVolume"));
    EXPECT_FALSE(hasKey("BGVolumeMute"));
    EXPECT_FLOAT_EQ(music->source()->volume(), 0.4f);
    // A volume change with no key name must not create an entry under the empty name either.
    music->Volume(0.7f);
    EXPECT_FALSE(hasKey(""));
    EXPECT_FALSE(hasKey("BGVolume"));
    // The switch still works in memory.
    music->ToggleMusic();
    EXPECT_TRUE(music->MuteStatus());
    music->ToggleMusic();
    EXPECT_FALSE(music->MuteStatus());
}

// One stored switch value with the state expected from it, applied to the music and effects
// players alike.
struct MuteCase {
    const char* label;
    int stored; // -1: absent
    bool mutedAtStart;
    bool mutedAfterToggle;
};

// Just the value 1 means muted. A stored 2 starts unmuted, and the toggle then writes 1, not 3 or
// 0.
class MuteTest : public SoundTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MuteTest, StoredSwitchAndToggle) {
    const MuteCase& c = GetParam();
    // For -1 nothing is written, so the players meet a store without the keys.
    if (c.stored >= 0) {
        engine::Preferences::setInt("BGVolumeMute", c.stored);
        engine::Preferences::setInt("SFXVolumeMute", c.stored);
    }
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("theme")});
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    EXPECT_EQ(music->MuteStatus(), c.mutedAtStart);
    EXPECT_EQ(sfx->MuteStatus(), c.mutedAtStart);
    music->ToggleMusic();
    sfx->ToggleSFX();
    EXPECT_EQ(music->MuteStatus(), c.mutedAfterToggle);
    EXPECT_EQ(sfx->MuteStatus(), c.mutedAfterToggle);
    // The toggle writes the new state at once, as 0 or 1 whatever number was stored before.
    EXPECT_EQ(getInt("BGVolumeMute", -1), c.mutedAfterToggle ? 1 : 0);
    EXPECT_EQ(getInt("SFXVolumeMute", -1), c.mutedAfterToggle ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, MuteTest,
                         ::testing::Values(MuteCase{"absent", -1, false, true}, MuteCase{"zero", 0, false, true},
                                           MuteCase{"one", 1, true, false}, MuteCase{"two", 2, false, true}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(PlayerTest, ToggleMusicPausesAndPlaysTheSource) {
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("theme")});
    music->PlaySound("theme", 1.0f);
    ASSERT_TRUE(music->source()->isPlaying());
    // Half a second of play moves the position away from 0, so a restart after the toggle would
    // show in the time check below.
    eng.step(0.5f);
    music->ToggleMusic();
    EXPECT_FALSE(music->source()->isPlaying());
    const float at = music->source()->time();
    // Time passes while the source is paused, and the position must not move with it.
    eng.step(0.5f);
    music->ToggleMusic();
    EXPECT_TRUE(music->source()->isPlaying());
    EXPECT_NEAR(music->source()->time(), at, 1e-4); // resumed where it was paused
}

// ---------------------------------------------------------------- clips by name

TEST_F(PlayerTest, PlayByNameTakesTheLastClipOfThatName) {
    auto first = tone("theme", 440);
    auto second = tone("theme", 660);
    auto* music = player<gd::MusicPlayer>("MusicBox", {first, tone("other"), second});
    // The names follow the clip list entry for entry, duplicates included, so an index found in
    // one fits the other.
    EXPECT_EQ(music->_ClipNames, (std::vector<std::string>{"theme", "other", "theme"}));
    music->PlaySound("theme", 0.5f);
    // Compares the clip objects, since both are named theme and a name check could not tell them
    // apart.
    EXPECT_EQ(music->source()->clip(), second);
    EXPECT_TRUE(music->source()->isPlaying());
    EXPECT_FLOAT_EQ(music->source()->volume(), 0.5f); // _Volume 1 x pVolume 0.5
}

TEST_F(PlayerTest, MutedMusicSetsTheClipWithoutPlaying) {
    engine::Preferences::setInt("BGVolumeMute", 1);
    auto clip = tone("theme");
    auto* music = player<gd::MusicPlayer>("MusicBox", {clip});
    music->PlaySound("theme", 1.0f);
    // The clip is set although nothing plays, so the source is ready with the right music when the
    // sound is switched on again.
    EXPECT_EQ(music->source()->clip(), clip);
    EXPECT_FALSE(music->source()->isPlaying());
    music->Resume(); // a muted player stays silent
    EXPECT_FALSE(music->source()->isPlaying());
}

// The player kind and the state of its list select the message: an empty list has its own line,
// and a filled list without the name reports that name.
struct MissingCase {
    bool music;
    bool emptyList;
    const char* line;
};

class MissingClipTest : public SoundTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingClipTest, IsLoggedAndIgnored) {
    const MissingCase& c = GetParam();
    std::vector<std::shared_ptr<engine::AudioClip>> list;
    if (!c.emptyList) list.push_back(tone("theme"));
    // The cast gives both branches of the conditional a common type, as pointers to the two player
    // classes do not convert to each other.
    gd::SoundPlayer* p = c.music ? static_cast<gd::SoundPlayer*>(player<gd::MusicPlayer>("MusicBox", list))
                                 : player<gd::SFXPlayer>("SoundFXBox", list);
    engine::LogCapture cap;
    p->PlaySound("nope", 1.0f);
    // Looks for the whole line rather than a part of it, so the uneven spacing around the colons
    // in the expected texts matters.
    EXPECT_TRUE(cap.contains(c.line)) << c.line;
    EXPECT_FALSE(p->source()->isPlaying());
    // A failed lookup leaves the source untouched, with no clip set.
    EXPECT_EQ(p->source()->clip(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lines, MissingClipTest,
                         ::testing::Values(MissingCase{true, true, "Add Music Clip in Array First"},
                                           MissingCase{true, false, "Music Player : nope Clip is not Found"},
                                           MissingCase{false, true, "Add SFX Clip in Array First"},
                                           MissingCase{false, false, "SFXPlayer :nope Clip is not Found"}));

using EffectLevelTest = LoopbackSoundTest;

TEST_F(EffectLevelTest, EffectsPlayOnceAtPlayerVolumeTimesTheGivenVolume) {
    configure = [](gd::SoundPlayer& p) { p._Volume = 0.5f; };
    // The two clips have different frequencies, so the level of each can be measured on its own in
    // the mixed output.
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox", {tone("click", 440, 2.0, 0.4f), tone("pop", 660, 2.0, 0.4f)});
    sfx->PlaySound("click", 0.5f);
    sfx->PlaySound("pop", 1.0f); // overlaps the first
    auto out = ctx.renderAudio(0.2);
    // Tone level 0.4 times player volume 0.5 times given volume 0.5 makes 0.1. The second effect
    // is given volume 1.0 and reaches 0.2, which also shows that it did not change or cut off the
    // first.
    EXPECT_NEAR(toneLevel(out, 440), 0.4 * 0.5 * 0.5, 0.003);
    EXPECT_NEAR(toneLevel(out, 660), 0.4 * 0.5, 0.003);
}

TEST_F(EffectLevelTest, MutedEffectsPlayNothing) {
    engine::Preferences::setInt("SFXVolumeMute", 1);
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox", {tone("click")});
    sfx->PlaySound("click", 1.0f);
    // Measured in the rendered output, because an effect that plays once need not show in the
    // state of the player's source.
    EXPECT_LT(toneLevel(ctx.renderAudio(0.2), 440), 1e-4);
}

// ---------------------------------------------------------------- pitch and pause hooks

TEST_F(PlayerTest, SlowMotionHalvesThePitchAndSurvivesAPause) {
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("theme")});
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    music->OnSlowDown(true);
    sfx->OnSlowDown(true);
    EXPECT_EQ(music->source()->pitch(), 0.5f);
    EXPECT_EQ(sfx->source()->pitch(), 0.5f);
    // Normal pitch during the pause does not clear the slow-down switch, which GameResumed uses to
    // restore 0.5.
    music->GamePaused();
    EXPECT_EQ(music->source()->pitch(), 1.0f);
    music->GameResumed();
    EXPECT_EQ(music->source()->pitch(), 0.5f);
    music->OnSlowDown(false);
    EXPECT_EQ(music->source()->pitch(), 1.0f);
    EXPECT_FALSE(music->mbSlowDown);
    // With slow motion off, a further pause and resume must not bring the halved pitch back.
    music->GamePaused();
    music->GameResumed();
    EXPECT_EQ(music->source()->pitch(), 1.0f);
}

TEST_F(PlayerTest, EffectPauseHooksPutEverySourceBackAtItsOwnTime) {
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox");
    sfx->source()->setClip(tone("loop", 440, 10.0));
    sfx->source()->play();
    auto* other = eng.createGameObject("Music")->addComponent<engine::AudioSource>();
    other->setClip(tone("music", 220, 10.0));
    // Keeps this source silent during the next step, so that it starts a second later than the
    // player's own source.
    other->setPlayOnAwake(false);
    eng.step(1.0f);
    other->play();
    eng.step(0.5f);
    const float ownAt = sfx->source()->time();
    const float otherAt = other->time();
    // The own source has played about 1.5 seconds and the other about 0.5. The gap makes sure that
    // putting one saved time on both sources would fail the checks at the end.
    ASSERT_GT(ownAt, otherAt + 0.5f);
    sfx->GamePaused();
    // mfTime holds the position of the player's own source alone; the other source must get its
    // time back from elsewhere.
    EXPECT_FLOAT_EQ(sfx->mfTime, ownAt);
    EXPECT_FALSE(sfx->source()->isPlaying());
    // Two seconds go by during the pause, so a source left running would be found well past its
    // saved time.
    eng.step(2.0f);
    sfx->GameResumed();
    EXPECT_TRUE(sfx->source()->isPlaying());
    EXPECT_NEAR(sfx->source()->time(), ownAt, 1e-3);
    EXPECT_NEAR(other->time(), otherAt, 1e-3);
}

TEST_F(PlayerTest, PauseResumeAndStopDriveTheSource) {
    // The tone is 5 seconds long, so the steps below cannot run it to its end and stop it by
    // themselves.
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("theme", 440, 5.0)});
    music->PlaySound("theme", 1.0f);
    eng.step(1.0f);
    music->Pause();
    EXPECT_FALSE(music->source()->isPlaying());
    eng.step(1.0f);
    music->Resume();
    EXPECT_TRUE(music->source()->isPlaying());
    // Still at 1.0, as the second step fell within the pause.
    EXPECT_NEAR(music->source()->time(), 1.0f, 1e-3);
    music->Resume(); // already playing: not restarted
    EXPECT_NEAR(music->source()->time(), 1.0f, 1e-3);
    music->Stop();
    EXPECT_FALSE(music->source()->isPlaying());
    // Stop rewinds to the beginning, whereas Pause keeps the position.
    EXPECT_EQ(music->source()->time(), 0.0f);
}

TEST_F(PlayerTest, APlayerCanDriveASourceBoundInTheLayout) {
    auto* shared = eng.createGameObject("BackGroungSound2")->addComponent<engine::AudioSource>();
    // The source is bound while the player is being set up, so the player uses it in place of the
    // one on its own object.
    configure = [shared](gd::SoundPlayer& p) { p._audioSource = engine::Ref<engine::AudioSource>(shared); };
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("theme")});
    music->PlaySound("theme", 1.0f);
    EXPECT_TRUE(shared->isPlaying());
    music->OnSlowDown(true);
    EXPECT_EQ(shared->pitch(), 0.5f);
    // The player's object still has an AudioSource of its own, which must stay silent or the music
    // would be heard twice.
    EXPECT_FALSE(music->gameObject().getComponent<engine::AudioSource>()->isPlaying());
}

} // namespace
