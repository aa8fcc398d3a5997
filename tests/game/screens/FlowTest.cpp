// The game states driven through the screens, pressing only real buttons: a first game through
// the tutorial, pause and resume through the tutorial and the countdown, restart, game over,
// play again, and home; and the HUD's score, the game-over screen's contents and delayed
// buttons.
#include "tests/game/ScreenDriver.h"

#include "game/screens/MyGameOverScreen.h"
#include "game/screens/MyInGameElements.h"
#include "tests/support/Fields.h"

namespace screentest {
namespace {

class FlowTest : public ScreensTest {
protected:
    // Presses a button and checks where it leads, then lets that screen settle.
    void step(const std::string& pressed, const std::string& expectScreen, gd::_gameStates expectState) {
        SCOPED_TRACE("press " + pressed);
        press(pressed);
        EXPECT_EQ(expectScreen + "(Clone)", screenName());
        EXPECT_STREQ(stateName(expectState), stateName(state()));
        EXPECT_TRUE(settle());
    }
    // Ends the game as the birds would: the last egg cracked.
    void gameOver() {
        status()->OnGameOver();
        ctx.step(1);
        EXPECT_EQ("GameOverScreen2(Clone)", screenName());
        EXPECT_EQ(gd::GAMEOVER, state());
        EXPECT_TRUE(settle());
        ctx.step(60); // the buttons appear after 1 s
    }
    void waitCountdown() {
        for (int i = 0; i < 300 && screenName() != "PauseButton(Clone)"; ++i) ctx.step(1);
        EXPECT_EQ("PauseButton(Clone)", screenName());
        EXPECT_TRUE(settle());
    }
};

TEST_F(FlowTest, TheStateTableThroughTheScreensWithTheTutorial) {
    loadGame(); // "Help" absent: the tutorial comes before every game
    step("PlayButton", "TutorialPage1", gd::NOT_STARTED);
    step("NextPage", "TutorialPage2", gd::NOT_STARTED);
    step("StartGame", "PauseButton", gd::RUNNING);
    EXPECT_EQ(1, engine::Preferences::getInt("GobbledorfHelp", 0));
    EXPECT_EQ(0, engine::Preferences::getInt("Help", 0)) << "playing the tutorial does not switch it off";
    ctx.step(90);
    EXPECT_GT(status()->runningTime(), 1.0f);

    // Pause, resume through the tutorial: it ends in the countdown and the game goes on.
    step("PauseButton", "PauseScreen", gd::PAUSED);
    const float played = status()->runningTime();
    ctx.step(30);
    EXPECT_FLOAT_EQ(played, status()->runningTime()) << "the running time stops while paused";
    step("ResumeButton", "TutorialPage1", gd::PAUSED);
    step("NextPage", "TutorialPage2", gd::PAUSED);
    step("StartGame", "CounterScreen3", gd::PAUSED);
    waitCountdown();
    EXPECT_EQ(gd::RUNNING, state());

    // Restart through the tutorial: RESTART until its last page.
    gd::ScoreManager::instance->AddScore(100, 50);
    step("PauseButton", "PauseScreen", gd::PAUSED);
    step("RestartButton", "TutorialPage1", gd::RESTART);
    step("NextPage", "TutorialPage2", gd::RESTART);
    step("StartGame", "PauseButton", gd::RUNNING);
    EXPECT_EQ(0, gd::ScoreManager::instance->GetScore());
    EXPECT_LT(status()->runningTime(), 0.6f) << "a restart starts the running time again";
    EXPECT_EQ("0", textOf("ScoreText"));

    // Game over, play again through the tutorial (GAMEOVER until its last page).
    gameOver();
    step("PlayAgain", "TutorialPage1", gd::GAMEOVER);
    step("NextPage", "TutorialPage2", gd::GAMEOVER);
    step("StartGame", "PauseButton", gd::RUNNING);

    // Game over, home: the scene is loaded again and nothing is started.
    gameOver();
    const int loads = e.sceneLoadCount();
    press("GoHome");
    EXPECT_EQ(loads + 1, e.sceneLoadCount());
    EXPECT_EQ("MyMainPage(Clone)", screenName());
    EXPECT_EQ(gd::NOT_STARTED, state());
}

TEST_F(FlowTest, TheStateTableThroughTheScreensWithoutTheTutorial) {
    loadGame();
    press("HelpButton"); // the tutorial off
    ASSERT_EQ(1, engine::Preferences::getInt("Help", 0));
    step("PlayButton", "PauseButton", gd::RUNNING);
    ctx.step(60);
    step("PauseButton", "PauseScreen", gd::PAUSED);
    step("ResumeButton", "CounterScreen3", gd::PAUSED);
    waitCountdown();
    gd::ScoreManager::instance->AddScore(100, 0);
    step("PauseButton", "PauseScreen", gd::PAUSED);
    step("RestartButton", "PauseButton", gd::RUNNING);
    EXPECT_EQ(0, gd::ScoreManager::instance->GetScore());
    gameOver();
    step("PlayAgain", "PauseButton", gd::RUNNING);
    step("PauseButton", "PauseScreen", gd::PAUSED);
    const int loads = e.sceneLoadCount();
    press("HomeButton");
    EXPECT_EQ(loads + 1, e.sceneLoadCount());
    EXPECT_EQ("MyMainPage(Clone)", screenName());
    EXPECT_EQ(gd::NOT_STARTED, state());
    EXPECT_EQ(1, engine::Preferences::getInt("Help", 0)) << "kept across the reload";
}

TEST_F(FlowTest, TheHudShowsTheScoreAndFollowsItsChanges) {
    engine::Preferences::setInt("Help", 1);
    loadGame();
    gd::ScoreManager::instance->AddScore(100, 50); // before the HUD: not shown anywhere
    press("PlayButton");
    ASSERT_TRUE(settle());
    EXPECT_EQ("150", textOf("ScoreText")) << "the HUD shows the current score when it starts";
    gdtest::field<std::int32_t>(*gd::ScoreManager::instance, "_scoreMultiplier") = 2;
    gd::ScoreManager::instance->AddScore(100, 50);
    EXPECT_EQ("400", textOf("ScoreText"));
    gd::ScoreManager::instance->AddScore(5000, 0);
    EXPECT_EQ("10400", textOf("ScoreText")) << "no digit grouping";
    gd::ScoreManager::instance->Init();
    EXPECT_EQ("0", textOf("ScoreText")) << "every change of the score, not only the points of a flick";
    gd::ScoreManager::instance->AddScore(5000, 200); // the multiplier back at 1
    EXPECT_EQ("5200", textOf("ScoreText"));

    press("PauseButton");
    ctx.step(1);
    EXPECT_FALSE(gd::MyInGameElements::instance) << "the HUD is gone with its screen";
    gd::ScoreManager::instance->AddScore(100, 0); // no HUD: nothing to show, nothing breaks
    EXPECT_EQ(5300, gd::ScoreManager::instance->GetScore());
}

TEST_F(FlowTest, GameOverShowsScoresAndItsButtonsAfterOneSecond) {
    engine::Preferences::setInt("Help", 1);
    engine::Preferences::setInt("DB_BestScore", 900);
    loadGame();
    EXPECT_EQ("900", textOf("HighScore")) << "the home screen shows the best score";
    press("PlayButton");
    engine::Preferences::setInt("SuperFlick", 3);
    gd::ScoreManager::instance->AddScore(1000, 50);
    status()->OnGameOver();
    status()->OnGameOver(); // a second egg in the same frame changes nothing
    ctx.step(1);
    ASSERT_EQ("GameOverScreen2(Clone)", screenName());
    EXPECT_EQ(1, ctx.count("GameOverScreen2(Clone)"));
    EXPECT_EQ(1050, engine::Preferences::getInt("DB_BestScore", 0));
    EXPECT_EQ("1050", textOf("CurrentScore"));
    EXPECT_EQ("1050", textOf("HighScore"));
    EXPECT_EQ("3", textOf("SuperFlickCount"));
    EXPECT_EQ(0, ctx.count("PauseButton")) << "the HUD's pause button went with the HUD";

    auto* over = screenAs<gd::MyGameOverScreen>();
    ASSERT_NE(nullptr, over);
    const float shownAt = engine::Time::time();
    while (!over->PlayAgain->activeSelf() && engine::Time::time() < shownAt + 2) ctx.step(1);
    EXPECT_NEAR(1.0f, engine::Time::time() - shownAt, 2 * kDt) << "home and play again appear after 1 s";
    EXPECT_TRUE(over->GoHome->activeSelf());
}

TEST_F(FlowTest, ThePauseScreenShowsTheSuperFlickStock) {
    engine::Preferences::setInt("Help", 1);
    loadGame();
    press("PlayButton");
    engine::Preferences::setInt("SuperFlick", 2);
    ASSERT_TRUE(settle());
    press("PauseButton");
    EXPECT_EQ("2", textOf("SuperFlickCount"));
}

} // namespace
} // namespace screentest
