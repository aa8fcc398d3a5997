// Delay and call-back actions, the run-state contract (pause, resume, restart) and the
// completion hook's timing.
#include "ActionBuilders.h"

#include "engine/core/Layout.h"
#include "framework/actions/CCallFunc.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/ColorActions.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/EaseActions.h"
#include "framework/actions/TransformActions.h"

using namespace actiontest;
using gd::ActionState;

// Runs actions on a real engine with fixed time steps and checks their state, progress and
// call-backs. The usual order is to configure an action, set its hook, call runAction and then
// step: delays, moves and fades finish during later frames, while the call actions do their work
// inside runAction itself. Events carry the frame number, so an expected "delay@4" fixes the
// moment as well as the fact. Most steps are 0.25, which adds up exactly in binary and makes the
// completing frame certain.
TEST_F(ActionTest, DelayCompletesInTheFrameItsTimeReachesTheDurationAndHooksThen) {
    auto* delay = add<gd::CDelayTime>();
    delay->actionWithDuration(1.0f);
    ActionState stateSeenByHook = ActionState::ActionNotRunning;
    delay->internalAnimationCallBack = [&](gd::CAction* a) {
        EXPECT_EQ(a, delay);
        stateSeenByHook = delay->meState;
        note("delay");
    };
    delay->runAction();
    // Three steps reach 0.75 of the one second, so nothing may fire yet; the fourth lands exactly
    // on 1.0.
    ctx.step(3, 0.25f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(delay->meState, ActionState::ActionRun);
    ctx.step(1, 0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"delay@4"});
    // The state is already ActionComplete when the hook runs, so a hook can rely on it.
    EXPECT_EQ(stateSeenByHook, ActionState::ActionComplete);
    // Another full second passes without a second event: a completed delay neither repeats nor
    // restarts itself.
    ctx.step(4, 0.25f);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ActionTest, DelayIgnoresSelfUpdate) {
    auto* delay = add<gd::CDelayTime>();
    delay->actionWithDuration(0.5f);
    // Switching this off does not stop a delay: two steps of 0.25 still complete it.
    delay->_SelfUpdate = false;
    delay->runAction();
    ctx.step(2, 0.25f);
    EXPECT_EQ(delay->meState, ActionState::ActionComplete);
}

TEST_F(ActionTest, ZeroDurationCompletesInTheFirstFrameWithTime) {
    auto* delay = add<gd::CDelayTime>();
    delay->actionWithDuration(0.0f);
    delay->internalAnimationCallBack = noting("delay");
    delay->runAction();
    ctx.step(2, 0.0f); // no time passes: an infinite rate must not turn the accumulator into NaN
    EXPECT_EQ(delay->meState, ActionState::ActionRun);
    ctx.step(1, 0.02f);
    EXPECT_EQ(delay->meState, ActionState::ActionComplete);
    // Frames without time still count, so two empty ones and the first real one give frame 3.
    EXPECT_EQ(events, std::vector<std::string>{"delay@3"});
}

TEST_F(ActionTest, PauseFreezesAndResumeContinuesFromTheAccumulator) {
    auto* delay = add<gd::CDelayTime>();
    delay->actionWithDuration(1.0f);
    delay->internalAnimationCallBack = noting("delay");
    delay->runAction();
    ctx.step(2, 0.25f);
    delay->pauseAction();
    EXPECT_EQ(delay->meState, ActionState::ActionPause);
    ctx.step(5, 0.25f);
    // Two steps left the accumulator at 0.5, and the five paused frames, 1.25 seconds in all,
    // added nothing.
    EXPECT_FLOAT_EQ(delay->mfCompletion, 0.5f);
    delay->resumeAction();
    ctx.step(1, 0.25f);
    EXPECT_TRUE(events.empty());
    ctx.step(1, 0.25f);
    // Two frames before the pause, five during it and two after it make nine; a restart from zero
    // would have needed four after it.
    EXPECT_EQ(events, std::vector<std::string>{"delay@9"}); // delayed by exactly the 5 paused frames
}

// Pause and resume change only ActionRun and ActionPause, for every kind of action.
TEST_F(ActionTest, PauseAndResumeLeaveOtherStatesAlone) {
    auto* target = eng.createGameObject("Target");
    auto* delay = add<gd::CDelayTime>();
    delay->actionWithDuration(0.25f);
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {1, 0}, 0.25f);
    auto material = std::make_shared<engine::Material>();
    auto* fade = add<gd::CChangeColorMat>();
    fade->actionWith(material, engine::Color::clear(), 0.01f); // one 0.02 step completes it
    // The calls go through the base class, while the state is read through a pointer to the
    // concrete action's own field.
    struct Case {
        gd::CAction* action;
        ActionState* state;
    };
    std::vector<Case> cases{{delay, &delay->meState}, {move, &move->meState}, {fade, &fade->meState}};

    for (auto& c : cases) {
        c.action->pauseAction();
        EXPECT_EQ(*c.state, ActionState::ActionNotRunning);
        c.action->resumeAction(); // a resume does not start an action that was never run
        EXPECT_EQ(*c.state, ActionState::ActionNotRunning);
    }
    // Half a second is longer than any of the three durations, so an action wrongly started by the
    // resume would show up as complete here.
    ctx.step(2, 0.25f);
    for (auto& c : cases) {
        EXPECT_EQ(*c.state, ActionState::ActionNotRunning);
        c.action->runAction();
    }
    // A single step is enough for all three, as none lasts longer than 0.25.
    ctx.step(1, 0.25f);
    for (auto& c : cases) {
        // This is an assertion because the checks after it mean nothing unless the action has
        // really completed.
        ASSERT_EQ(*c.state, ActionState::ActionComplete);
        c.action->pauseAction();
        EXPECT_EQ(*c.state, ActionState::ActionComplete);
        c.action->resumeAction();
        EXPECT_EQ(*c.state, ActionState::ActionComplete);
    }
}

TEST_F(ActionTest, CallFuncCallsItsCallBackThenItsHookInsideRunActionEveryTime) {
    auto* call = add<gd::CCallFunc>();
    call->actionWithCallBack([this] { note("callback"); });
    call->internalAnimationCallBack = noting("hook");
    call->runAction();
    // No frame has been stepped, so both events carry frame 0, with the call-back before the hook.
    EXPECT_EQ(events, (std::vector<std::string>{"callback@0", "hook@0"}));
    // A call action can be run again at once, without a reset or a frame in between, and then
    // repeats both calls.
    call->runAction();
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "callback@0");
    EXPECT_EQ(events[3], "hook@0");
}

TEST_F(ActionTest, CallFuncWithEmptyCallBackAndHookDoesNothing) {
    auto* call = add<gd::CCallFunc>();
    call->runAction();
    auto* withObj = add<gd::CCallFuncWithObj>();
    withObj->runAction();
    // Getting here is the whole test: neither runAction may throw or crash when nothing has been
    // set.
    SUCCEED();
}

TEST_F(ActionTest, CallFuncWithObjHandsOverItsObjectOrNullOnceGone) {
    auto* obj = eng.createGameObject("Payload");
    auto* call = add<gd::CCallFuncWithObj>();
    std::vector<engine::GameObject*> got;
    call->actionWithCallBack([&](engine::GameObject* o) { got.push_back(o); }, obj);
    call->internalAnimationCallBack = noting("hook");
    call->runAction();
    engine::destroy(obj);
    // The frame lets the destruction take effect before the second run.
    ctx.step(1, 0.02f);
    call->runAction();
    // The pointer to the destroyed object is only compared here, never dereferenced. The second
    // call received null in its place.
    EXPECT_EQ(got, (std::vector<engine::GameObject*>{obj, nullptr}));
    // The hook fires on both runs, even when the object handed over is null.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ActionTest, AHookThatReplacesItselfIsSafe) {
    auto* call = add<gd::CCallFunc>();
    int second = 0;
    call->internalAnimationCallBack = [&, call](gd::CAction*) {
        std::string big(100, 'x'); // captured state of the running hook must survive this
        call->internalAnimationCallBack = [&second, big](gd::CAction*) { ++second; };
        // Runs after the hook has been overwritten, and still needs the captured this; it would be
        // gone if the assignment had destroyed the closure being executed.
        note("first");
    };
    call->runAction();
    call->runAction();
    EXPECT_EQ(events, std::vector<std::string>{"first@0"});
    // The second run reaches only the replacement, so "first" is noted once and the counter stands
    // at one.
    EXPECT_EQ(second, 1);
}

TEST_F(ActionTest, LayoutsSetTheActionsUnderscoreFields) {
    // In nlohmann's brace syntax, a list made up only of pairs that start with a string becomes an
    // object and other lists become arrays. The extra braces around the components and children
    // therefore matter.
    nlohmann::json doc = {
        {"name", "Anim"},
        {"components",
         {{{"type", "CDelayTime"}, {"_duration", 0.75}},
          {{"type", "CMoveTo"}, {"_TargetGameObject", "Item"}, {"_DestinationPos", {3, 4}}, {"_SelfUpdate", false}},
          {{"type", "CRepeat"}, {"_loop", 3}},
          {{"type", "CEaseElastic"}, {"_Period", 0.5}},
          {{"type", "CChangeColorMat"}, {"_DestinationColor", {0, 0, 0, 1}}}}},
        {"children", {{{"name", "Item"}}}},
    };
    engine::Template t = engine::Layout::parseTemplate(doc, "Anim");
    engine::GameObject* anim = engine::instantiate(t);
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->getComponent<gd::CDelayTime>()->_duration, 0.75f);
    auto* move = anim->getComponent<gd::CMoveTo>();
    // The name "Item" has to resolve to the child made in this very instance, not merely to some
    // object of that name.
    EXPECT_EQ(move->_TargetGameObject.get(), &anim->transform().child(0)->gameObject());
    EXPECT_EQ(move->_DestinationPos, (engine::Vector2{3, 4}));
    EXPECT_FALSE(move->_SelfUpdate);
    EXPECT_EQ(anim->getComponent<gd::CRepeat>()->_loop, 3);
    EXPECT_FLOAT_EQ(anim->getComponent<gd::CEaseElastic>()->_Period, 0.5f);
    EXPECT_EQ(anim->getComponent<gd::CChangeColorMat>()->_DestinationColor, (engine::Vector4{0, 0, 0, 1}));
}
