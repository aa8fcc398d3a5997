// The built-in player on the real game scene, pressing the menus' real buttons through the
// pointer: several games are played from the home screen through the tutorial, paused and
// resumed, ended and started again, with no warning or error in the log.
#include "tests/game/ScreenDriver.h"

#include "game/autoplay/AutoPlayer.h"
#include "game/powerups/SuperFlickManager.h"

namespace screentest {
namespace {

TEST_F(ScreensTest, TheBuiltInPlayerGoesThroughTheMenusAndPlaysSeveralGames) {
    engine::LogCapture log;
    GameObject* player = e.createGameObject("AutoPlayer");
    auto* autoPlayer = player->addComponent<gd::AutoPlayer>();
    autoPlayer->missChance = 0.7f; // short games, past the gentle first half minute of each
    player->dontDestroyOnLoad();
    ASSERT_EQ("", e.loadSceneNow("Gobbledorf"));
    for (int frame = 0; frame < 300 * 60 && gd::PlayStats::current().games < 3; ++frame) ctx.step(1);
    EXPECT_GE(gd::PlayStats::current().games, 3);
    int plays = 0, again = 0, pauses = 0, resumes = 0, tutorials = 0;
    for (const auto& t : log.texts()) {
        plays += t == "autoplay: pressing PlayButton";
        again += t == "autoplay: pressing PlayAgain";
        pauses += t == "autoplay: pressing PauseButton";
        resumes += t == "autoplay: pressing ResumeButton";
        tutorials += t == "autoplay: pressing StartGame";
    }
    EXPECT_EQ(1, plays);
    EXPECT_GE(again, 2);
    EXPECT_GE(tutorials, 3) << "the tutorial comes before each game while help is on";
    EXPECT_EQ(pauses, resumes);
    for (const auto& line : log.lines()) {
        EXPECT_NE(engine::LogLevel::Error, line.level) << line.text;
        EXPECT_NE(engine::LogLevel::Warning, line.level) << line.text;
    }
}

TEST_F(ScreensTest, TheBuiltInPlayerUsesItsSuperFlickStockAndFlicksBirdsWithIt) {
    // An installation opened before, with two attempts in stock.
    engine::Preferences::setInt("firstOpen", 1);
    engine::Preferences::setInt("SuperFlick", 2);
    engine::LogCapture log;
    GameObject* player = e.createGameObject("AutoPlayer");
    player->addComponent<gd::AutoPlayer>();
    player->dontDestroyOnLoad();
    ASSERT_EQ("", e.loadSceneNow("Gobbledorf"));
    int superFlickFrames = 0, flicksDuringSuperFlick = 0;
    bool active = false;
    for (int frame = 0; frame < 240 * 60 && (gd::SuperFlickManager::stock() > 0 || active); ++frame) {
        int flicks = gd::PlayStats::current().flicks;
        ctx.step(1);
        GameObject* manager = GameObject::find("PowerUpsManager/SuperFlick");
        active = manager && manager->getComponent<gd::SuperFlickManager>()->isActive;
        if (active) {
            ++superFlickFrames;
            flicksDuringSuperFlick += gd::PlayStats::current().flicks - flicks;
        }
    }
    EXPECT_EQ(gd::SuperFlickManager::stock(), 0) << "both attempts used";
    int pressed = 0, started = 0;
    for (const auto& t : log.texts()) {
        pressed += t == "autoplay: pressing AttemptIcon";
        started += t.starts_with("number of session attempts");
    }
    EXPECT_GE(pressed, 2);
    EXPECT_GE(started, 2);
    EXPECT_GT(superFlickFrames, 0);
    EXPECT_GT(flicksDuringSuperFlick, 0) << "the swipes go on through the super-flick input";
}

} // namespace
} // namespace screentest
