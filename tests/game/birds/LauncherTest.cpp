// The bird launcher: when it throws, what a throw draws and in which order, the aim at the
// eggs still standing, the straight flight of fast birds, the ballistic launch speed and the
// pool the birds come back to.
#include "tests/game/GameBuilders.h"

#include <cmath>

namespace gdtest {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// Every test here gets a schedule with a single level whose shortest and longest pause are both 0,
// so once play is a second old a throw can follow on every frame. Tests that need a real pause
// replace the level before startGame, or set the launcher's delay fields afterwards. With
// startGame(false) the launcher throws by itself, while several tests call ReleaseAI by hand to
// control the moment.
class LauncherTest : public GameTest {
protected:
    LauncherTest() {
        makeSession();
        schedule->_aiGenerationLevels = {{"no pause", 0.0f, 0.0f, 1000.0f}};
    }
    // Fast birds that take `straightTime` seconds to their egg: with a long time they stay in
    // the air for the whole test.
    void fastBirds(int n, float straightTime = 1000) {
        launcher->_straightTime = straightTime;
        for (int i = 0; i < n; ++i) bird("Bird" + std::to_string(i), {float(i) * 3, -30, -40}, gd::FAST);
    }
};

TEST_F(LauncherTest, TheFirstThrowComesOnTheFirstFrameAfterOneSecondOfPlay) {
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 2, 40});
    fastBirds(3);
    startGame(false);
    EXPECT_EQ(0.0f, launcher->_delay);
    ctx.step(64);
    // 64 frames of 1/64 s add up to exactly 1.0, so equality is meant. At exactly one second there
    // is no throw yet; the limit has to be exceeded, which makes frame 65 the first.
    ASSERT_EQ(1.0f, status->runningTime());
    EXPECT_EQ(0, gd::PlayStats::current().birdsThrown);
    EXPECT_EQ(3u, launcher->loadedBirds().size());
    ctx.step(1);
    EXPECT_EQ(1, gd::PlayStats::current().birdsThrown);
    GameObject* thrown = launcher->_mloadedAI.get();
    ASSERT_NE(nullptr, thrown);
    EXPECT_FALSE(launcher->isLoaded(thrown));
    EXPECT_EQ(2u, launcher->loadedBirds().size());
    EXPECT_EQ(launcher, ai(thrown)->_myGenerationManager.get());
    EXPECT_FALSE(body(thrown)->isKinematic());
    EXPECT_EQ(Vector3::zero(), body(thrown)->angularVelocity());
    // The pause before the next throw is measured from this stamp.
    EXPECT_EQ(engine::Time::time(), launcher->_mFlastThroughtTime);
}

TEST_F(LauncherTest, AThrowDrawsLaunchPointBirdEggAndPauseInThatOrder) {
    std::vector<GameObject*> points, eggs;
    for (int i = 0; i < 3; ++i) points.push_back(launchPoint({float(i) * 10 - 10, 3, 50}));
    for (int i = 0; i < 3; ++i) eggs.push_back(egg("Egg" + std::to_string(i), {float(i) * 2 - 2, 0, 0}));
    // With 2 s to the egg, the expected velocity is simply the vector to the egg divided by 2.
    fastBirds(4, 2);
    startGame();
    // A range wider than zero makes the drawn pause visible, so its place in the order of draws
    // can be checked.
    launcher->_minimumDelay = 1.0f;
    launcher->_maximumDelay = 4.0f;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("throw " + std::to_string(round + 1));
        // Copied before the throw, because ReleaseAI takes a bird out of the pool and index b
        // refers to the pool as it was.
        std::vector<engine::Ref<GameObject>> loaded = launcher->loadedBirds();
        // The test makes the four draws itself, in the expected order, then seeds again with the
        // same number so the launcher sees the same sequence. An extra, missing or swapped draw in
        // the launcher would change the results.
        engine::Random::seed(100 + round);
        int a = engine::Random::range(0, 3);
        // The upper bound is the current pool size and not the number of birds, so over the three
        // rounds it goes 4, 3, 2.
        int b = engine::Random::range(0, static_cast<int>(loaded.size()));
        int t = engine::Random::range(0, 3);
        float pause = engine::Random::range(1.0f, 4.0f);
        engine::Random::seed(100 + round);
        launcher->ReleaseAI();

        GameObject* thrown = loaded[static_cast<std::size_t>(b)].get();
        EXPECT_EQ(thrown, launcher->_mloadedAI.get());
        expectNear(points[static_cast<std::size_t>(a)]->transform().position(), thrown->transform().position(), 1e-5f,
                   "at launch point a");
        Vector3 toEgg = eggs[static_cast<std::size_t>(t)]->transform().position() - thrown->transform().position();
        expectNear(toEgg / 2.0f, body(thrown)->velocity(), 1e-4f, "straight at egg t in 2 s");
        EXPECT_EQ(pause, launcher->_delay);
        EXPECT_EQ(loaded.size() - 1, launcher->loadedBirds().size());
    }
}

TEST_F(LauncherTest, WithOneEggLeftEveryThrowAimsAtIt) {
    for (int i = 0; i < 5; ++i) launchPoint({float(i) * 8 - 16, float(i % 3) + 2, 60});
    GameObject* left = egg("EggWhite", {0, 1, 0});
    GameObject* gone1 = egg("EggRed", {-3, 1, 0});
    GameObject* gone2 = egg("EggPink", {3, 1, 0});
    // Odd numbers are fast and even ones normal, so both kinds of throw are checked against the
    // one egg that remains.
    for (int i = 0; i < 12; ++i) bird("Bird" + std::to_string(i), {float(i), -30, -40}, i % 2 ? gd::FAST : gd::NORMAL);
    launcher->_straightTime = 1000;
    launcher->_angle = 40;
    startGame(false);
    for (GameObject* g : {gone1, gone2}) {
        // Takes the egg off the target list and disables its collider; switching the object off is
        // left to the caller.
        launcher->RemoveTarget(g);
        g->setActive(false);
    }
    ASSERT_EQ(1u, launcher->_targetList.size());
    EXPECT_FALSE(gone1->getComponent<engine::Collider>()->enabled());

    ctx.step(64);
    Vector3 target = left->transform().position();
    int checked = 0;
    for (int i = 0; i < 12; ++i) {
        // The pause is 0, so one frame gives one throw and _mloadedAI names a new bird on every
        // pass.
        ctx.step(1);
        GameObject* b = launcher->_mloadedAI.get();
        ASSERT_NE(nullptr, b);
        Vector3 v = body(b)->velocity();
        Vector3 to = target - b->transform().position();
        if (ai(b)->_typeOfAI == gd::FAST) {
            // A cross product near zero means the two directions are parallel, which would also
            // hold for a bird flying away. The dot product below rules that out.
            EXPECT_LT(Vector3::cross(v.normalized(), to.normalized()).magnitude(), 1e-3f) << b->name();
            EXPECT_GT(Vector3::dot(v, to), 0.0f) << b->name();
        } else {
            // A ballistic throw: aimed at the egg across the ground, tilted up by the angle.
            Vector3 flat{v.x, 0, v.z}, flatTo{to.x, 0, to.z};
            EXPECT_LT(Vector3::cross(flat.normalized(), flatTo.normalized()).magnitude(), 1e-3f) << b->name();
            // For a unit vector the y part is the sine of its elevation, about 0.643 at 40
            // degrees.
            EXPECT_NEAR(std::sin(40 * kDeg), v.normalized().y, 1e-3f) << b->name();
        }
        ++checked;
    }
    EXPECT_EQ(12, checked);
    EXPECT_EQ(12, gd::PlayStats::current().birdsThrown);
}

struct AllInFlightCase {
    const char* name;
    float pause;
    float returnAfter; // seconds after the last throw
};

class AllInFlightTest : public LauncherTest, public ::testing::WithParamInterface<AllInFlightCase> {};

// Covers both orders of two events. With a 0.5 s pause and a return after 2 s, the empty pool is
// what holds back the throw, and it follows on the next frame. With a 4 s pause and a return after
// 1 s, the bird is there but the pause must still run out.
TEST_P(AllInFlightTest, NoThrowUntilABirdReturnsThenOnceThePauseHasPassed) {
    const auto& c = GetParam();
    schedule->_aiGenerationLevels = {{"fixed", c.pause, c.pause, 1000.0f}};
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 2, 40});
    fastBirds(2);
    startGame(false);
    // The first throw comes after one second and the second needs the pause as well, so the loop
    // runs until both birds are out, with 20 s as a limit.
    for (int i = 0; i < 64 * 20 && gd::PlayStats::current().birdsThrown < 2; ++i) ctx.step(1);
    ASSERT_EQ(2, gd::PlayStats::current().birdsThrown);
    ASSERT_TRUE(launcher->loadedBirds().empty());
    float last = launcher->_mFlastThroughtTime;
    runUntil(last + c.returnAfter);
    EXPECT_EQ(2, gd::PlayStats::current().birdsThrown);

    ai(launcher->_mloadedAI.get())->AddInList();
    ASSERT_EQ(1u, launcher->loadedBirds().size());
    ctx.step(1);
    bool pausePassed = engine::Time::time() - last >= c.pause;
    EXPECT_EQ(pausePassed ? 3 : 2, gd::PlayStats::current().birdsThrown);
    if (!pausePassed) {
        // Aims between two frames so that rounding cannot shift the stop: it ends on the last
        // frame before the pause is over, and the next step reaches it.
        runUntil(last + c.pause - 1.5f * kDt);
        EXPECT_EQ(2, gd::PlayStats::current().birdsThrown);
        ctx.step(1);
        EXPECT_EQ(3, gd::PlayStats::current().birdsThrown) << "as soon as the pause has passed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AllInFlightTest,
                         ::testing::Values(AllInFlightCase{"pausePassed_throwAtOnce", 0.5f, 2.0f},
                                           AllInFlightCase{"pauseStillRunning_waits", 4.0f, 1.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherTest, NoThrowWhilePausedAndAtOnceAfterALongPause) {
    schedule->_aiGenerationLevels = {{"fixed", 3.0f, 3.0f, 1000.0f}};
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 2, 40});
    fastBirds(3);
    startGame(false);
    ctx.step(65);
    ASSERT_EQ(1, gd::PlayStats::current().birdsThrown);
    status->OnGamePause();
    // Five paused seconds exceed the 3 s pause between throws, so the next throw is overdue by the
    // time play resumes.
    ctx.step(64 * 5);
    EXPECT_EQ(1, gd::PlayStats::current().birdsThrown);
    status->OnGameResume();
    ctx.step(1);
    EXPECT_EQ(2, gd::PlayStats::current().birdsThrown) << "the game clock ran on through the pause";
}

// Birds and a launch point are ready and three seconds go by, so the missing eggs are what stops
// the launcher.
TEST_F(LauncherTest, NoThrowWithoutEggs) {
    launchPoint({0, 2, 40});
    fastBirds(2);
    startGame(false);
    ctx.step(64 * 3);
    EXPECT_EQ(0, gd::PlayStats::current().birdsThrown);
}

// The speed is distance divided by flight time. From (0, 12, 16) the distance is 20, so 2 s gives
// speed 10 and velocity (0, -6, -8), and 4 s gives half of that. With no distance to cover, the
// velocity must be zero and not the result of dividing by a zero length.
struct FastCase {
    const char* name;
    Vector3 from;
    float straightTime;
    float speed;
    Vector3 velocity;
};

TEST_F(LauncherTest, AFastBirdFliesStraightAtItsEggWithoutGravity) {
    const FastCase cases[] = {
        {"L = 20 along z, 2 s", {0, 0, 20}, 2, 10, {0, 0, -10}},
        {"L = 20 from above, 2 s", {0, 12, 16}, 2, 10, {0, -6, -8}},
        {"L = 20, 4 s", {0, 12, 16}, 4, 5, {0, -3, -4}},
        {"launch point on the egg", {0, 0, 0}, 2, 0, {0, 0, 0}},
    };
    GameObject* point = launchPoint({});
    GameObject* target = egg("EggRed", {0, 0, 0});
    GameObject* b = bird("Fast", {0, -30, -40}, gd::FAST);
    startGame();
    target->setActive(false); // aimed at, touched by nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ReleaseAI takes its bird from the pool, and this test has just one, so it must come back
        // before every throw.
        ai(b)->AddInList();
        point->transform().setPosition(c.from);
        launcher->_straightTime = c.straightTime;
        launcher->ReleaseAI();
        EXPECT_NEAR(c.speed, launcher->_throwSpeed, 1e-5f);
        EXPECT_FALSE(body(b)->useGravity());
        expectNear(c.velocity, body(b)->velocity(), 1e-5f);
        ctx.step(32);
        // 32 frames are 0.5 s. Gravity would pull the bird down by g/8 in that time, far more than
        // the 0.01 allowed.
        expectNear(c.from + c.velocity * 0.5f, b->transform().position(), 0.01f, "a straight line after 0.5 s");
    }
}

TEST_F(LauncherTest, AFastFlightTimeThatIsNotPositiveFallsBackToTwoSecondsWithAWarning) {
    // NaN compares false with everything, so a check for values of zero or less would let it
    // through. The field has to be tested for being positive.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        // Emptied so that the row's own bird, point and egg are the sole choice for the random
        // draws; Init then builds the pool and target list from the new entries.
        launcher->_ai.clear();
        launcher->_generationPoints.clear();
        launcher->_aiTargets.clear();
        launchPoint({0, 0, 20});
        egg("EggRed", {0, 0, 0});
        GameObject* b = bird("Fast", {0, -30, -40}, gd::FAST);
        launcher->Init();
        launcher->_straightTime = bad;
        engine::LogCapture log;
        launcher->ReleaseAI();
        EXPECT_TRUE(log.containsPart("_straightTime must be a positive number")) << "names the field";
        // The fallback is stored in the field, not just used for this one throw.
        EXPECT_EQ(2.0f, launcher->_straightTime);
        expectNear({0, 0, -10}, body(b)->velocity(), 1e-5f);
    }
}

struct ArcCase {
    const char* name;
    Vector3 from, target;
    float angle;
};

TEST_F(LauncherTest, TheBallisticSpeedCarriesTheBirdThroughItsTarget) {
    const ArcCase cases[] = {
        {"level, 15 degrees", {0, 0, 20}, {0, 0, 0}, 15},
        {"level, 30 degrees", {0, 0, 20}, {0, 0, 0}, 30},
        {"level, 45 degrees, sideways", {30, 2, 40}, {0, 2, 0}, 45},
        {"level, 60 degrees", {0, 0, 20}, {0, 0, 0}, 60},
        {"target below", {-9, 5, 70}, {-1.5f, 1.1f, 0}, 30},
        {"target far below, low angle", {0, 20, 50}, {0, 0, 0}, 5},
        {"target above", {0, 0, 40}, {3, 4, 0}, 30},
    };
    const float g = std::fabs(engine::Physics::gravity().y);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh point for every row, because InitialVelocity turns the transform it is given as
        // well as returning a speed.
        GameObject* p = e.createGameObject("Point");
        p->transform().setPosition(c.from);
        float v = gd::ProjectileVelocity::InitialVelocity(c.target, p->transform(), c.angle);
        Vector3 f = p->transform().forward();
        EXPECT_NEAR(std::sin(c.angle * kDeg), f.y, 1e-5f) << "tilted up by the angle";
        Vector3 d = c.target - c.from;
        Vector3 flat{d.x, 0, d.z};
        float D = flat.magnitude();
        expectNear(flat / D, Vector3{f.x, 0, f.z}.normalized(), 1e-5f, "faces the target across the ground");
        // Height of the throw when it has covered the horizontal distance to the target.
        float horizontalSpeed = v * std::cos(c.angle * kDeg);
        // The check flies the throw on paper: the time to cover the ground distance D at the
        // horizontal speed, then the height reached at that time, which must equal the height
        // difference to the target. D must not be 0, and no row is straight above or below.
        float t = D / horizontalSpeed;
        float dy = v * std::sin(c.angle * kDeg) * t - 0.5f * g * t * t;
        // The tolerance grows with the distance, one thousandth of a unit per unit, as small
        // errors in speed add up over a longer flight.
        EXPECT_NEAR(d.y, dy, 1e-3f * std::max(1.0f, D));
        if (c.target.y == c.from.y) {
            float L = d.magnitude();
            // On level ground sin(2 * angle) is the same for 30 and 60 degrees, so those two rows
            // need the same speed.
            EXPECT_NEAR(std::sqrt(L * g / std::sin(2 * c.angle * kDeg)), v, 1e-4f * v) << "the level range formula";
        }
    }
}

TEST_F(LauncherTest, NoArcAtTheTargetsOwnElevationGivesSpeedZeroAndAWarning) {
    engine::LogCapture log;
    GameObject* p = e.createGameObject("Point");
    // The point is at the origin, level with the target, and the angle is 0. Any gravity drops the
    // bird below that line, so no finite speed can hit and the result is 0.
    float v = gd::ProjectileVelocity::InitialVelocity({0, 0, 20}, p->transform(), 0.0f);
    EXPECT_EQ(0.0f, v);
    EXPECT_TRUE(log.containsPart("no arc"));
    EXPECT_EQ(engine::LogLevel::Warning, log.lines().back().level);
}

// Nearly level with the target the arc needs tens of thousands of units/s: capped and logged.
TEST_F(LauncherTest, ThrowsNearlyLevelWithTheTargetAreCappedAndLogged) {
    struct Case {
        Vector3 target;
        float angle;
    };
    // Angles a hair away from the straight line to the target, on either side and also pointing
    // backward. In the last row the target is 1 up and 20 away, an elevation of atan(1/20), about
    // 2.8624 degrees, so the limit must follow the target's elevation and not just angle 0.
    const Case cases[] = {
        {{0, 0, 20}, 0.0001f}, {{0, 0, 20}, -0.0001f}, {{0, 0, 20}, 179.9999f}, {{0, 1, 20}, 2.8624f}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        GameObject* p = e.createGameObject("Point");
        float v = gd::ProjectileVelocity::InitialVelocity(c.target, p->transform(), c.angle);
        EXPECT_EQ(gd::ProjectileVelocity::kMaxSpeed, v) << c.angle;
        EXPECT_TRUE(log.containsPart("capped to")) << c.angle;
    }
}

TEST_F(LauncherTest, ANormalBirdThrownByTheLauncherReachesItsEgg) {
    GameObject* target = egg("EggGreen", {1.5f, 1.1f, 0});
    launchPoint({9, 5, 70});
    GameObject* b = bird("Bird", {0, -30, -40});
    launcher->_angle = 30;
    // Init aims the launch points at this object, so it has to be set before the game starts.
    launcher->_aiTarget = target;
    startGame(false);
    ctx.step(65);
    ASSERT_EQ(1, gd::PlayStats::current().birdsThrown);
    EXPECT_TRUE(body(b)->useGravity());
    // Keeps the launcher from throwing the bird again should it come back to the pool while the
    // loop is still running.
    launcher->_delay = 1e9f;
    for (int i = 0; i < 64 * 10 && target->activeSelf(); ++i) ctx.step(1);
    EXPECT_FALSE(target->activeSelf()) << "cracked";
    EXPECT_EQ(1, ctx.count("CrackedEggGreen(Clone)"));
}

TEST_F(LauncherTest, TheLauncherTakesEachBirdBackOnceAtTheEndOfItsPool) {
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 2, 40});
    fastBirds(3);
    startGame(false);
    ctx.step(65);
    ASSERT_EQ(1, gd::PlayStats::current().birdsThrown);
    GameObject* thrown = launcher->_mloadedAI.get();
    ASSERT_EQ(2u, launcher->loadedBirds().size());
    launcher->_delay = 1e9f; // no second throw

    // It leaves the field: the bird tells its launcher, which parks it last in the pool.
    thrown->transform().setPosition({0, -80, 0});
    // One frame is enough: y -80 is below the field, so the bird hands itself back on its next
    // update.
    ctx.step(1);
    ASSERT_EQ(3u, launcher->loadedBirds().size());
    EXPECT_EQ(thrown, launcher->loadedBirds().back().get());
    EXPECT_TRUE(body(thrown)->isKinematic());
    launcher->TakeBack(thrown); // told twice: still once in the pool
    ai(thrown)->AddInList();
    // A null bird must be ignored and not take up a place in the pool.
    launcher->TakeBack(nullptr);
    EXPECT_EQ(3u, launcher->loadedBirds().size());

    // A throw by hand takes a bird out for this launcher; it comes back the same way.
    GameObject* first = launcher->loadedBirds().front().get();
    launcher->launchByHand(first);
    EXPECT_FALSE(launcher->isLoaded(first));
    // The bird returns through this reference, so a throw by hand must set it too or AddInList
    // would not reach this launcher.
    EXPECT_EQ(launcher, ai(first)->_myGenerationManager.get());
    ai(first)->AddInList();
    // The bird was first in the pool and comes back last.
    EXPECT_EQ(first, launcher->loadedBirds().back().get());
    EXPECT_EQ(3u, launcher->loadedBirds().size());
}

TEST_F(LauncherTest, InitBringsBackEggsParksBirdsAndAimsTheLaunchPoints) {
    GameObject* eggA = egg("EggRed", {-1, 1, 0});
    GameObject* eggB = egg("EggBlue", {1, 1, 0});
    GameObject* centre = e.createGameObject("EggsCentre");
    centre->transform().setPosition({0, 1, 0});
    launcher->_aiTarget = centre;
    launcher->_angle = 30;
    GameObject* p1 = launchPoint({10, 1, 50});
    GameObject* p2 = launchPoint({-20, 1, 60});
    GameObject* b1 = bird("B1", {0, -30, -40});
    GameObject* b2 = bird("B2", {3, -30, -40});
    ctx.step(1);
    // Three separate disturbances for Init to undo: an egg switched off, an egg with its collider
    // disabled, and a bird switched off.
    eggA->setActive(false);
    eggB->getComponent<engine::Collider>()->setEnabled(false);
    b2->setActive(false);
    launcher->Init();

    ASSERT_EQ(2u, launcher->_targetList.size());
    EXPECT_EQ(eggA, launcher->_targetList[0].get());
    EXPECT_EQ(eggB, launcher->_targetList[1].get());
    EXPECT_TRUE(eggA->activeSelf());
    EXPECT_TRUE(eggB->getComponent<engine::Collider>()->enabled());
    ASSERT_EQ(2u, launcher->loadedBirds().size());
    for (GameObject* b : {b1, b2}) {
        EXPECT_TRUE(b->activeSelf());
        EXPECT_TRUE(body(b)->isKinematic());
        // Init parks birds at a fixed place, wherever they stood when they were created.
        EXPECT_EQ((Vector3{0, 0, -100}), b->transform().position());
    }
    for (GameObject* p : {p1, p2}) {
        Vector3 f = p->transform().forward();
        Vector3 to = centre->transform().position() - p->transform().position();
        // The sine of 30 degrees is 0.5. The tilt is checked apart from the heading, which the
        // last check compares across the ground with y left out.
        EXPECT_NEAR(0.5f, f.y, 1e-5f) << "tilted up by 30 degrees";
        expectNear(Vector3{to.x, 0, to.z}.normalized(), Vector3{f.x, 0, f.z}.normalized(), 1e-5f);
    }
}

} // namespace
} // namespace gdtest
