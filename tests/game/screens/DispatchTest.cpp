// Every screen's buttons pressed through the canvas on the real game scene: each press leads to
// the screen and the game state its dispatch table names. One table row per (screen, state,
// "Help", button).
#include "tests/game/ScreenDriver.h"

#include "game/screens/MyGameOverScreen.h"
#include "tests/support/Fields.h"

namespace screentest {
namespace {

struct DispatchCase {
    const char* screen;       // shown first (after the game state is set)
    gd::_gameStates state;    // the game state it is shown in
    int help;                 // stored "Help"
    const char* button;       // pressed
    const char* expectScreen; // the screen shown afterwards ("reload": the game scene again)
    gd::_gameStates expectState;
};

std::ostream& operator<<(std::ostream& os, const DispatchCase& c) {
    return os << c.screen << "/" << stateName(c.state) << "/Help=" << c.help << " press " << c.button;
}

class DispatchTest : public ScreensTest, public ::testing::WithParamInterface<DispatchCase> {};

// Puts the session into `state` the way play would: a started game for everything but
// NOT_STARTED, paused or ended where asked.
void enterState(gd::StatusOfGame& status, gd::_gameStates state) {
    if (state == gd::NOT_STARTED) return;
    status.InitializeGame();
    if (state == gd::PAUSED) status.OnGamePause();
    if (state == gd::RESTART) {
        status.OnGamePause();
        gdtest::field<gd::_gameStates>(status, "_currentState") = gd::RESTART;
    }
    if (state == gd::GAMEOVER) gdtest::field<gd::_gameStates>(status, "_currentState") = gd::GAMEOVER;
}

TEST_P(DispatchTest, PressLeadsToTheScreenAndStateOfTheTable) {
    const DispatchCase& c = GetParam();
    engine::Preferences::setInt("Help", c.help);
    loadGame();
    const int loadsBefore = e().sceneLoadCount();
    enterState(*status(), c.state);
    show(c.screen);
    if (std::string(c.screen) == "GameOverScreen2") ctx.step(61); // its buttons appear after 1 s
    press(c.button);
    ctx.step(1);
    if (std::string(c.expectScreen) == "reload") {
        EXPECT_EQ(loadsBefore + 1, e().sceneLoadCount()) << "the game scene is loaded again";
        EXPECT_EQ("MyMainPage(Clone)", screenName());
    } else {
        EXPECT_EQ(std::string(c.expectScreen) + "(Clone)", screenName());
        EXPECT_EQ(loadsBefore, e().sceneLoadCount());
    }
    EXPECT_STREQ(stateName(c.expectState), stateName(state()));
}

using gd::GAMEOVER;
using gd::NOT_STARTED;
using gd::PAUSED;
using gd::RESTART;
using gd::RUNNING;

INSTANTIATE_TEST_SUITE_P(
    Screens, DispatchTest,
    ::testing::Values(
        // Home screen.
        DispatchCase{"MyMainPage", NOT_STARTED, 1, "PlayButton", "PauseButton", RUNNING},
        DispatchCase{"MyMainPage", NOT_STARTED, 0, "PlayButton", "TutorialPage1", NOT_STARTED},
        DispatchCase{"MyMainPage", NOT_STARTED, 0, "StatsButton", "MyMainPage", NOT_STARTED},
        DispatchCase{"MyMainPage", NOT_STARTED, 0, "HelpButton", "MyMainPage", NOT_STARTED},
        DispatchCase{"MyMainPage", NOT_STARTED, 0, "SoundButton", "MyMainPage", NOT_STARTED},
        DispatchCase{"MyMainPage", NOT_STARTED, 0, "PrivacyButton", "PrivacyScreen", NOT_STARTED},
        // HUD.
        DispatchCase{"PauseButton", RUNNING, 0, "PauseButton", "PauseScreen", PAUSED},
        // Pause screen.
        DispatchCase{"PauseScreen", PAUSED, 1, "ResumeButton", "CounterScreen3", PAUSED},
        DispatchCase{"PauseScreen", PAUSED, 0, "ResumeButton", "TutorialPage1", PAUSED},
        DispatchCase{"PauseScreen", PAUSED, 1, "RestartButton", "PauseButton", RUNNING},
        DispatchCase{"PauseScreen", PAUSED, 0, "RestartButton", "TutorialPage1", RESTART},
        DispatchCase{"PauseScreen", PAUSED, 1, "HomeButton", "reload", NOT_STARTED},
        DispatchCase{"PauseScreen", PAUSED, 1, "HelpButton", "PauseScreen", PAUSED},
        DispatchCase{"PauseScreen", PAUSED, 1, "SoundButton", "PauseScreen", PAUSED},
        // Tutorial.
        DispatchCase{"TutorialPage1", NOT_STARTED, 0, "NextPage", "TutorialPage2", NOT_STARTED},
        DispatchCase{"TutorialPage1", PAUSED, 0, "NextPage", "TutorialPage2", PAUSED},
        DispatchCase{"TutorialPage2", NOT_STARTED, 0, "StartGame", "PauseButton", RUNNING},
        DispatchCase{"TutorialPage2", PAUSED, 0, "StartGame", "CounterScreen3", PAUSED},
        DispatchCase{"TutorialPage2", RESTART, 0, "StartGame", "PauseButton", RUNNING},
        DispatchCase{"TutorialPage2", GAMEOVER, 0, "StartGame", "PauseButton", RUNNING},
        DispatchCase{"TutorialPage2", RUNNING, 0, "StartGame", "TutorialPage2", RUNNING},
        // Game over.
        DispatchCase{"GameOverScreen2", GAMEOVER, 1, "PlayAgain", "PauseButton", RUNNING},
        DispatchCase{"GameOverScreen2", GAMEOVER, 0, "PlayAgain", "TutorialPage1", GAMEOVER},
        DispatchCase{"GameOverScreen2", GAMEOVER, 0, "GoHome", "reload", NOT_STARTED},
        DispatchCase{"GameOverScreen2", GAMEOVER, 0, "HelpButton", "GameOverScreen2", GAMEOVER},
        // Privacy screen.
        DispatchCase{"PrivacyScreen", NOT_STARTED, 0, "MenuButton", "MyMainPage", NOT_STARTED},
        DispatchCase{"PrivacyScreen", NOT_STARTED, 0, "SoundButton", "PrivacyScreen", NOT_STARTED},
        DispatchCase{"PrivacyScreen", NOT_STARTED, 0, "PrivacyPolicy", "PrivacyScreen", NOT_STARTED},
        // The framework's sample screens.
        DispatchCase{"GUI_HomeScreen", NOT_STARTED, 0, "MenuItem1", "GUI_Settings", NOT_STARTED},
        DispatchCase{"GUI_HomeScreen", NOT_STARTED, 0, "MenuItem2", "GUI_Settings", NOT_STARTED},
        DispatchCase{"GUI_Settings", NOT_STARTED, 0, "MenuItem1", "GUI_HomeScreen", NOT_STARTED},
        DispatchCase{"GUI_Settings", NOT_STARTED, 0, "MenuItem2", "GUI_PauseScreen", NOT_STARTED},
        DispatchCase{"GUI_PauseScreen", NOT_STARTED, 0, "MenuItem1", "GUI_Settings", NOT_STARTED}));

// Presses while a screen is still entering are ignored by the settled-only dispatch, and the
// items bound to direct handlers work at once.
TEST_F(ScreensTest, PressesDuringTheEntryAnimationReachOnlyDirectHandlers) {
    engine::Preferences::setInt("Help", 1);
    loadGame();
    screens()->LoadScreen("MyMainPage");
    ctx.step(2);
    ASSERT_FALSE(settled());
    press("PlayButton"); // bound to OnSelectedEvent
    EXPECT_EQ("MyMainPage(Clone)", screenName());
    EXPECT_EQ(gd::NOT_STARTED, state());

    ASSERT_TRUE(settle());
    press("PlayButton");
    ASSERT_EQ("PauseButton(Clone)", screenName());
    EXPECT_EQ(gd::RUNNING, state());
    // The HUD's pause button is bound to pauseBtn: it pauses before the HUD has settled.
    screens()->LoadScreen("PauseButton");
    ctx.step(1);
    ASSERT_FALSE(settled());
    press("PauseButton");
    EXPECT_EQ("PauseScreen(Clone)", screenName());
    EXPECT_EQ(gd::PAUSED, state());
}

// The home screen's closing (the screen manager closed on it) marks the tutorial as seen.
TEST_F(ScreensTest, ClosingTheScreenManagerOnTheHomeScreenStoresHelp) {
    loadGame();
    engine::LogCapture log;
    screens()->closeScreenManager();
    ctx.step(60);
    EXPECT_EQ(1, engine::Preferences::getInt("Help", 0));
    EXPECT_TRUE(log.contains("On Exit finished"));
    EXPECT_EQ(0, ctx.count("MyMainPage(Clone)"));
}

// The sample home screen's third item closes the screen manager: its exit animations run, then
// the screen and the manager are gone.
TEST_F(ScreensTest, SampleHomeMenuItem3ClosesTheScreenManager) {
    loadGame();
    show("GUI_HomeScreen");
    press("MenuItem3");
    ctx.step(60);
    EXPECT_EQ(0, ctx.count("GUI_HomeScreen(Clone)"));
    EXPECT_EQ(0, ctx.count("ScreenManager"));
}

} // namespace
} // namespace screentest
