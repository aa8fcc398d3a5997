// The built-in player on the real game scene, pressing the menus' real buttons through the
// pointer: several games are played from the home screen through the tutorial, paused and
// resumed, ended and started again, with no warning or error in the log.
#include "ScreenTestSupport.h"

#include "game/autoplay/AutoPlayer.h"

namespace screentest {
namespace {

TEST_F(ScreensTest, TheBuiltInPlayerGoesThroughTheMenusAndPlaysSeveralGames) {
    engine::LogCapture log;
    GameObject* player = e.createGameObject("AutoPlayer");
    auto* autoPlayer = player->addComponent<gd::AutoPlayer>();
    autoPlayer->missChance = 0.5f; // short games
    player->dontDestroyOnLoad();
    ASSERT_EQ("", e.loadSceneNow("Gobbledorf"));
    for (int frame = 0; frame < 150 * 60 && gd::PlayStats::games < 3; ++frame) frames(1);
    EXPECT_GE(gd::PlayStats::games, 3);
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

} // namespace
} // namespace screentest
