// The session controller: best score at game over, the running time per state, what a restart
// puts back, pause and resume of the birds, the session's events, and the first-open grant.
#include "framework/gui/ScreenManager.h"
#include "tests/game/GameBuilders.h"
#include "tests/support/Fields.h"

#include <algorithm>
#include <optional>

namespace gdtest {
namespace {

// Drives a complete game session frame by frame and checks what each state change does to the
// score, the clock, the birds, the eggs and the stored preferences. Tests call makeSession first,
// then place eggs and birds, then start the game; ctx.step plays frames of 1/64 s, so 64 of them
// make exactly 1.0 s. States that would take long to play into are written straight into fields
// looked up by name. Results are read from the session, from the preferences store and from the
// play counters, which several tests clear because they outlast a single game.
class SessionTest : public GameTest {};

// Entries have the form "key=value" and must match whole, so this finds a write of one exact
// value; with nothing written it returns false.
bool wrote(const RecordingStore& s, const std::string& entry) {
    return std::find(s.intWrites.begin(), s.intWrites.end(), entry) != s.intWrites.end();
}

// An empty `stored` means the key is absent, not 0. `written` is separate from `expectedBest`
// because the value alone cannot show a needless write: with 500 stored and 500 scored, the best
// reads 500 either way.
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
    // One session serves all cases, so each pass has to put back the store, the counters, the
    // state and the score itself.
    makeSession();
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : "none") + ", score " +
                     std::to_string(c.score));
        engine::Preferences::install(std::make_unique<RecordingStore>());
        auto& store = static_cast<RecordingStore&>(engine::Preferences::store());
        if (c.stored) engine::Preferences::setInt("DB_BestScore", *c.stored);
        // Seeding the stored best goes through the same store, so the log is emptied here; the
        // size check below then counts only what the game over writes.
        store.intWrites.clear();
        gd::PlayStats::current() = {};

        // The previous case ended in GAMEOVER, where OnGameOver does nothing, so the state has to
        // be RUNNING again before the call.
        gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
        gdtest::field<std::int32_t>(*score, "_currentScore") = c.score;
        status->OnGameOver();
        EXPECT_EQ(gd::GAMEOVER, status->currentState());
        EXPECT_EQ(c.expectedBest, engine::Preferences::getInt("DB_BestScore", 0));
        EXPECT_EQ(c.written, wrote(store, "DB_BestScore=" + std::to_string(c.score)));
        EXPECT_EQ(c.written ? 1u : 0u, store.intWrites.size());

        // A second call (another egg cracked in the same frame) changes nothing.
        gdtest::field<std::int32_t>(*score, "_currentScore") = c.score + 1000;
        // The raised score would win if this call counted: after 650 beat 500, it is now 1650, yet
        // the best must stay 650 and the games played must stay 1.
        status->OnGameOver();
        EXPECT_EQ(c.expectedBest, engine::Preferences::getInt("DB_BestScore", 0));
        EXPECT_EQ(1, gd::PlayStats::current().games);
    }
}

TEST_F(SessionTest, RunningTimeStandsStillOutsideRunningAndRestartsFromZero) {
    makeSession();
    startGame();
    ctx.step(64);
    ASSERT_FLOAT_EQ(1.0f, status->runningTime());

    // Each entry leaves RUNNING by another route. The loop needs the game running at the start of
    // each pass, which the restart at the end of the pass before provides.
    const std::pair<const char*, std::function<void()>> leave[] = {
        {"PAUSED", [&] { status->OnGamePause(); }},
        {"RESTART", [&] { status->RestartAfterTutorial(); }},
        {"GAMEOVER", [&] { status->OnGameOver(); }},
    };
    for (const auto& [name, enter] : leave) {
        SCOPED_TRACE(name);
        // The clock is moved off its last checked value first: the first pass leaves at 1.25 s,
        // the later ones at 0.5 + 0.25 = 0.75 s.
        ctx.step(16);
        float before = status->runningTime();
        enter();
        // A clock still running would gain 3.125 s here.
        ctx.step(200);
        EXPECT_FLOAT_EQ(before, status->runningTime());
        // Every way back into play runs a restart, which starts the clock again at 0.
        status->RestartNow();
        EXPECT_EQ(0.0f, status->runningTime());
        ctx.step(32);
        EXPECT_FLOAT_EQ(0.5f, status->runningTime());
    }
}

TEST_F(SessionTest, NoThrowInTheFirstSecondAfterARestart) {
    makeSession();
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 0, 40});
    for (int i = 0; i < 4; ++i) bird("Bird" + std::to_string(i), {float(i) * 3, -30, -40}, gd::FAST);
    launcher->_straightTime = 100; // the birds stay in the air for the whole test
    startGame(false);
    // Frame 64 brings the running time to 1.0 s, and the throw needs more than that, so the first
    // bird leaves on frame 65.
    ctx.step(64 + 1);
    EXPECT_EQ(1, gd::PlayStats::current().birdsThrown);

    status->RestartNow();
    // All four are loaded again, including the one that was in the air.
    ASSERT_EQ(4u, launcher->loadedBirds().size()) << "the restart parks every bird";
    ctx.step(64);
    EXPECT_EQ(1, gd::PlayStats::current().birdsThrown) << "running time 1.0 s: not yet";
    // The count goes to 2, not 1, because a restart does not clear the launch's play counters.
    ctx.step(1);
    EXPECT_EQ(2, gd::PlayStats::current().birdsThrown);
}

TEST_F(SessionTest, RestartClearsCrackedEggsAndBringsBackEggsScoreMultiplierAndDifficulty) {
    makeSession();
    // The first two numbers of a row are the minimum and maximum delay between throws, the third
    // the seconds until the next level. The delays differ in every row, so the launcher's values
    // show which level is in force.
    schedule->_aiGenerationLevels = {{"a", 2.0f, 3.0f, 5.0f}, {"b", 1.0f, 2.0f, 5.0f}, {"c", 0.5f, 1.0f, 5.0f},
                                     {"d", 0.4f, 0.8f, 5.0f}, {"e", 0.3f, 0.6f, 5.0f}, {"f", 0.2f, 0.4f, 5.0f}};
    GameObject* red = egg("EggRed", {-2, 0, 0});
    GameObject* blue = egg("EggBlue", {0, 0, 0});
    egg("EggPink", {2, 0, 0});
    GameObject* b1 = bird("Bird1", {-4, -30, -40});
    GameObject* b2 = bird("Bird2", {4, -30, -40});
    startGame();
    // 768 frames are 12 s; levels rise at 5 s and 10 s, and the next would come at 15 s.
    ctx.step(64 * 12); // two levels up
    ASSERT_EQ(2, schedule->_currentDifficulty);

    // The state a finished game leaves behind.
    for (GameObject* g : {red, blue}) {
        // Taking the egg off the target list and hiding it are separate steps, and the restart has
        // to undo both. Both eggs get the same cracked prefab, which is why two red clones are
        // counted below although one egg is blue.
        launcher->RemoveTarget(g);
        g->setActive(false);
        engine::instantiate(crackedEggs[0], g->transform().position(), engine::Quaternion::identity());
    }
    fly(b1, {0, 5, 30}, {0, 0, -3});
    ai(b1)->_isFlicked = true;
    // None of these three values equals what a restart sets (0, 10000 and 1), so a field left
    // untouched fails its check.
    gdtest::field<std::int32_t>(*score, "_currentScore") = 34567;
    gdtest::field<float>(*score, "_mCheckValue") = 40000;
    gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = 4;
    ctx.step(1);
    ASSERT_EQ(2, ctx.count("CrackedEggRed(Clone)"));

    status->RestartNow();
    ctx.step(1);

    EXPECT_EQ(0, ctx.count("CrackedEggRed(Clone)"));
    // Exactly three: red and blue are added back, and pink, which never left the list, must not be
    // added twice.
    ASSERT_EQ(3u, launcher->_targetList.size());
    for (auto& g : launcher->_targetList) {
        EXPECT_TRUE(g->activeSelf()) << g->name();
        EXPECT_TRUE(g->getComponent<engine::Collider>()->enabled()) << g->name();
    }
    EXPECT_EQ(2u, launcher->loadedBirds().size());
    for (GameObject* b : {b1, b2}) {
        EXPECT_TRUE(body(b)->isKinematic()) << b->name();
        EXPECT_FALSE(ai(b)->_isFlicked) << b->name();
        // Parked birds share one place behind the scene, not the positions they were created at.
        expectNear({0, 0, -100}, b->transform().position(), 1e-4f, b->name());
    }
    EXPECT_EQ(0, score->GetScore());
    EXPECT_EQ(1, score->scoreMultiplier());
    EXPECT_EQ(10000.0f, score->checkValue());
    EXPECT_EQ(0, schedule->_currentDifficulty);
    // Resetting the level number is not enough: the launcher holds its own delays, which must
    // match the first row again.
    EXPECT_EQ(2.0f, launcher->_minimumDelay);
    EXPECT_EQ(3.0f, launcher->_maximumDelay);
    // The level clock started again with the running time: level 1 comes 5 s into the new game.
    ctx.step(64 * 5 - 2);
    EXPECT_EQ(0, schedule->_currentDifficulty);
    // One frame after the restart plus 318 make 319, still level 0. This is frame 320, exactly 5.0
    // s, and the level rises on reaching the limit.
    ctx.step(1);
    EXPECT_EQ(1, schedule->_currentDifficulty);
}

TEST_F(SessionTest, PauseFreezesEveryBirdAndResumeGivesItsVelocityBack) {
    makeSession();
    GameObject* flying = bird("Flying", {0, -30, -40});
    GameObject* parked = bird("Parked", {3, -30, -40});
    startGame();
    fly(flying, {0, 5, 30}, {1, 0, -4});
    ctx.step(8);
    // Read before the pause, since pausing makes the body kinematic and the bird's velocity then
    // has to be kept elsewhere.
    Vector3 v = body(flying)->velocity();
    ASSERT_TRUE(ai(flying)->_myAnimation->isPlaying());

    status->OnGamePause();
    EXPECT_EQ(gd::PAUSED, status->currentState());
    Vector3 at = flying->transform().position();
    // At 4 units a second the bird would cover 6.25 units in these frames if it were not frozen.
    ctx.step(100);
    expectNear(at, flying->transform().position(), 1e-5f, "frozen in the air");
    EXPECT_TRUE(body(flying)->isKinematic());
    expectNear(v, ai(flying)->_mOnPauseVelocity, 1e-5f);
    EXPECT_FALSE(ai(flying)->_myAnimation->isPlaying());
    EXPECT_FALSE(ai(parked)->_myAnimation->isPlaying());

    status->OnGameResume();
    EXPECT_EQ(gd::RUNNING, status->currentState());
    EXPECT_FALSE(body(flying)->isKinematic());
    expectNear(v, body(flying)->velocity(), 1e-5f);
    // The saved velocity is cleared once handed back, so it cannot be applied a second time.
    expectNear({}, ai(flying)->_mOnPauseVelocity, 0);
    ctx.step(64);
    EXPECT_NEAR(at.z - 4.0f, flying->transform().position().z, 0.05f) << "flies on at the same speed";
    EXPECT_TRUE(ai(flying)->_myAnimation->isPlaying());
}

TEST_F(SessionTest, EachOperationLeavesTheStateItNames) {
    makeSession();
    bird("Bird", {0, -30, -40});
    ctx.step(1);
    struct Step {
        const char* operation;
        void (*call)(gd::StatusOfGame&);
        gd::_gameStates after;
    };
    // The order matters: each operation starts from the state the row above left. The lambdas
    // capture nothing, which lets them convert to the plain function pointer in Step.
    const Step steps[] = {
        {"InitializeGame", [](gd::StatusOfGame& s) { s.InitializeGame(); }, gd::RUNNING},
        {"OnGamePause", [](gd::StatusOfGame& s) { s.OnGamePause(); }, gd::PAUSED},
        {"OnGamePause again", [](gd::StatusOfGame& s) { s.OnGamePause(); }, gd::PAUSED},
        {"OnGameResume", [](gd::StatusOfGame& s) { s.OnGameResume(); }, gd::RUNNING},
        {"RestartAfterTutorial", [](gd::StatusOfGame& s) { s.RestartAfterTutorial(); }, gd::RESTART},
        {"RestartNow", [](gd::StatusOfGame& s) { s.RestartNow(); }, gd::RUNNING},
        {"OnGameRestart (RUNNING already)", [](gd::StatusOfGame& s) { s.OnGameRestart(); }, gd::RUNNING},
        {"OnGameOver", [](gd::StatusOfGame& s) { s.OnGameOver(); }, gd::GAMEOVER},
        {"OnGameOver again", [](gd::StatusOfGame& s) { s.OnGameOver(); }, gd::GAMEOVER},
        {"RestartNow after the game over", [](gd::StatusOfGame& s) { s.RestartNow(); }, gd::RUNNING},
    };
    for (const Step& step : steps) {
        step.call(*status);
        EXPECT_EQ(step.after, status->currentState()) << step.operation;
    }
}

TEST_F(SessionTest, TheGameOverIsToldOnceWhenTheGameIsStoredShownAndCounted) {
    makeSession();
    auto* screens = e.createGameObject("ScreenManager")->addComponent<gd::ScreenManager>();
    status->_screenManager = screens;
    // Lower than the 700 scored below, so the game over has a new best to store before it tells
    // anyone.
    engine::Preferences::setInt("DB_BestScore", 100);
    gd::PlayStats::current() = {};
    startGame();
    ctx.step(64);
    gdtest::field<std::int32_t>(*score, "_currentScore") = 700;
    ASSERT_EQ(gd::GameSession::instance.get(), status) << "the game publishes its session";
    // What a listener sees when it is told.
    struct Seen {
        bool running;
        gd::_gameStates state;
        std::optional<int> score;
        float runningTime;
        int games, best;
        std::string screen;
    };
    std::vector<Seen> told;
    // The listener refers to locals of this test, so the connection must not be used beyond it.
    engine::Connection c = status->gameOver.connect([&] {
        const gd::GameSession& session = *gd::GameSession::instance;
        told.push_back({session.running(), status->currentState(), session.score(), session.runningTime(),
                        session.gamesThisLaunch(), engine::Preferences::getInt("DB_BestScore", 0),
                        screens->mStrNextScreenToLoad});
    });
    status->OnGameOver();
    status->OnGameOver();
    ctx.step(10);
    ASSERT_EQ(1u, told.size());
    EXPECT_FALSE(told[0].running);
    EXPECT_EQ(gd::GAMEOVER, told[0].state);
    EXPECT_EQ(std::optional<int>(700), told[0].score);
    EXPECT_FLOAT_EQ(1.0f, told[0].runningTime);
    EXPECT_EQ(1, told[0].games) << "this game counted";
    EXPECT_EQ(700, told[0].best) << "the best stored first";
    EXPECT_EQ("GameOverScreen2", told[0].screen) << "the screen asked for first";
    status->RestartNow();
    status->OnGameOver();
    ASSERT_EQ(2u, told.size()) << "once per game";
    EXPECT_EQ(2, told[1].games);
    // The restart put the score to 0, and a score of 0 is still reported as a value, not as an
    // absent score.
    EXPECT_EQ(std::optional<int>(0), told[1].score);
    gd::PlayStats::current() = {};
}

// Only the session writes the game's state, only the score manager the score, only the launcher
// its pool: outside code cannot even name the fields (layouts reach them through the registry).
template <class T>
concept StateWritable = requires(T& t) {
    // A private field makes the requirement false instead of stopping the build. So does a name
    // the class lacks, so a renamed field has to be renamed here and in PublicFields too.
    t._currentState = gd::RUNNING;
};
template <class T>
concept RunningTimeWritable = requires(T& t) {
    t._runningTime = 1.0f;
};
template <class T>
concept ScoreWritable = requires(T& t) {
    t._currentScore = 1;
};
template <class T>
concept MultiplierWritable = requires(T& t) {
    t._scoreMultiplier = 2;
};
template <class T>
concept PoolWritable = requires(T& t) {
    t._aiList.clear();
};
// The same checks pass on public fields, so they do test what they claim.
struct PublicFields {
    gd::_gameStates _currentState;
    float _runningTime;
    int _currentScore, _scoreMultiplier;
    std::vector<int> _aiList;
};
static_assert(StateWritable<PublicFields> && RunningTimeWritable<PublicFields> && ScoreWritable<PublicFields> &&
              MultiplierWritable<PublicFields> && PoolWritable<PublicFields>);
static_assert(!StateWritable<gd::StatusOfGame> && !RunningTimeWritable<gd::StatusOfGame>);
static_assert(!ScoreWritable<gd::ScoreManager> && !MultiplierWritable<gd::ScoreManager>);
static_assert(!PoolWritable<gd::AIGenerationManager>);

struct FirstOpenCase {
    const char* name;
    std::optional<int> firstOpen, superFlick;
    int expectedSuperFlick;
};

TEST_F(SessionTest, FirstOpenGrantsOneSuperFlickOnce) {
    // The last row tells an empty stock from a new installation: the grant depends on "firstOpen",
    // so a player who used everything up stays at 0.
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
        // Managers from earlier passes were created in the same engine, so this also shows that
        // the newest one takes over the instance.
        EXPECT_EQ(gm, gd::GameManager::instance.get());
        // The default of -1 keeps a key that was never written apart from a stored 0.
        EXPECT_EQ(c.expectedSuperFlick, engine::Preferences::getInt("SuperFlick", -1));
        EXPECT_EQ(1, engine::Preferences::getInt("firstOpen", -1));
        // The scene loaded again (going home) grants nothing more.
        e.createGameObject("GameManager")->addComponent<gd::GameManager>();
        EXPECT_EQ(c.expectedSuperFlick, engine::Preferences::getInt("SuperFlick", -1));
    }
}

TEST_F(SessionTest, TheRunsCountersAreTheEnginesOwn) {
    makeSession();
    startGame();
    ++gd::PlayStats::current().flicks;
    status->OnGameOver();
    {
        // The newest engine becomes the current one and brings its own zeroed counters; when it is
        // destroyed at the end of the block, the first is current again.
        engine::Engine other; // a test's second engine, or a template's scratch engine
        EXPECT_EQ(0, gd::PlayStats::current().games);
        EXPECT_EQ(0, gd::PlayStats::current().flicks);
        ++gd::PlayStats::current().games;
    }
    // Counters shared between engines would read 2 here, because the inner block added a game of
    // its own.
    EXPECT_EQ(1, gd::PlayStats::current().games);
    EXPECT_EQ(1, gd::PlayStats::current().flicks);
    EXPECT_EQ(1, status->gamesThisLaunch());
}

} // namespace
} // namespace gdtest
