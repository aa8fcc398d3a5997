// The session controller: best score at game over, the running time per state, what a restart
// puts back, pause and resume of the birds, and the first-open grant.
#include "tests/game/GameTestSupport.h"

#include <algorithm>
#include <optional>

namespace gdtest {
namespace {

class SessionTest : public GameTest {};

bool wrote(const RecordingStore& s, const std::string& entry) {
    return std::find(s.intWrites.begin(), s.intWrites.end(), entry) != s.intWrites.end();
}

struct BestScoreCase {
    std::optional<int> stored;
    int score;
    int expectedBest;
    bool written;
};

TEST_F(SessionTest, GameOverStoresTheBestScoreOnlyWhenBeatenAndOnlyOnce) {
    const BestScoreCase cases[] = {
        {std::nullopt, 0, 0, false}, {std::nullopt, 150, 150, true}, {500, 500, 500, false},
        {500, 650, 650, true},       {500, 400, 500, false},
    };
    makeSession();
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : "none") + ", score " +
                     std::to_string(c.score));
        engine::Preferences::install(std::make_unique<RecordingStore>());
        auto& store = static_cast<RecordingStore&>(engine::Preferences::store());
        if (c.stored) engine::Preferences::setInt("DB_BestScore", *c.stored);
        store.intWrites.clear();
        gd::PlayStats::reset();

        status->_currentState = gd::RUNNING;
        score->_currentScore = c.score;
        status->OnGameOver();
        EXPECT_EQ(gd::GAMEOVER, status->_currentState);
        EXPECT_EQ(c.expectedBest, engine::Preferences::getInt("DB_BestScore", 0));
        EXPECT_EQ(c.written, wrote(store, "DB_BestScore=" + std::to_string(c.score)));
        EXPECT_EQ(c.written ? 1u : 0u, store.intWrites.size());

        // A second call (another egg cracked in the same frame) changes nothing.
        score->_currentScore = c.score + 1000;
        status->OnGameOver();
        EXPECT_EQ(c.expectedBest, engine::Preferences::getInt("DB_BestScore", 0));
        EXPECT_EQ(1, gd::PlayStats::games);
    }
}

TEST_F(SessionTest, RunningTimeStandsStillOutsideRunningAndRestartsFromZero) {
    makeSession();
    startGame();
    frames(64);
    ASSERT_FLOAT_EQ(1.0f, status->_runningTime);

    const std::pair<const char*, std::function<void()>> leave[] = {
        {"PAUSED", [&] { status->OnGamePause(); }},
        {"RESTART", [&] { status->_currentState = gd::RESTART; }},
        {"GAMEOVER", [&] { status->OnGameOver(); }},
    };
    for (const auto& [name, enter] : leave) {
        SCOPED_TRACE(name);
        frames(16);
        float before = status->_runningTime;
        enter();
        frames(200);
        EXPECT_FLOAT_EQ(before, status->_runningTime);
        // Every way back into play runs a restart, which starts the clock again at 0.
        status->_currentState = gd::RUNNING;
        status->OnGameRestart();
        EXPECT_EQ(0.0f, status->_runningTime);
        frames(32);
        EXPECT_FLOAT_EQ(0.5f, status->_runningTime);
    }
}

TEST_F(SessionTest, NoThrowInTheFirstSecondAfterARestart) {
    makeSession();
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 0, 40});
    for (int i = 0; i < 4; ++i) bird("Bird" + std::to_string(i), {float(i) * 3, -30, -40}, gd::FAST);
    launcher->_straightTime = 100; // the birds stay in the air for the whole test
    startGame(false);
    frames(64 + 1);
    EXPECT_EQ(1, gd::PlayStats::birdsThrown);

    status->_currentState = gd::RUNNING;
    status->OnGameRestart();
    ASSERT_EQ(4u, launcher->_aiList.size()) << "the restart parks every bird";
    frames(64);
    EXPECT_EQ(1, gd::PlayStats::birdsThrown) << "running time 1.0 s: not yet";
    frames(1);
    EXPECT_EQ(2, gd::PlayStats::birdsThrown);
}

TEST_F(SessionTest, RestartClearsCrackedEggsAndBringsBackEggsScoreMultiplierAndDifficulty) {
    makeSession();
    schedule->_aiGenerationLevels = {{"a", 2.0f, 3.0f, 5.0f}, {"b", 1.0f, 2.0f, 5.0f}, {"c", 0.5f, 1.0f, 5.0f},
                                     {"d", 0.4f, 0.8f, 5.0f}, {"e", 0.3f, 0.6f, 5.0f}, {"f", 0.2f, 0.4f, 5.0f}};
    GameObject* red = egg("EggRed", {-2, 0, 0});
    GameObject* blue = egg("EggBlue", {0, 0, 0});
    egg("EggPink", {2, 0, 0});
    GameObject* b1 = bird("Bird1", {-4, -30, -40});
    GameObject* b2 = bird("Bird2", {4, -30, -40});
    startGame();
    frames(64 * 12); // two levels up
    ASSERT_EQ(2, schedule->_currentDifficulty);

    // The state a finished game leaves behind.
    for (GameObject* g : {red, blue}) {
        launcher->RemoveTarget(g);
        g->setActive(false);
        engine::instantiate(crackedEggs[0], g->transform().position(), engine::Quaternion::identity());
    }
    fly(b1, {0, 5, 30}, {0, 0, -3});
    ai(b1)->_isFlicked = true;
    score->_currentScore = 34567;
    score->_mCheckValue = 40000;
    score->_scoreMultiplier = 4;
    frames(1);
    ASSERT_EQ(2, count("CrackedEggRed(Clone)"));

    status->_currentState = gd::RUNNING;
    status->OnGameRestart();
    frames(1);

    EXPECT_EQ(0, count("CrackedEggRed(Clone)"));
    ASSERT_EQ(3u, launcher->_targetList.size());
    for (auto& g : launcher->_targetList) {
        EXPECT_TRUE(g->activeSelf()) << g->name();
        EXPECT_TRUE(g->getComponent<engine::Collider>()->enabled()) << g->name();
    }
    EXPECT_EQ(2u, launcher->_aiList.size());
    for (GameObject* b : {b1, b2}) {
        EXPECT_TRUE(body(b)->isKinematic()) << b->name();
        EXPECT_FALSE(ai(b)->_isFlicked) << b->name();
        expectNear({0, 0, -100}, b->transform().position(), 1e-4f, b->name());
    }
    EXPECT_EQ(0, score->_currentScore);
    EXPECT_EQ(1, score->_scoreMultiplier);
    EXPECT_EQ(10000.0f, score->_mCheckValue);
    EXPECT_EQ(0, schedule->_currentDifficulty);
    EXPECT_EQ(2.0f, launcher->_minimumDelay);
    EXPECT_EQ(3.0f, launcher->_maximumDelay);
    // The level clock started again with the running time: level 1 comes 5 s into the new game.
    frames(64 * 5 - 2);
    EXPECT_EQ(0, schedule->_currentDifficulty);
    frames(1);
    EXPECT_EQ(1, schedule->_currentDifficulty);
}

TEST_F(SessionTest, PauseFreezesEveryBirdAndResumeGivesItsVelocityBack) {
    makeSession();
    GameObject* flying = bird("Flying", {0, -30, -40});
    GameObject* parked = bird("Parked", {3, -30, -40});
    startGame();
    fly(flying, {0, 5, 30}, {1, 0, -4});
    frames(8);
    Vector3 v = body(flying)->velocity();
    ASSERT_TRUE(ai(flying)->_myAnimation->isPlaying());

    status->OnGamePause();
    EXPECT_EQ(gd::PAUSED, status->_currentState);
    Vector3 at = flying->transform().position();
    frames(100);
    expectNear(at, flying->transform().position(), 1e-5f, "frozen in the air");
    EXPECT_TRUE(body(flying)->isKinematic());
    expectNear(v, ai(flying)->_mOnPauseVelocity, 1e-5f);
    EXPECT_FALSE(ai(flying)->_myAnimation->isPlaying());
    EXPECT_FALSE(ai(parked)->_myAnimation->isPlaying());

    status->OnGameResume();
    EXPECT_EQ(gd::RUNNING, status->_currentState);
    EXPECT_FALSE(body(flying)->isKinematic());
    expectNear(v, body(flying)->velocity(), 1e-5f);
    expectNear({}, ai(flying)->_mOnPauseVelocity, 0);
    frames(64);
    EXPECT_NEAR(at.z - 4.0f, flying->transform().position().z, 0.05f) << "flies on at the same speed";
    EXPECT_TRUE(ai(flying)->_myAnimation->isPlaying());
}

struct FirstOpenCase {
    const char* name;
    std::optional<int> firstOpen, superFlick;
    int expectedSuperFlick;
};

TEST_F(SessionTest, FirstOpenGrantsOneSuperFlickOnce) {
    const FirstOpenCase cases[] = {
        {"new installation", std::nullopt, std::nullopt, 1},
        {"later open", 1, 3, 3},
        {"later open, stock used up", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Preferences::reset();
        if (c.firstOpen) engine::Preferences::setInt("firstOpen", *c.firstOpen);
        if (c.superFlick) engine::Preferences::setInt("SuperFlick", *c.superFlick);
        GameObject* g = e.createGameObject("GameManager");
        auto* gm = g->addComponent<gd::GameManager>();
        EXPECT_EQ(gm, gd::GameManager::instance.get());
        EXPECT_EQ(c.expectedSuperFlick, engine::Preferences::getInt("SuperFlick", -1));
        EXPECT_EQ(1, engine::Preferences::getInt("firstOpen", -1));
        // The scene loaded again (going home) grants nothing more.
        e.createGameObject("GameManager")->addComponent<gd::GameManager>();
        EXPECT_EQ(c.expectedSuperFlick, engine::Preferences::getInt("SuperFlick", -1));
    }
}

} // namespace
} // namespace gdtest
