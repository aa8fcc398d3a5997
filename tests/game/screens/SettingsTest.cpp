// The help and sound switches on every screen that has them: each press flips the stored value,
// the picture and (for sound) the listener volume; every screen shows the stored values when it
// is created, also after the game scene is loaded again; an unknown stored sound value counts
// as sound on.
#include "tests/game/ScreenDriver.h"
#include "tests/support/Fields.h"

namespace screentest {
namespace {

// Runs one set of switch tests over a table of screens: each case names a screen, the game state
// to enter before it is shown, and whether it carries a help switch. The tests load the game
// scene, open the screen through the fixture, press buttons and compare the places that must
// agree: the stored preference, the button's texture and, for sound, the listener volume. For both
// switches a stored 1 means off and a stored 0 means on.
struct SwitchScreen {
    const char* screen;
    gd::_gameStates state;
    bool hasHelp;
};

// Lets GoogleTest print a failing case by its screen name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const SwitchScreen& c) { return os << c.screen; }

class SwitchTest : public ScreensTest, public ::testing::WithParamInterface<SwitchScreen> {
protected:
    // InitializeGame comes first for each state but NOT_STARTED, so a pause or a game over begins
    // from a started game, and the screen is shown last, when the state is already in place.
    void open(const SwitchScreen& c) {
        if (c.state != gd::NOT_STARTED) status()->InitializeGame();
        if (c.state == gd::PAUSED) status()->OnGamePause();
        // Writes the field directly, so the state is entered without OnGameOver, which would also
        // count the game and might store a best score.
        if (c.state == gd::GAMEOVER) gdtest::field<gd::_gameStates>(*status(), "_currentState") = gd::GAMEOVER;
        show(c.screen);
    }
};

TEST_P(SwitchTest, SoundPressesFlipTheStoredValueThePictureAndTheVolume) {
    loadGame();
    open(GetParam());
    EXPECT_EQ("btn_sound_on", shownTextureName("SoundButton")) << "sound is on when nothing is stored";
    press("SoundButton");
    // The default of -1 tells a missing key from a stored value, so the check also fails if the
    // press wrote nothing.
    EXPECT_EQ(1, engine::Preferences::getInt("GobbledorfSounds", -1));
    EXPECT_EQ(0.0f, engine::AudioListener::volume());
    EXPECT_EQ("btn_sound_off", shownTextureName("SoundButton"));
    press("SoundButton");
    EXPECT_EQ(0, engine::Preferences::getInt("GobbledorfSounds", -1));
    EXPECT_EQ(1.0f, engine::AudioListener::volume());
    EXPECT_EQ("btn_sound_on", shownTextureName("SoundButton"));
}

TEST_P(SwitchTest, HelpPressesFlipTheStoredValueAndThePicture) {
    loadGame();
    open(GetParam());
    if (!GetParam().hasHelp) {
        EXPECT_EQ(nullptr, button("HelpButton")) << "no help switch on this screen";
        return;
    }
    EXPECT_EQ("btn_help_on", shownTextureName("HelpButton"));
    press("HelpButton");
    EXPECT_EQ(1, engine::Preferences::getInt("Help", -1));
    EXPECT_EQ("btn_help_off", shownTextureName("HelpButton"));
    press("HelpButton");
    EXPECT_EQ(0, engine::Preferences::getInt("Help", -1));
    EXPECT_EQ("btn_help_on", shownTextureName("HelpButton"));
}

TEST_P(SwitchTest, ShowsTheStoredValuesWhenCreated) {
    engine::Preferences::setInt("Help", 1);
    engine::Preferences::setInt("GobbledorfSounds", 1);
    loadGame();
    // Raised after the load, so that the 0 expected below has to come from opening this screen and
    // not from one that loadGame already created.
    engine::AudioListener::setVolume(1.0f);
    open(GetParam());
    EXPECT_EQ("btn_sound_off", shownTextureName("SoundButton"));
    EXPECT_EQ(0.0f, engine::AudioListener::volume()) << "a screen's creation applies the stored mute";
    if (GetParam().hasHelp) {
        EXPECT_EQ("btn_help_off", shownTextureName("HelpButton"));
    }
}

TEST_P(SwitchTest, AnUnknownStoredSoundValueCountsAsOnAndThePressMutes) {
    // 2 and -1 lie on either side of the known values 0 and 1, and 2147483647 is the largest
    // 32-bit int. A press must store 1 from each of them, so the flip can't be 1 - stored: for 2
    // that would give -1.
    for (int stored : {2, -1, 2147483647}) {
        engine::Preferences::setInt("GobbledorfSounds", stored);
        loadGame();
        // Half volume is neither of the two values the switch sets, so a reading of 1 afterwards
        // shows that opening the screen wrote the volume.
        engine::AudioListener::setVolume(0.5f);
        open(GetParam());
        EXPECT_EQ(1.0f, engine::AudioListener::volume()) << stored;
        EXPECT_EQ("btn_sound_on", shownTextureName("SoundButton")) << stored;
        press("SoundButton");
        EXPECT_EQ(1, engine::Preferences::getInt("GobbledorfSounds", -1)) << stored;
        EXPECT_EQ(0.0f, engine::AudioListener::volume()) << stored;
        EXPECT_EQ("btn_sound_off", shownTextureName("SoundButton")) << stored;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SwitchTest,
                         ::testing::Values(SwitchScreen{"MyMainPage", gd::NOT_STARTED, true},
                                           SwitchScreen{"PauseScreen", gd::PAUSED, true},
                                           SwitchScreen{"GameOverScreen2", gd::GAMEOVER, true},
                                           SwitchScreen{"PrivacyScreen", gd::NOT_STARTED, false}));

// The stored values outlive the game scene: muted on the pause screen, the home screen of the
// reloaded scene shows it and keeps the volume at 0.
TEST_F(ScreensTest, SwitchesPersistAcrossGoingHome) {
    // With help off, PlayButton starts the game without the tutorial. The later press on
    // HelpButton turns help on again, which is why the last PlayButton leads to the tutorial.
    engine::Preferences::setInt("Help", 1);
    loadGame();
    press("PlayButton");
    ASSERT_TRUE(settle());
    press("PauseButton");
    ASSERT_TRUE(settle());
    press("SoundButton");
    press("HelpButton");
    press("HomeButton");
    ASSERT_TRUE(settle());
    ASSERT_EQ("MyMainPage(Clone)", screenName());
    EXPECT_EQ("btn_sound_off", shownTextureName("SoundButton"));
    EXPECT_EQ("btn_help_on", shownTextureName("HelpButton"));
    EXPECT_EQ(0.0f, engine::AudioListener::volume());
    press("PlayButton");
    EXPECT_EQ("TutorialPage1(Clone)", screenName()) << "help is back on: the tutorial first";
}

} // namespace
} // namespace screentest
