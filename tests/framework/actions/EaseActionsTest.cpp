// Easing actions: the curve values at given t, completion timing, the inner action's own start
// hook turning its stepping back on, pausing, and the exponential ease's log line.
#include "ActionBuilders.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "framework/actions/EaseActions.h"
#include "framework/actions/TransformActions.h"
#include "tests/support/TestContext.h"

using namespace actiontest;
using gd::ActionState;
using gd::EaseType;

namespace {

// Picks the ease class in makeEase, so that one table can drive all four.
enum class Kind { None, Cubic, Exponential, Elastic };

// The expected value is what the ease pushes to the inner action after a single frame. The
// duration matters beyond scaling t, since the cubic ease derives its exponent from it.
struct CurveCase {
    Kind kind;
    EaseType type;
    float duration;  // of the inner action
    float frameTime; // one frame of this time gives t = frameTime / duration
    float expected;
    const char* what;
};

// Builds the ease of `kind` around `inner` on `host`.
gd::CAction* makeEase(engine::GameObject* host, Kind kind, gd::CAction* inner, EaseType type) {
    switch (kind) {
    case Kind::None: {
        // The linear ease has no variants, so type is ignored here.
        auto* e = host->addComponent<gd::CEaseNone>();
        e->actionWithAction(inner);
        return e;
    }
    case Kind::Cubic: {
        auto* e = host->addComponent<gd::CEaseCubic>();
        e->actionWithAction(inner, type);
        return e;
    }
    case Kind::Exponential: {
        auto* e = host->addComponent<gd::CEaseExponential>();
        e->actionWithAction(inner, type);
        return e;
    }
    case Kind::Elastic: {
        auto* e = host->addComponent<gd::CEaseElastic>();
        e->actionWithAction(inner, type);
        return e;
    }
    }
    // Each enumerator returns above; this line only covers values outside the enum.
    return nullptr;
}

class EaseCurveTest : public ::testing::TestWithParam<CurveCase> {};

// The cubic exponent is 1 / duration: at 0.5 s it is 2, so t 0.75 in-out gives 1 - 0.5 × 0.5² =
// 0.875, and at 1 s it is 1, which makes the curve linear. Exponential in is 2^(10(t-1)) - 0.001;
// at t 0 that would be about -0.00002, outside the tolerance, so 0 needs a case of its own.
// Elastic out at t 0.1 with period 0.3 is 1 + 2^-1 × sin 30° = 1.25, and elastic in at 0.9 mirrors
// it to -0.25.
const CurveCase kCurves[] = {
    {Kind::None, EaseType::EaseIn, 1.0f, 0.3f, 0.3f, "linear"},
    {Kind::Cubic, EaseType::EaseIn, 0.5f, 0.25f, 0.25f, "cubic in, exponent 2 at t 0.5"},
    {Kind::Cubic, EaseType::EaseOut, 0.5f, 0.25f, 0.70710677f, "cubic out: sqrt(0.5)"},
    {Kind::Cubic, EaseType::EaseInOut, 0.5f, 0.125f, 0.125f, "cubic in-out at t 0.25"},
    {Kind::Cubic, EaseType::EaseInOut, 0.5f, 0.375f, 0.875f, "cubic in-out at t 0.75"},
    {Kind::Cubic, EaseType::EaseIn, 1.0f, 0.3f, 0.3f, "cubic in, 1 s: linear"},
    {Kind::Cubic, EaseType::EaseOut, 1.0f, 0.3f, 0.3f, "cubic out, 1 s: linear"},
    {Kind::Cubic, EaseType::EaseInOut, 1.0f, 0.3f, 0.3f, "cubic in-out, 1 s: linear"},
    {Kind::Cubic, EaseType::EaseInOut, 1.0f, 0.7f, 0.7f, "cubic in-out, 1 s, second half: linear"},
    {Kind::Exponential, EaseType::EaseOut, 1.0f, 0.5f, 31.0f / 32, "exponential out at t 0.5"},
    {Kind::Exponential, EaseType::EaseIn, 1.0f, 0.5f, 1.0f / 32 - 0.001f, "exponential in at t 0.5"},
    {Kind::Exponential, EaseType::EaseInOut, 1.0f, 0.25f, 1.0f / 64, "exponential in-out at t 0.25"},
    {Kind::Exponential, EaseType::EaseInOut, 1.0f, 0.75f, 1.0f - 1.0f / 64, "exponential in-out at t 0.75"},
    {Kind::Exponential, EaseType::EaseIn, 1.0f, 0.0f, 0.0f, "exponential in at t 0"},
    {Kind::Elastic, EaseType::EaseOut, 1.0f, 0.1f, 1.25f, "elastic out overshoots to 1.25 at t 0.1"},
    {Kind::Elastic, EaseType::EaseOut, 1.0f, 0.5f, 1.0f + 1.0f / 64, "elastic out at t 0.5"},
    {Kind::Elastic, EaseType::EaseIn, 1.0f, 0.9f, -0.25f, "elastic in undershoots to -0.25 at t 0.9"},
    {Kind::Elastic, EaseType::EaseInOut, 1.0f, 0.5f, 0.5f, "elastic in-out at t 0.5"},
    {Kind::Elastic, EaseType::EaseIn, 1.0f, 0.0f, 0.0f, "elastic in at t exactly 0"},
    {Kind::Elastic, EaseType::EaseOut, 1.0f, 0.0f, 0.0f, "elastic out at t exactly 0"},
    {Kind::Elastic, EaseType::EaseInOut, 1.0f, 0.0f, 0.0f, "elastic in-out at t exactly 0"},
};

} // namespace

TEST_P(EaseCurveTest, PushesTheCurveValueAfterOneFrame) {
    const CurveCase& c = GetParam();
    gdtest::TestContext ctx({.registerTypes = gd::registerActionTypes});
    engine::Engine& eng = ctx.engine();
    // The table has single frames of up to 0.9 s. A lower cap would shorten them and with them the
    // t being tested.
    engine::Time::setMaximumDeltaTime(1.0f);
    auto* host = eng.createGameObject("Anim");
    auto* probe = host->addComponent<ProbeAction>();
    // The duration has to be set before the ease is built, because the ease copies it at set-up.
    probe->_duration = c.duration;
    gd::CAction* ease = makeEase(host, c.kind, probe, c.type);
    ease->runAction();
    eng.step(c.frameTime);
    // Exactly one push is expected, as no row reaches t 1, where the end value would be pushed in
    // addition. The assert also guards the access to the first element.
    ASSERT_EQ(probe->pushed.size(), 1u) << c.what;
    EXPECT_NEAR(probe->pushed[0], c.expected, 1e-6f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Curves, EaseCurveTest, ::testing::ValuesIn(kCurves));

// For t exactly 1 the elastic curves give 1; the exponential out gives 1 too. That is the
// completing frame, so the value is pushed and then 1 again.
TEST_F(ActionTest, AtTOneTheEndValuePushedTwiceInTheCompletingFrame) {
    engine::Time::setMaximumDeltaTime(1.0f);
    struct Case {
        Kind kind;
        EaseType type;
    };
    // Exponential in is not in this list because its curve gives 1 - 0.001 = 0.999 at t 1, so its
    // two pushes would differ.
    for (Case c : {Case{Kind::Elastic, EaseType::EaseIn}, Case{Kind::Elastic, EaseType::EaseOut},
                   Case{Kind::Elastic, EaseType::EaseInOut}, Case{Kind::Exponential, EaseType::EaseOut}}) {
        auto* probe = add<ProbeAction>();
        probe->_duration = 1.0f;
        gd::CAction* ease = makeEase(host, c.kind, probe, c.type);
        ease->runAction();
        // A single frame of the whole duration brings t to exactly 1. The curve value is pushed
        // first, then the completion pushes the fixed end value.
        eng.step(1.0f);
        EXPECT_EQ(probe->pushed, (std::vector<float>{1.0f, 1.0f}));
    }
}

TEST_F(ActionTest, EaseCompletesWhenItsTimeReachesTheInnerDurationAndLeavesTheEndValue) {
    for (EaseType type : {EaseType::EaseIn, EaseType::EaseOut, EaseType::EaseInOut}) {
        for (Kind kind : {Kind::None, Kind::Cubic, Kind::Exponential, Kind::Elastic}) {
            events.clear();
            auto* probe = add<ProbeAction>();
            probe->_duration = 1.0f;
            gd::CAction* ease = makeEase(host, kind, probe, type);
            ease->internalAnimationCallBack = noting("ease");
            ease->runAction();
            // All twelve combinations run in one engine, so the hook's frame is checked relative
            // to the count at the start.
            const int start = engine::Time::frameCount();
            ctx.step(3, 0.25f);
            EXPECT_TRUE(events.empty());
            ctx.step(1, 0.25f);
            EXPECT_EQ(events, std::vector<std::string>{"ease@" + std::to_string(start + 4)});
            ASSERT_FALSE(probe->pushed.empty());
            // The last push is exactly 1 for each curve, including those that stop slightly short
            // of it, so the inner action does end on its destination.
            EXPECT_EQ(probe->pushed.back(), 1.0f);
            // The ease starts its inner action once and then drives it through pushes alone; a
            // second start could reset what has been pushed.
            EXPECT_EQ(probe->runs, 1);
            ctx.step(2, 0.25f);
            EXPECT_EQ(events.size(), 1u);
        }
    }
}

// A hook set on the inner action before set-up is lost, so a caller who wants to know about the
// end has to put its hook on the ease.
TEST_F(ActionTest, SetUpTakesOverTheInnerHookStopsItsSteppingAndCopiesItsDuration) {
    auto* target = eng.createGameObject("Target");
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 0.5f);
    move->internalAnimationCallBack = noting("old hook");
    auto* ease = add<gd::CEaseCubic>();
    ease->actionWithAction(move, EaseType::EaseOut);
    EXPECT_FALSE(move->_SelfUpdate);
    EXPECT_FLOAT_EQ(ease->_duration, 0.5f);
    // The rate is 1 / 0.5 = 2 and the reverse rate is its inverse, the exponents used for easing
    // in and out.
    EXPECT_FLOAT_EQ(ease->mfRate, 2.0f);
    EXPECT_FLOAT_EQ(ease->mfReverseRate, 0.5f);
    EXPECT_EQ(ease->meEasetype, EaseType::EaseOut);
    move->_duration = 4.0f; // too late to reach the ease
    ease->runAction();
    // Eight frames of 0.125 s make 1 s, twice the copied duration but far short of 4 s. The ease
    // can be complete here only if it kept its own copy.
    ctx.step(8, 0.125f);
    EXPECT_EQ(ease->meState, ActionState::ActionComplete);
    EXPECT_TRUE(events.empty()); // the inner action's end went to the ease's empty handler
    EXPECT_FLOAT_EQ(target->transform().position().x, 100.0f);
}

// Set-up overwrites any period set earlier, so a different one has to be assigned after
// actionWithAction.
TEST_F(ActionTest, ElasticPeriodIsSetToPointThreeAtSetUp) {
    auto* probe = add<ProbeAction>();
    auto* ease = add<gd::CEaseElastic>();
    ease->_Period = 0.9f;
    ease->actionWithAction(probe, EaseType::EaseOut);
    EXPECT_FLOAT_EQ(ease->_Period, 0.3f);
}

// One ease was given a null inner action and the other was not set up at all. Both stay at
// ActionNotRunning and call no hook, so a sequence waiting for either would not advance.
TEST_F(ActionTest, EaseWithoutInnerActionNeverStarts) {
    auto* none = add<gd::CEaseNone>();
    none->actionWithAction(nullptr);
    auto* cubic = add<gd::CEaseCubic>();
    for (gd::CAction* e : std::vector<gd::CAction*>{none, cubic}) {
        e->internalAnimationCallBack = noting("ease");
        e->runAction();
    }
    ctx.step(10, 0.25f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(none->meState, ActionState::ActionNotRunning);
    EXPECT_EQ(cubic->meState, ActionState::ActionNotRunning);
}

// With a type that matches no branch, no new curve value is computed and the last one, initially
// 0, is pushed in all four frames. Completion depends on time alone, so the ease still ends and
// pushes 1.
TEST_F(ActionTest, UnknownEaseTypePushesThePreviousValueAgain) {
    auto* probe = add<ProbeAction>();
    probe->_duration = 1.0f;
    auto* ease = add<gd::CEaseCubic>();
    ease->actionWithAction(probe, static_cast<EaseType>(7));
    ease->runAction();
    ctx.step(4, 0.25f);
    EXPECT_EQ(probe->pushed, (std::vector<float>{0, 0, 0, 0, 1}));
    EXPECT_EQ(ease->meState, ActionState::ActionComplete);
}

// The probe does not step itself, so without pushes it stands still although it is not paused.
// After resuming, the ease goes on from 0.25 with 0.5, not with a value that includes the three
// paused frames.
TEST_F(ActionTest, PausingAnEaseStopsItsPushesButIsNotPassedToTheInnerAction) {
    auto* probe = add<ProbeAction>();
    probe->_duration = 1.0f;
    auto* ease = add<gd::CEaseNone>();
    ease->actionWithAction(probe);
    ease->runAction();
    ctx.step(1, 0.25f);
    ease->pauseAction();
    EXPECT_EQ(ease->meState, ActionState::ActionPause);
    ctx.step(3, 0.25f);
    EXPECT_EQ(probe->pushed.size(), 1u);
    ease->resumeAction();
    ctx.step(3, 0.25f);
    EXPECT_EQ(probe->pushed, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
}

TEST_F(ActionTest, OnlyTheExponentialEaseLogsActionCompleteOncePerCompletion) {
    engine::LogCapture cap;
    auto* probe = add<ProbeAction>();
    probe->_duration = 0.5f;
    auto* exponential = add<gd::CEaseExponential>();
    exponential->actionWithAction(probe, EaseType::EaseOut);
    auto* other = add<ProbeAction>();
    other->_duration = 0.5f;
    auto* cubic = add<gd::CEaseCubic>();
    cubic->actionWithAction(other, EaseType::EaseIn);
    auto* elastic = add<gd::CEaseElastic>();
    auto* third = add<ProbeAction>();
    third->_duration = 0.5f;
    elastic->actionWithAction(third, EaseType::EaseIn);
    // Each run takes two of the three frames, so all three eases are finished before the next
    // round starts them again. Two rounds give two log lines, and the total of two shows that the
    // cubic and elastic eases wrote none.
    for (int run = 0; run < 2; ++run) {
        exponential->runAction();
        cubic->runAction();
        elastic->runAction();
        ctx.step(3, 0.25f);
    }
    auto texts = cap.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ActionComplete"), 2);
    EXPECT_EQ(texts.size(), 2u);
}

// A move created in the same frame as its ease gets its start hook after the ease's set-up:
// _SelfUpdate is true again, so the move also steps itself. Per frame the value written last
// shows; here the ease (created after the move) writes last. The move's own accumulator starts
// each frame from what the ease wrote, reaches 1 one frame after the ease ends, and ends at
// the destination.
TEST_F(ActionTest, InnerActionCreatedInTheSameFrameSelfUpdatesBesideItsEase) {
    auto* target = eng.createGameObject("Target");
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 0.5f);
    auto* ease = add<gd::CEaseCubic>();
    ease->actionWithAction(move, EaseType::EaseIn); // exponent 2
    ease->internalAnimationCallBack = noting("ease");
    ease->runAction();
    // At this point set-up has turned self-stepping off and no frame has run yet, so the change
    // seen after the first step must come from the move's start hook.
    ASSERT_FALSE(move->_SelfUpdate);

    eng.step(0.125f);
    EXPECT_TRUE(move->_SelfUpdate);
    EXPECT_FLOAT_EQ(target->transform().position().x, 6.25f); // ease: (0.25)^2
    eng.step(0.125f);
    // Frame 1 left 0.0625 in the move. Its own step added 0.25 to make 0.3125, then the ease
    // replaced that by 0.25.
    EXPECT_FLOAT_EQ(move->mfMagnitudeDisplacement, 0.25f); // ease wrote 0.5^2 after the move's 0.3125
    eng.step(0.125f);
    EXPECT_FLOAT_EQ(target->transform().position().x, 56.25f);
    eng.step(0.125f);
    EXPECT_EQ(events, std::vector<std::string>{"ease@4"});
    EXPECT_EQ(move->meState, ActionState::ActionRun); // its own sum was 0.5625 + 0.25 < 1
    EXPECT_FLOAT_EQ(target->transform().position().x, 100.0f);
    // The ease is done and no longer writes. The move adds 0.25 to the 1 it was left with, passes
    // the end and completes by itself.
    eng.step(0.125f);
    EXPECT_EQ(move->meState, ActionState::ActionComplete);
    EXPECT_FLOAT_EQ(target->transform().position().x, 100.0f);
    EXPECT_EQ(events.size(), 1u); // the move's end goes to the ease's empty handler
}

// The other order: the move steps after the ease, so its own step is what shows.
TEST_F(ActionTest, SelfUpdatingInnerActionSteppingLastShowsItsOwnValue) {
    auto* target = eng.createGameObject("Target");
    // The ease is created before the move and therefore steps first in each frame. Swapping these
    // two lines would give the values of the test above.
    auto* ease = add<gd::CEaseCubic>();
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 0.5f);
    ease->actionWithAction(move, EaseType::EaseIn);
    ease->runAction();
    // In each frame the ease writes t² and the move then adds its own 0.125 / 0.5 = 0.25: 0.0625 +
    // 0.25 = 0.3125, 0.25 + 0.25 = 0.5 and 0.5625 + 0.25 = 0.8125, times the distance of 100.
    const float expectedX[] = {31.25f, 50.0f, 81.25f};
    for (float x : expectedX) {
        eng.step(0.125f);
        EXPECT_FLOAT_EQ(target->transform().position().x, x);
    }
    eng.step(0.125f);
    // The ease ends on completion 1; the move's own sum passes 1 in the same frame.
    EXPECT_EQ(ease->meState, ActionState::ActionComplete);
    EXPECT_EQ(move->meState, ActionState::ActionComplete);
    EXPECT_FLOAT_EQ(target->transform().position().x, 100.0f);
}

// The pause reaches the ease only. The move has been stepping itself since its start hook ran, so
// it carries on alone; to halt the motion the move has to be paused as well.
TEST_F(ActionTest, PausingTheEaseDoesNotStopASelfUpdatingInnerAction) {
    auto* target = eng.createGameObject("Target");
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 1.0f);
    auto* ease = add<gd::CEaseNone>();
    ease->actionWithAction(move);
    ease->runAction();
    // This frame is needed for the start hook to turn self-stepping on. Without it the pause would
    // come while the move still depended on the ease.
    eng.step(0.25f);
    ease->pauseAction();
    const float before = target->transform().position().x;
    // The move goes from 25 to 50 here by its own step of 0.25, with no push from the ease.
    eng.step(0.25f);
    EXPECT_GT(target->transform().position().x, before);
}
