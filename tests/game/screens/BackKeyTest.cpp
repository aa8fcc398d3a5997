// The back key (Escape, the Android back button) on every screen: where it leads once the
// screen has settled, and that it does nothing while a screen is still entering (except on the
// privacy screen, which always leaves).
#include "tests/game/ScreenDriver.h"
#include "tests/support/Fields.h"

namespace screentest {
namespace {

struct BackCase {
    const char* screen;
    gd::_gameStates state;
    int help;
    const char* expectScreen;
    gd::_gameStates expectState;
};

std::ostream& operator<<(std::ostream& os, const BackCase& c) {
    return os << c.screen << "/" << stateName(c.state) << "/Help=" << c.help;
}

class BackKeyTest : public ScreensTest, public ::testing::WithParamInterface<BackCase> {
protected:
    void prepare(const BackCase& c) {
        engine::Preferences::setInt("Help", c.help);
        loadGame();
        if (c.state != gd::NOT_STARTED) status()->InitializeGame();
        if (c.state == gd::PAUSED) status()->OnGamePause();
        if (c.state == gd::GAMEOVER) gdtest::field<gd::_gameStates>(*status(), "_currentState") = gd::GAMEOVER;
    }
};

TEST_P(BackKeyTest, OnTheSettledScreen) {
    const BackCase& c = GetParam();
    prepare(c);
    show(c.screen);
    backKey();
    EXPECT_EQ(std::string(c.expectScreen) + "(Clone)", screenName());
    EXPECT_STREQ(stateName(c.expectState), stateName(state()));
}

using gd::GAMEOVER;
using gd::NOT_STARTED;
using gd::PAUSED;
using gd::RUNNING;

INSTANTIATE_TEST_SUITE_P(Screens, BackKeyTest,
                         ::testing::Values(BackCase{"MyMainPage", NOT_STARTED, 0, "MyMainPage", NOT_STARTED},
                                           BackCase{"PauseButton", RUNNING, 0, "PauseScreen", PAUSED},
                                           BackCase{"PauseScreen", PAUSED, 1, "CounterScreen3", PAUSED},
                                           BackCase{"PauseScreen", PAUSED, 0, "TutorialPage1", PAUSED},
                                           BackCase{"CounterScreen3", PAUSED, 1, "CounterScreen3", PAUSED},
                                           BackCase{"TutorialPage1", NOT_STARTED, 0, "TutorialPage2", NOT_STARTED},
                                           BackCase{"TutorialPage2", NOT_STARTED, 0, "PauseButton", RUNNING},
                                           BackCase{"TutorialPage2", PAUSED, 0, "CounterScreen3", PAUSED},
                                           BackCase{"GameOverScreen2", GAMEOVER, 0, "GameOverScreen2", GAMEOVER},
                                           BackCase{"PrivacyScreen", NOT_STARTED, 0, "MyMainPage", NOT_STARTED},
                                           // The revive screen's back button, as the back key.
                                           BackCase{"Revive", PAUSED, 1, "PauseButton", RUNNING}));

TEST_F(ScreensTest, TheBackKeyDuringAnEntryDoesNothingButLeavesThePrivacyScreen) {
    loadGame();
    status()->InitializeGame();
    screens()->LoadScreen("PauseButton");
    ctx.step(1);
    ASSERT_FALSE(settled());
    backKey();
    EXPECT_EQ("PauseButton(Clone)", screenName()) << "the entering HUD ignores the key";
    EXPECT_EQ(gd::RUNNING, state());

    status()->OnGamePause();
    screens()->LoadScreen("PrivacyScreen");
    ctx.step(1);
    ASSERT_FALSE(settled());
    backKey();
    EXPECT_EQ("MyMainPage(Clone)", screenName()) << "the privacy screen leaves even while entering";
}

// The back key on the settled HUD pauses, and the pause button the HUD moved onto the canvas goes
// with the HUD instead of staying over the pause screen.
TEST_F(ScreensTest, BackKeyPauseLeavesNoStrayPauseButton) {
    engine::Preferences::setInt("Help", 1);
    loadGame();
    press("PlayButton");
    ASSERT_TRUE(settle());
    ASSERT_EQ("PauseButton(Clone)", screenName());
    EXPECT_EQ(1, ctx.count("PauseButton"));
    backKey();
    EXPECT_EQ("PauseScreen(Clone)", screenName());
    EXPECT_EQ(gd::PAUSED, state());
    EXPECT_EQ(0, ctx.count("PauseButton")) << "no pause button over the pause screen";
    ASSERT_TRUE(settle());
    backKey(); // Help 1: the countdown
    EXPECT_EQ("CounterScreen3(Clone)", screenName());
}

} // namespace
} // namespace screentest
