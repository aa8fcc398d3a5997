// Composite actions: order of events (next child in the same frame, instant children inside
// runAction), repeat counts, pause and resume, restarts, and which composite a child reports to.
#include "ActionBuilders.h"

#include "engine/core/Log.h"
#include "framework/actions/CCallFunc.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/ColorActions.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/TransformActions.h"

using namespace actiontest;
using gd::ActionState;

namespace {
// Supplies child actions on the fixture's host. They carry no completion hook of their own,
// because a composite puts its handler into the child's internalAnimationCallBack at set-up and
// would replace it.
class CompositeTest : public ActionTest {
protected:
    gd::CDelayTime* delay(float seconds) {
        auto* d = add<gd::CDelayTime>();
        d->actionWithDuration(seconds);
        return d;
    }
    // The name is captured by value because the callback runs long after the argument is gone. The
    // recorded event has the form name@frame, with frame 0 for anything that happens before the
    // first step.
    gd::CCallFunc* call(const std::string& name) {
        auto* c = add<gd::CCallFunc>();
        c->actionWithCallBack([this, name] { note(name); });
        return c;
    }
};
} // namespace

// Four frames of 0.25 s add up to exactly 1 in binary floats, so the delay ends on frame 4 without
// a rounding frame. The call and the sequence's own hook follow in that same frame, in this order.
TEST_F(CompositeTest, SequenceCallsAFollowingCallFuncInTheFrameTheDelayEndsThenItsOwnHook) {
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({delay(1.0f), call("call")});
    seq->internalAnimationCallBack = noting("sequence");
    seq->runAction();
    ctx.step(3, 0.25f);
    EXPECT_TRUE(events.empty());
    ctx.step(1, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"call@4", "sequence@4"}));
    // Further frames must add no events, which shows that the finished sequence does not start
    // over.
    ctx.step(4, 0.25f);
    EXPECT_EQ(events.size(), 2u);
}

// The move is still idle halfway through the delay and already running right after the step that
// ends it. Starting it one step later would add a frame of lag at each joint of a sequence.
TEST_F(CompositeTest, SequenceStartsTheNextChildInsideTheCompletingStep) {
    auto* target = eng.createGameObject("Target");
    auto* first = delay(0.5f);
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {10, 0}, 1.0f);
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({first, move});
    seq->runAction();
    eng.step(0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionNotRunning);
    eng.step(0.25f);
    EXPECT_EQ(first->meState, ActionState::ActionComplete);
    EXPECT_EQ(move->meState, ActionState::ActionRun); // started in the frame the delay ended
    EXPECT_EQ(seq->actionIndex, 1);
}

// A composite completes when its children report, so one without children has nothing to trigger
// its hook. Anything waiting for that hook would wait without end.
TEST_F(CompositeTest, EmptySequenceAndSpawnNeverComplete) {
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({});
    seq->internalAnimationCallBack = noting("sequence");
    auto* spawn = add<gd::CSpawnAction>();
    spawn->actionWithActions({});
    spawn->internalAnimationCallBack = noting("spawn");
    seq->runAction();
    spawn->runAction();
    ctx.step(5, 0.25f);
    EXPECT_TRUE(events.empty());
}

TEST_F(CompositeTest, NullChildrenAreSkipped) {
    // The capture is opened before the children are handed over, so that the warning about the
    // null entry falls within it.
    engine::LogCapture cap;
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({call("a"), nullptr, call("b")});
    seq->internalAnimationCallBack = noting("sequence");
    // The null entry is not counted. If it were, the sequence would wait for a third completion
    // that no child can deliver.
    EXPECT_EQ(seq->actionCount, 2);
    seq->runAction();
    EXPECT_EQ(events, (std::vector<std::string>{"a@0", "b@0", "sequence@0"}));
    EXPECT_TRUE(cap.containsPart("null child action was skipped"));
}

// The children run in list order, and the spawn's hook comes only after the last of them has
// reported.
TEST_F(CompositeTest, SpawnOfCallFuncsCompletesInsideRunAction) {
    auto* spawn = add<gd::CSpawnAction>();
    spawn->actionWithActions({call("one"), call("two"), call("three")});
    spawn->internalAnimationCallBack = noting("spawn");
    spawn->runAction();
    EXPECT_EQ(events, (std::vector<std::string>{"one@0", "two@0", "three@0", "spawn@0"}));
}

// A spawn of a 1 s move and a duration-1 fade ends with the later of the two: the move at 60
// frames per second (the fade's 51 frames take 0.85 s), the fade at 40 (51 frames, 1.275 s).
TEST_F(CompositeTest, SpawnEndsWithItsLastChild) {
    struct Case {
        float frameTime;
        bool moveLast;
    };
    for (Case c : {Case{1.0f / 60, true}, Case{1.0f / 40, false}}) {
        // Each case has its own engine, so the loop variable f and the engine's frame count agree
        // and the recorded frames can be compared directly.
        engine::Engine local;
        auto* obj = local.createGameObject("Anim");
        auto* target = local.createGameObject("Target");
        auto material = std::make_shared<engine::Material>();
        auto* move = obj->addComponent<gd::CMoveTo>();
        move->actionWith(target, {10, 0}, 1.0f);
        auto* fade = obj->addComponent<gd::CChangeColorMat>();
        fade->actionWith(material, engine::Color::clear(), 1.0f);
        auto* spawn = obj->addComponent<gd::CSpawnAction>();
        spawn->actionWithActions({move, fade});
        // Zero stands for not finished yet, which works because the first step is frame 1.
        int spawnFrame = 0, moveFrame = 0, fadeFrame = 0;
        spawn->internalAnimationCallBack = [&](gd::CAction*) { spawnFrame = engine::Time::frameCount(); };
        spawn->runAction();
        for (int f = 1; f <= 120 && !spawnFrame; ++f) {
            local.step(c.frameTime);
            // The state is read after the step and only the first frame showing completion is
            // kept. A child that ends in the same step as the spawn is therefore recorded before
            // the loop stops.
            if (!moveFrame && move->meState == ActionState::ActionComplete) moveFrame = f;
            if (!fadeFrame && fade->meState == ActionState::ActionComplete) fadeFrame = f;
        }
        EXPECT_EQ(fadeFrame, 51);
        EXPECT_EQ(spawnFrame, c.moveLast ? moveFrame : fadeFrame) << "frame time " << c.frameTime;
        EXPECT_EQ(spawnFrame, std::max(moveFrame, fadeFrame));
        // The fade needs 51 frames at either rate, while the move depends on time: about 60 frames
        // of 1/60 s, but only about 40 of 1/40 s. That swaps which child ends last.
        if (c.moveLast)
            EXPECT_GT(moveFrame, 51);
        else
            EXPECT_LT(moveFrame, 51);
    }
}

// The count of finished children is not reset by runAction. The first run brings it to 2 on frame
// 2; in the second run the shorter delay takes it past 2 on frame 3 and the longer one again on
// frame 4, and the hook fires each time. A caller that reuses a spawn has to expect the extra,
// early reports.
TEST_F(CompositeTest, SpawnRunAgainKeepsItsCountSoItReportsAgainAtTheFirstChildToFinish) {
    auto* spawn = add<gd::CSpawnAction>();
    spawn->actionWithActions({delay(0.25f), delay(0.5f)});
    spawn->internalAnimationCallBack = noting("spawn");
    spawn->runAction();
    ctx.step(2, 0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"spawn@2"});
    spawn->runAction();
    ctx.step(2, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"spawn@2", "spawn@3", "spawn@4"}));
}

// The second runAction comes before any child has ended, so each delay still reports once. The
// count reaches 2 on frame 2, and the two spare frames show that no second report follows.
TEST_F(CompositeTest, SpawnStartedTwiceBeforeAnyChildEndsFinishesOnce) {
    auto* spawn = add<gd::CSpawnAction>();
    spawn->actionWithActions({delay(0.25f), delay(0.5f)});
    spawn->internalAnimationCallBack = noting("spawn");
    spawn->runAction();
    spawn->runAction();
    ctx.step(4, 0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"spawn@2"});
}

// The loop count is the number of extra runs. With 2 the child is called three times and the hook
// once, which makes four events, all inside runAction.
TEST_F(CompositeTest, RepeatRunsItsChildOnePlusLoopsTimesThenHooksOnce) {
    struct Case {
        int loops;
        int runs;
    };
    for (Case c : {Case{0, 1}, Case{2, 3}, Case{5, 6}}) {
        // The cases share the fixture's event list, so it has to be emptied before each of them.
        events.clear();
        auto* repeat = add<gd::CRepeat>();
        repeat->actionWithAction(call("call"), c.loops);
        repeat->internalAnimationCallBack = noting("repeat");
        repeat->runAction();
        ASSERT_EQ(static_cast<int>(events.size()), c.runs + 1) << "loops " << c.loops;
        EXPECT_EQ(events.back(), "repeat@0");
        // The counter itself is used up while repeating and stands at 0 afterwards, not at the
        // number passed in.
        EXPECT_EQ(repeat->_loop, 0);
    }
}

// Two loops of a 0.25 s delay give three runs of one frame each, so the hook comes on frame 3. The
// child restarts in the step that completes it, since an idle frame between runs would move the
// hook later.
TEST_F(CompositeTest, RepeatOfATimedChildHooksAfterTheLastRun) {
    auto* d = delay(0.25f);
    auto* repeat = add<gd::CRepeat>();
    repeat->actionWithAction(d, 2);
    repeat->internalAnimationCallBack = noting("repeat");
    repeat->runAction();
    ctx.step(2, 0.25f);
    EXPECT_TRUE(events.empty());
    ctx.step(1, 0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"repeat@3"});
    ctx.step(3, 0.25f);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(d->meState, ActionState::ActionComplete);
}

TEST_F(CompositeTest, NegativeLoopsRepeatForEver) {
    auto* d = delay(0.25f);
    int completions = 0;
    auto* repeat = add<gd::CRepeat>();
    repeat->actionWithAction(d, -1);
    // The handler is taken after actionWithAction because that call installs the repeat's own
    // handler in the child. The wrapper has to pass the call on, or the repeat would not hear of
    // the completion and the child would stop after one run.
    auto handler = d->internalAnimationCallBack;
    d->internalAnimationCallBack = [&, handler](gd::CAction* a) {
        ++completions;
        handler(a);
    };
    repeat->internalAnimationCallBack = noting("repeat");
    repeat->runAction();
    ctx.step(20, 0.25f);
    EXPECT_EQ(completions, 20);
    EXPECT_TRUE(events.empty());
    // A negative count is not counted down; otherwise it would drift away from -1 with each run.
    EXPECT_EQ(repeat->_loop, -1);
}

// An instantaneous child repeated for ever cannot run without end inside one call: it runs once
// in runAction and once per frame after that.
TEST_F(CompositeTest, EndlessRepeatOfAnInstantChildRunsOncePerFrame) {
    int calls = 0;
    auto* c = add<gd::CCallFunc>();
    c->actionWithCallBack([&] { ++calls; });
    auto* repeat = add<gd::CRepeat>();
    repeat->actionWithAction(c, -1);
    repeat->internalAnimationCallBack = noting("repeat");
    repeat->runAction();
    EXPECT_EQ(calls, 1);
    ctx.step(5, 0.02f);
    // One call came from runAction and five from the five frames.
    EXPECT_EQ(calls, 6);
    EXPECT_TRUE(events.empty());
}

// All 200001 calls happen inside one runAction. Restarting the child from within its own
// completion handler would nest a call for each repetition and could exhaust the stack, so the
// repeat has to work as a loop.
TEST_F(CompositeTest, ManyRepetitionsOfAnInstantChildNeedNoStack) {
    int calls = 0;
    auto* c = add<gd::CCallFunc>();
    c->actionWithCallBack([&] { ++calls; });
    auto* repeat = add<gd::CRepeat>();
    repeat->actionWithAction(c, 200000);
    repeat->internalAnimationCallBack = noting("repeat");
    repeat->runAction();
    EXPECT_EQ(calls, 200001);
    EXPECT_EQ(events, std::vector<std::string>{"repeat@0"});
}

TEST_F(CompositeTest, PausingASequencePausesOnlyItsRunningChild) {
    auto* first = delay(0.25f);
    auto* second = delay(1.0f);
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({first, second});
    seq->internalAnimationCallBack = noting("sequence");
    seq->runAction();
    // Frame 1 ends the first delay and starts the second, and frame 2 takes the second to a
    // completion of 0.25.
    ctx.step(2, 0.25f); // first done, second running
    seq->pauseAction();
    EXPECT_EQ(first->meState, ActionState::ActionComplete);
    ASSERT_EQ(second->meState, ActionState::ActionPause);
    const float frozen = second->mfCompletion;
    ctx.step(4, 0.25f);
    EXPECT_FLOAT_EQ(second->mfCompletion, frozen);
    seq->resumeAction();
    // Resuming must not bring the finished first child back to life, which would make it report
    // twice and advance the sequence too far.
    EXPECT_EQ(first->meState, ActionState::ActionComplete);
    ctx.step(1, 0.25f);
    EXPECT_FLOAT_EQ(second->mfCompletion, frozen + 0.25f);
    // The second delay stands at 0.5 and needs two more frames. The other two check that the
    // sequence reports once only.
    ctx.step(4, 0.25f);
    EXPECT_EQ(second->meState, ActionState::ActionComplete);
    EXPECT_EQ(events.size(), 1u);
}

// Pausing a spawn stops all its running children, and pausing a repeat stops its current child.
// The composites have to pass the call on because each child keeps its own state.
TEST_F(CompositeTest, PausingASpawnAndARepeatReachesTheirChildren) {
    auto* a = delay(1.0f);
    auto* b = delay(1.0f);
    auto* spawn = add<gd::CSpawnAction>();
    spawn->actionWithActions({a, b});
    auto* c = delay(1.0f);
    auto* repeat = add<gd::CRepeat>();
    repeat->actionWithAction(c, 1);
    spawn->runAction();
    repeat->runAction();
    spawn->pauseAction();
    repeat->pauseAction();
    for (auto* d : {a, b, c}) EXPECT_EQ(d->meState, ActionState::ActionPause);
    spawn->resumeAction();
    repeat->resumeAction();
    for (auto* d : {a, b, c}) EXPECT_EQ(d->meState, ActionState::ActionRun);
}

// The second run comes after the first has completed, so the child index has to go back to the
// start; left at the end, nothing more would run.
TEST_F(CompositeTest, SequenceRunAgainRestartsFromItsFirstChild) {
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({call("a"), call("b")});
    seq->internalAnimationCallBack = noting("sequence");
    seq->runAction();
    seq->runAction();
    EXPECT_EQ(events, (std::vector<std::string>{"a@0", "b@0", "sequence@0", "a@0", "b@0", "sequence@0"}));
}

// A child has a single completion hook, and the second set-up overwrites the handler of the first.
// Running firstSeq does start the child, but its end is reported to secondSeq, which then calls
// its hook although it was not run itself. The first sequence gets no report.
TEST_F(CompositeTest, AChildReportsOnlyToTheLastCompositeItWasHandedTo) {
    auto* child = delay(0.25f);
    auto* firstSeq = add<gd::CSequence>();
    firstSeq->actionWithActions({child});
    firstSeq->internalAnimationCallBack = noting("first");
    auto* secondSeq = add<gd::CSequence>();
    secondSeq->actionWithActions({child});
    secondSeq->internalAnimationCallBack = noting("second");
    firstSeq->runAction();
    ctx.step(3, 0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"second@1"});
}

// The sequence dies with its object while the child goes on and ends on frame 2, still holding the
// handler the sequence installed. That handler must notice that its composite is gone, or the
// child's completion would call into a destroyed component.
TEST_F(CompositeTest, CompositeDestroyedBeforeItsChildIsNoLongerCalled) {
    auto* other = eng.createGameObject("Other");
    auto* seq = other->addComponent<gd::CSequence>();
    auto* child = delay(0.5f); // on the fixture's host, which lives on
    seq->actionWithActions({child});
    seq->internalAnimationCallBack = noting("sequence");
    seq->runAction();
    engine::destroy(other);
    ctx.step(3, 0.25f);
    EXPECT_EQ(child->meState, ActionState::ActionComplete);
    EXPECT_TRUE(events.empty());
}
