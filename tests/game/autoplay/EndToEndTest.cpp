// The real game scene played headless by the built-in player for two minutes of simulated
// time: birds are thrown and flicked, eggs crack, games end and start again, and no error is
// logged. And a first game left untouched: a fair start, and half a minute before it is lost.
#include "tests/game/GameBuilders.h"

#include "engine/core/Settings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/autoplay/AutoPlayer.h"

namespace gdtest {
namespace {

// The program's start-up, headless: its settings and scenes, the systems on a null renderer and
// silent audio, the run's seed.
ContextOptions programStart(std::uint64_t seed) {
    return {.host = true,
            .render = RenderChoice::Null,
            .input = true,
            .ui = true,
            .physics = true,
            .audio = AudioChoice::Silent,
            .registerTypes = gd::registerAllTypes,
            .content = true,
            .programSettings = true,
            .seed = seed};
}

TEST(EndToEndTest, TheBuiltInPlayerPlaysTheGameSceneForTwoMinutes) {
    TestContext ctx(programStart(5));
    ASSERT_EQ("", ctx.settingsError());
    engine::Engine& e = ctx.engine();
    GameObject* player = e.createGameObject("AutoPlayer");
    auto* autoPlayer = player->addComponent<gd::AutoPlayer>();
    // Enough misses for a game over and a new game in the time, past the gentle first 30 s.
    autoPlayer->missChance = 0.5f;
    player->dontDestroyOnLoad();
    ASSERT_EQ("", ctx.loadScene("Gobbledorf"));
    EXPECT_EQ(1, engine::Preferences::getInt("SuperFlick", 0)) << "the first open's grant";

    int maxMultiplier = 1;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        e.step(1.0f / 60.0f);
        if (auto* s = gd::ScoreManager::instance.get()) maxMultiplier = std::max(maxMultiplier, s->scoreMultiplier());
    }

    gd::StatusOfGame* status = gd::StatusOfGame::instance.get();
    ASSERT_NE(nullptr, status);
    EXPECT_GT(gd::PlayStats::current().birdsThrown, 20);
    EXPECT_GT(gd::PlayStats::current().flicks, 10);
    EXPECT_GT(autoPlayer->swipes(), 10);
    int best = engine::Preferences::getInt("DB_BestScore", 0);
    int current = gd::ScoreManager::instance->GetScore();
    EXPECT_GT(std::max(best, current), 0) << "flicks scored";
    EXPECT_EQ(0, best % 50);
    EXPECT_EQ(0, current % 50);
    EXPECT_GE(gd::PlayStats::current().games, 1) << "the player lets birds through, so eggs crack and a game ends";
    EXPECT_GT(best, 0) << "stored at game over";
    EXPECT_LE(maxMultiplier, 4);
    for (const auto& line : ctx.log().lines()) EXPECT_NE(engine::LogLevel::Error, line.level) << line.text;
}

TEST(EndToEndTest, AnUntouchedFirstGameStartsGentlyAndLastsHalfAMinute) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        TestContext ctx(programStart(seed));
        ASSERT_EQ("", ctx.settingsError());
        engine::Engine& e = ctx.engine();
        // Only through the menus: it lets every bird through and never pauses.
        GameObject* player = e.createGameObject("AutoPlayer");
        auto* autoPlayer = player->addComponent<gd::AutoPlayer>();
        autoPlayer->missChance = 1.0f;
        autoPlayer->pauseAfter = 0.0f;
        autoPlayer->superFlickBirds = 0;
        player->dontDestroyOnLoad();
        ASSERT_EQ("", ctx.loadScene("Gobbledorf"));
        float firstThrow = -1, firstCrack = -1;
        for (int frame = 0; frame < 200 * 60 && gd::PlayStats::current().games == 0; ++frame) {
            e.step(1.0f / 60.0f);
            gd::StatusOfGame* status = gd::StatusOfGame::instance.get();
            if (!status || status->currentState() != gd::RUNNING) continue;
            if (firstThrow < 0 && gd::PlayStats::current().birdsThrown > 0) firstThrow = status->runningTime();
            if (firstCrack < 0 && status->_aiGenerationManager->_targetList.size() < 5)
                firstCrack = status->runningTime();
        }
        ASSERT_EQ(1, gd::PlayStats::current().games);
        EXPECT_EQ(0, gd::PlayStats::current().flicks);
        EXPECT_GE(firstThrow, 2.0f) << "seconds of play";
        EXPECT_GE(firstCrack, 4.0f);
        EXPECT_GE(gd::StatusOfGame::instance->runningTime(), 30.0f) << "the untouched game's length";
    }
}

} // namespace
} // namespace gdtest
