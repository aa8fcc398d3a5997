// The super-flick input: the swipe distance scaled to the screen, many birds in one swipe, the
// distance measured from each bird's first touch, the birds that are skipped, and a release
// during a pause.
#include "PowerUpBuilders.h"
#include "tests/support/Fields.h"

using namespace putest;

namespace {

class SuperInputTest : public PowerUpTest {
protected:
    SuperInputTest() {
        input = eng.createGameObject("SuperFlickInput")->addComponent<gd::FlickOnPowerUp>();
        input->_scoreManager = engine::Ref<gd::ScoreManager>(score);
    }
    gd::FlickOnPowerUp* input = nullptr;
};

struct WidthCase {
    int width;
    float expected;
};

class SwipeDistanceTest : public SuperInputTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(SwipeDistanceTest, IsScaledByScreenWidthOver480WhenTheInputFirstRuns) {
    engine::Screen::setSize(GetParam().width, 720);
    ctx.step();
    EXPECT_FLOAT_EQ(input->swipeDistance, GetParam().expected);
    ctx.step(3);
    EXPECT_FLOAT_EQ(input->swipeDistance, GetParam().expected); // once only
}

INSTANTIATE_TEST_SUITE_P(Widths, SwipeDistanceTest,
                         ::testing::Values(WidthCase{1920, 40.0f}, WidthCase{480, 10.0f},
                                           WidthCase{1280, 80.0f / 3.0f}));

TEST_F(SuperInputTest, OneSwipeAcrossThreeBirdsFlicksEachOfThem) {
    bird("Bird1", {-3, 0, 10});
    bird("Bird2", {0, 0, 10});
    bird("Bird3", {3, 0, 10});
    ctx.step();
    ctx.swipe(ctx.screenOf({-5, 0, 10}), ctx.screenOf({5, 0, 10}));
    for (gd::AIManager* b : birds) EXPECT_TRUE(b->_isFlicked) << b->gameObject().name();
    EXPECT_EQ(score->GetScore(), 3 * 150); // three close birds: 100 + 50 each
    EXPECT_EQ(input->_mCurrentState, gd::IDLE);
}

TEST_F(SuperInputTest, AQuickSwipeInsideOneFrameStillFlicksEveryBirdItCrosses) {
    bird("Bird1", {-3, 0, 10});
    bird("Bird2", {0, 0, 10});
    bird("Bird3", {3, 0, 10});
    ctx.step();
    // 40 ms from one side to the other, three mouse samples, all between two 15 fps frames.
    const float now = engine::Time::realtimeSinceStartup();
    engine::Input::injectSwipe(ctx.screenOf({-5, 0, 10}), ctx.screenOf({5, 0, 10}), now + 0.005f, 0.04f, 3);
    eng.step(1.0f / 15.0f);
    eng.step(1.0f / 15.0f);
    for (gd::AIManager* b : birds) EXPECT_TRUE(b->_isFlicked) << b->gameObject().name();
    EXPECT_EQ(score->GetScore(), 3 * 150);
    EXPECT_EQ(input->_mCurrentState, gd::IDLE);
}

TEST_F(SuperInputTest, DistanceCountsFromTheFirstTouchOfTheBirdNotFromThePress) {
    // A bird narrower than the swipe distance (40 px at this width): far away.
    gd::AIManager* b = bird("Bird1", {0, 0, 60});
    ctx.step();
    ASSERT_FLOAT_EQ(input->swipeDistance, 40.0f);
    const Vector2 entry = ctx.screenOf({-0.95f, 0, 60}), exit = ctx.screenOf({0.95f, 0, 60});
    ASSERT_LT(exit.x - entry.x, 30.0f);
    // Pressed 300 px back: the path crosses the bird and leaves it, less than 40 px from where
    // it first touched it.
    ctx.press(entry - Vector2{300, 0});
    ctx.moveTo(exit + Vector2{4, 0});
    EXPECT_TRUE(input->_mIsAITouch);
    EXPECT_FALSE(b->_isFlicked);
    ctx.moveTo(exit + Vector2{30, 0});
    EXPECT_TRUE(b->_isFlicked);
    EXPECT_EQ(score->GetScore(), 100);
}

TEST_F(SuperInputTest, AnAlreadyFlickedBirdIsSkippedAndTheSwipeGoesOn) {
    bird("Bird1", {-3, 0, 10});
    gd::AIManager* done = bird("Bird2", {0, 0, 10});
    gd::AIManager* last = bird("Bird3", {3, 0, 10});
    done->_isFlicked = true;
    ctx.step();
    ctx.swipe(ctx.screenOf({-5, 0, 10}), ctx.screenOf({5, 0, 10}));
    EXPECT_TRUE(last->_isFlicked);
    EXPECT_TRUE(done->body()->isKinematic()); // not flung again
    EXPECT_EQ(score->GetScore(), 2 * 150);
}

struct BirdCase {
    const char* label;
    float z;
    int counter;
    bool flung;
    int points;
    bool justCrackedAnEgg = false;
};

class BirdRuleTest : public SuperInputTest, public ::testing::WithParamInterface<BirdCase> {};

TEST_P(BirdRuleTest, FlingAndScore) {
    const BirdCase& c = GetParam();
    gd::AIManager* b = bird("Bird1", {0, 0, c.z});
    b->counter = c.counter;
    b->isCollided = c.justCrackedAnEgg;
    ctx.step();
    ctx.swipe(ctx.screenOf({-4, 0, c.z}), ctx.screenOf({4, 0, c.z}));
    EXPECT_EQ(b->_isFlicked, c.flung);
    EXPECT_EQ(score->GetScore(), c.points);
    EXPECT_EQ(b->counter, c.counter); // this input never counts
}

INSTANTIATE_TEST_SUITE_P(Birds, BirdRuleTest,
                         ::testing::Values(BirdCase{"close", 10, 0, true, 150}, BirdCase{"far", 40, 0, true, 100},
                                           BirdCase{"counterTwo", 10, 2, false, 0},
                                           BirdCase{"atTheEggs", 1.5f, 0, false, 0},
                                           BirdCase{"justCrackedAnEgg", 10, 0, false, 0, true}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(SuperInputTest, AReleaseDuringAPauseStillEndsTheSwipe) {
    gd::AIManager* b = bird("Bird1", {0, 0, 10});
    ctx.step();
    const Vector2 on = ctx.screenOf({0, 0, 10});
    ctx.press(on);
    ASSERT_EQ(input->_mCurrentState, gd::ACTIVE);
    ASSERT_TRUE(input->_mIsAITouch);
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::PAUSED;
    ctx.release(on);
    EXPECT_EQ(input->_mCurrentState, gd::IDLE);
    EXPECT_FALSE(input->_mIsAITouch);
    // Back in play, moving the pointer off the bird flicks nothing: the swipe is over.
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    ctx.moveTo(on + Vector2{200, 0});
    EXPECT_FALSE(b->_isFlicked);
}

TEST_F(SuperInputTest, NothingHappensWhileTheGameIsNotRunning) {
    gd::AIManager* b = bird("Bird1", {0, 0, 10});
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::GAMEOVER;
    ctx.step();
    ctx.swipe(ctx.screenOf({-2, 0, 10}), ctx.screenOf({2, 0, 10}));
    EXPECT_FALSE(b->_isFlicked);
    EXPECT_EQ(score->GetScore(), 0);
}

} // namespace
