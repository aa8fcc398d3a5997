// The player leaving (focus lost, minimised, the background: the engine's application pause):
// a running game pauses on the pause screen and stays paused after the player is back, a
// countdown under way goes back to the pause screen, and runs that opt out play on.
#include "tests/game/ScreenDriver.h"

namespace screentest {
namespace {

class LeaveTest : public ScreensTest {
protected:
    void play() {
        engine::Preferences::setInt("Help", 1);
        loadGame();
        press("PlayButton");
        ASSERT_EQ(gd::RUNNING, state());
        ctx.step(30);
    }
};

TEST_F(LeaveTest, ARunningGamePausesOnThePauseScreenAndNeverResumesByItself) {
    play();
    e().sendApplicationPause(true);
    ctx.step(1);
    EXPECT_EQ(gd::PAUSED, state());
    EXPECT_EQ("PauseScreen(Clone)", screenName());
    const float ranFor = status()->runningTime();
    ctx.step(600);
    e().sendApplicationPause(false);
    ctx.step(120);
    EXPECT_EQ(gd::PAUSED, state()) << "coming back resumes nothing";
    EXPECT_EQ("PauseScreen(Clone)", screenName());
    EXPECT_EQ(ranFor, status()->runningTime());

    // The player resumes through the countdown as usual.
    ASSERT_TRUE(settle());
    press("ResumeButton");
    EXPECT_EQ("CounterScreen3(Clone)", screenName());
    for (int i = 0; i < 600 && state() != gd::RUNNING; ++i) ctx.step(1);
    EXPECT_EQ(gd::RUNNING, state());
}

TEST_F(LeaveTest, LeavingDuringTheCountdownGoesBackToThePauseScreen) {
    play();
    press("PauseButton");
    ASSERT_EQ(gd::PAUSED, state());
    ASSERT_TRUE(settle());
    press("ResumeButton");
    ASSERT_EQ("CounterScreen3(Clone)", screenName());
    ctx.step(20);
    e().sendApplicationPause(true);
    ctx.step(600);
    EXPECT_EQ(gd::PAUSED, state());
    EXPECT_EQ("PauseScreen(Clone)", screenName());
}

TEST_F(LeaveTest, OutsidePlayOrWithTheSettingOffNothingChanges) {
    engine::Preferences::setInt("Help", 1);
    loadGame();
    e().sendApplicationPause(true);
    ctx.step(2);
    EXPECT_EQ(gd::NOT_STARTED, state());
    EXPECT_EQ("MyMainPage(Clone)", screenName()) << "the home screen stays";

    engine::Settings::set("pauseWhenAway", false); // as the autoplay runs have it
    press("PlayButton");
    ASSERT_EQ(gd::RUNNING, state());
    e().sendApplicationPause(true);
    ctx.step(2);
    EXPECT_EQ(gd::RUNNING, state());
    EXPECT_EQ("PauseButton(Clone)", screenName());
}

} // namespace
} // namespace screentest
