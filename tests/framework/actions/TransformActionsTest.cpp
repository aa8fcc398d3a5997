// Move, rotate and scale actions: positions at fixed frame times, restarts, angle paths
// without wrapping, the kept z scale, and missing or vanished targets.
#include "ActionBuilders.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Layout.h"
#include "engine/core/Registry.h"

#include "framework/actions/TransformActions.h"

using namespace actiontest;
using engine::Vector2;
using engine::Vector3;
using gd::ActionState;

namespace {
// Steps the move, rotate and scale actions with fixed frame times and checks the driven transform,
// the action's state and its accumulator. A test points an action at the target with actionWith,
// starts it with runAction and then steps the engine; the order matters because runAction is where
// the start value is taken. A call-back made by noting records the end together with the frame
// number, so a hook that runs twice or in the wrong frame shows up. The side-by-side test builds
// its actions from a layout instead, which also covers the registered names and fields.
class TransformActionTest : public ActionTest {
protected:
    // Built anew for each test, since gtest makes a fresh fixture every time. Tests that set no
    // position rely on it starting at the origin: half of a move to x = 100 must read 50.
    engine::GameObject* target = eng.createGameObject("Target");
};

// Folds an angle from -360 upwards into 0 to 360, so -95 reads as 265 and 360 as 0. A small
// negative such as -0.001 comes out near 360, not near 0.
float angleNear(float degrees) { return std::fmod(degrees + 360.0f, 360.0f); }
} // namespace

TEST_F(TransformActionTest, MoveReachesQuarterPointsAndCompletesOnTheFourthQuarterStep) {
    target->transform().setPosition({0, 10, 3});
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 10}, 1.0f);
    move->internalAnimationCallBack = noting("move");
    move->runAction();
    // Each step is a quarter of the 1 s duration and so covers a quarter of the 100 units. The
    // start y equals the destination y, which leaves x as the one changing value.
    const float expectedX[] = {25, 50, 75, 100};
    for (int step = 0; step < 4; ++step) {
        eng.step(0.25f);
        Vector3 p = target->transform().position();
        EXPECT_FLOAT_EQ(p.x, expectedX[step]) << "step " << step + 1;
        EXPECT_FLOAT_EQ(p.y, 10.0f);
        EXPECT_FLOAT_EQ(p.z, 3.0f); // z is never touched
        EXPECT_EQ(move->meState, step < 3 ? ActionState::ActionRun : ActionState::ActionComplete);
    }
    // One entry means the hook ran once, and the 4 is the frame in which the last quarter step
    // completed the move.
    EXPECT_EQ(events, std::vector<std::string>{"move@4"});
}

TEST_F(TransformActionTest, RunningAgainRestartsFromThePresentPositionForTheFullDuration) {
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 1.0f);
    move->runAction();
    ctx.step(2, 0.25f);
    ASSERT_FLOAT_EQ(target->transform().position().x, 50.0f);
    // The second run takes 50 as its new start and has 50 units left for a whole second, so a
    // quarter step now covers 12.5 and the next position is 62.5.
    move->runAction();
    EXPECT_EQ(move->_StartPos, (Vector2{50, 0}));
    eng.step(0.25f);
    EXPECT_FLOAT_EQ(target->transform().position().x, 62.5f);
    // These make 0.75 s since the restart. Had the half second of the first run been kept, the
    // move would have ended after two steps and the state check would fail.
    ctx.step(2, 0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionRun);
    eng.step(0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionComplete);
    EXPECT_FLOAT_EQ(target->transform().position().x, 100.0f);
}

TEST_F(TransformActionTest, MoveOfZeroDistanceWritesNothingThenTheDestination) {
    target->transform().setPosition({4, 5, 6});
    auto* move = add<gd::CMoveTo>();
    // The way has no length and so no direction. A NaN from normalising it would fail the exact
    // comparisons below, and the action must still last its full 0.5 s, which is two steps.
    move->actionWith(target, {4, 5}, 0.5f);
    move->runAction();
    eng.step(0.25f);
    EXPECT_EQ(target->transform().position(), (Vector3{4, 5, 6}));
    eng.step(0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionComplete);
    EXPECT_EQ(target->transform().position(), (Vector3{4, 5, 6}));
}

TEST_F(TransformActionTest, RotateToTurnsComponentWiseWithoutWrapping) {
    target->transform().setEulerAngles({0, 350, 0});
    auto* rot = add<gd::CRotateTo>();
    rot->actionWith(target, {0, 10, 0}, 1.0f);
    rot->runAction();
    // The start is read back from the transform's rotation, hence a tolerance here, while the
    // destination is compared exactly at the end.
    EXPECT_NEAR(rot->_StartRot.y, 350.0f, 1e-3f);
    // -340 degrees through 180, not +20 through 0.
    const float expectedY[] = {265, 180, 95, 10};
    // The way is 10 - 350 = -340 degrees, so each quarter step turns by -85: 350, 265, 180, 95,
    // 10.
    for (int step = 0; step < 4; ++step) {
        eng.step(0.25f);
        EXPECT_NEAR(rot->mvRot3d.y, expectedY[step], 1e-3f) << "step " << step + 1;
        // The transform may give the same rotation back as a negative angle, so it is folded
        // first. mvRot3d is the action's own running value and needs no folding.
        EXPECT_NEAR(angleNear(target->transform().eulerAngles().y), expectedY[step], 1e-2f) << "step " << step + 1;
    }
    EXPECT_EQ(rot->meState, ActionState::ActionComplete);
    EXPECT_EQ(rot->mvRot3d, (Vector3{0, 10, 0}));
}

TEST_F(TransformActionTest, RotateFromToStartsFromTheGivenAnglesNotTheTarget) {
    target->transform().setEulerAngles({0, 90, 0});
    auto* rot = add<gd::CRotateFromTo>();
    rot->actionWith(target, {0, 0, 0}, {0, 0, 40}, 1.0f);
    rot->runAction();
    // Starting alone must leave the target's 90 degrees in place; the given start angles take
    // effect with the first step.
    EXPECT_NEAR(target->transform().eulerAngles().y, 90.0f, 1e-3f); // not turned until a value applies
    eng.step(0.25f);
    Vector3 e = target->transform().eulerAngles();
    // A quarter of the way from 0 to 40 degrees on z. The y of 0 shows that the target's former 90
    // degrees were replaced, not blended in.
    EXPECT_NEAR(e.z, 10.0f, 1e-3f);
    EXPECT_NEAR(angleNear(e.y), 0.0f, 1e-3f);
}

TEST_F(TransformActionTest, TinyRotationDoesNotTurnAndEndsOnTheDestination) {
    auto* rot = add<gd::CRotateTo>();
    // A way this short gives a zero direction, so the value stays at the start through the first
    // step. The destination is reached because completion writes it outright, not by adding up
    // steps.
    rot->actionWith(target, {0.000005f, 0, 0}, 0.5f);
    rot->runAction();
    eng.step(0.25f);
    EXPECT_EQ(rot->mvNormalized, (Vector3{}));
    EXPECT_EQ(rot->mvRot3d, (Vector3{0, 0, 0}));
    eng.step(0.25f);
    EXPECT_EQ(rot->meState, ActionState::ActionComplete);
    EXPECT_EQ(rot->mvRot3d, (Vector3{0.000005f, 0, 0}));
}

TEST_F(TransformActionTest, ScaleKeepsTheZReadAtRunAction) {
    target->transform().setLocalScale({1, 1, 2});
    auto* scale = add<gd::CScaleTo>();
    scale->actionWith(target, {3, 1}, 1.0f);
    scale->runAction();
    eng.step(0.25f);
    // x goes from 1 to 3, so a quarter gives 1 + 0.5 = 1.5. y has no way to go and z is the 2 read
    // by runAction.
    EXPECT_EQ(target->transform().localScale(), (Vector3{1.5f, 1, 2}));
    target->transform().setLocalScale({1.5f, 1, 7}); // something else changes z meanwhile
    eng.step(0.25f);
    // The step writes all three components, so the 7 set from outside is overwritten by the
    // remembered 2. Anything else that animates z loses its change while a scale action runs.
    EXPECT_EQ(target->transform().localScale(), (Vector3{2, 1, 2}));
    ctx.step(2, 0.25f);
    EXPECT_EQ(scale->meState, ActionState::ActionComplete);
    EXPECT_FLOAT_EQ(scale->mfMagnitudeDisplacement, 1.0f);
    EXPECT_EQ(target->transform().localScale(), (Vector3{3, 1, 2}));
}

TEST_F(TransformActionTest, ScaleSetCompletionDoesNotTouchItsAccumulator) {
    auto* scale = add<gd::CScaleTo>();
    scale->actionWith(target, {2, 2}, 1.0f);
    scale->runAction();
    // This places the value halfway between 1 and 2 without a frame passing. The accumulator stays
    // at 0, unlike that of a move or rotation, which takes over the 0.5.
    scale->setCompletion(0.5f);
    EXPECT_FLOAT_EQ(scale->mfMagnitudeDisplacement, 0.0f);
    EXPECT_NEAR(target->transform().localScale().x, 1.5f, 1e-6f);
}

TEST_F(TransformActionTest, MissingTargetNeverStartsOrCompletes) {
    auto* move = add<gd::CMoveTo>();
    move->actionWith(nullptr, {1, 1}, 0.25f);
    auto* rotate = add<gd::CRotateTo>();
    rotate->actionWith(nullptr, {0, 90, 0}, 0.25f);
    auto* rotateFrom = add<gd::CRotateFromTo>();
    rotateFrom->actionWith(nullptr, {0, 0, 0}, {0, 90, 0}, 0.25f);
    auto* scale = add<gd::CScaleTo>();
    scale->actionWith(nullptr, {2, 2}, 0.25f);
    std::vector<gd::CAction*> all{move, rotate, rotateFrom, scale};
    for (auto* a : all) {
        a->internalAnimationCallBack = noting("hook");
        a->runAction();
    }
    // Four steps are four times the duration, so an action that had started in spite of the null
    // target would have completed and called its hook by now.
    ctx.step(4, 0.25f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(move->meState, ActionState::ActionNotRunning);
    EXPECT_EQ(rotate->meState, ActionState::ActionNotRunning);
    EXPECT_EQ(rotateFrom->meState, ActionState::ActionNotRunning);
    EXPECT_EQ(scale->meState, ActionState::ActionNotRunning);
}

TEST_F(TransformActionTest, TargetDestroyedWhileRunningStillLetsTheActionEnd) {
    auto* move = add<gd::CMoveTo>();
    move->actionWith(target, {100, 0}, 1.0f);
    move->internalAnimationCallBack = noting("move");
    move->runAction();
    eng.step(0.25f);
    // A quarter of the move is done. The remaining three steps must still count time, so whoever
    // waits for the hook gets it in frame 4, as with a living target. The fixture's pointer must
    // not be used from here on.
    engine::destroy(target);
    ctx.step(3, 0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionComplete);
    EXPECT_EQ(events, std::vector<std::string>{"move@4"});
}

TEST_F(TransformActionTest, StartHookTurnsSelfUpdateBackOn) {
    auto* move = add<gd::CMoveTo>();
    auto* rotate = add<gd::CRotateTo>();
    auto* rotateFrom = add<gd::CRotateFromTo>();
    auto* scale = add<gd::CScaleTo>();
    // Cleared before the first frame, so the start hook has not run yet and will set the flag
    // again during the step below.
    for (gd::CAction* a : std::vector<gd::CAction*>{move, rotate, rotateFrom, scale}) a->_SelfUpdate = false;
    eng.step(0.02f);
    for (gd::CAction* a : std::vector<gd::CAction*>{move, rotate, rotateFrom, scale}) EXPECT_TRUE(a->_SelfUpdate);
}

TEST_F(TransformActionTest, WithoutSelfUpdateAMoveDoesNotStepItself) {
    auto* move = add<gd::CMoveTo>();
    // Without this step the start hook would run after the flag is cleared and switch self-update
    // back on, and the move would step itself after all.
    eng.step(0.02f); // start hook done
    move->actionWith(target, {100, 0}, 1.0f);
    move->_SelfUpdate = false;
    move->runAction();
    // Two seconds, twice the duration. runAction has set the running state, but nothing advances
    // the action, so it neither moves the target nor ends.
    ctx.step(8, 0.25f);
    EXPECT_EQ(move->meState, ActionState::ActionRun);
    EXPECT_FLOAT_EQ(target->transform().position().x, 0.0f);
}

// The four actions side by side, each set up from a layout under its registered name and
// fields: the registered fields, the value halfway, the accumulator after setCompletion, and
// the end after an overshooting step (a move or a rotation writes its destination and keeps
// its accumulator; a scale clamps it at 1).
TEST_F(TransformActionTest, TheFourActionsFromALayoutSideBySide) {
    struct Case {
        const char* type;
        const char* startField;
        const char* destinationField;
        nlohmann::json start, destination; // start only set for CRotateFromTo
        Vector3 halfway, end;              // the driven value, as x, y, z
        float accumulatorAfterHalf;        // after setCompletion(0.5)
        float accumulatorAtEnd;            // after four steps of 0.3 s over 1 s
    };
    // The halfway values follow from the item's position and scale set below: the move from (2, 1)
    // to (8, 4) passes (5, 2.5), the scale from (1, 1) to (3, 5) passes (2, 3), and the turn from
    // 20 to 60 passes 40. The third component of a move or scale is the item's own.
    const Case cases[] = {
        {"CMoveTo", "_StartPos", "_DestinationPos", nullptr, {8, 4}, {5, 2.5f, 3}, {8, 4, 3}, 0.5f, 1.2f},
        {"CRotateTo", "_StartRot", "_DestinationRot", nullptr, {0, 0, 60}, {0, 0, 30}, {0, 0, 60}, 0.5f, 1.2f},
        {"CRotateFromTo", "_StartRot", "_DestinationRot", {0, 0, 20}, {0, 0, 60}, {0, 0, 40}, {0, 0, 60}, 0.5f, 1.2f},
        {"CScaleTo", "_StartScale", "_DestinationScale", nullptr, {3, 5}, {2, 3, 7}, {3, 5, 7}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::TypeInfo* info = engine::Registry::find(c.type);
        ASSERT_NE(info, nullptr);
        std::vector<std::string> names;
        for (const auto& f : info->fields) names.push_back(f.name);
        // Comparing whole vectors also fixes the order, with the common fields ahead of the start
        // and destination. A newly registered field has to be added here.
        EXPECT_EQ(names, (std::vector<std::string>{"_SelfUpdate", "_duration", "_TargetGameObject", c.startField,
                                                   c.destinationField}));

        nlohmann::json action = {{"type", c.type}, {"_TargetGameObject", "Item"}, {c.destinationField, c.destination}};
        if (!c.start.is_null()) action[c.startField] = c.start;
        engine::GameObject* anim = engine::instantiate(engine::Layout::parseTemplate(
            {{"name", "Anim"}, {"components", {action}}, {"children", {{{"name", "Item"}}}}}, "Anim"));
        ASSERT_NE(anim, nullptr);
        engine::GameObject* item = &anim->transform().child(0)->gameObject();
        // Set before runAction, which reads the start values from the item. The z values 3 and 7
        // differ from the defaults so that a lost z would be noticed.
        item->transform().setPosition({2, 1, 3});
        item->transform().setLocalScale({1, 1, 7});
        auto* a = anim->getComponent<gd::CAction>();
        ASSERT_NE(a, nullptr);
        auto driven = [&]() -> Vector3 {
            const engine::Transform& t = item->transform();
            if (std::string(c.type) == "CMoveTo") return t.position();
            if (std::string(c.type) == "CScaleTo") return t.localScale();
            Vector3 e = t.eulerAngles();
            return {angleNear(e.x), angleNear(e.y), e.z};
        };

        a->runAction();
        a->setCompletion(0.5f);
        Vector3 half = driven();
        EXPECT_NEAR(half.x, c.halfway.x, 1e-4f);
        EXPECT_NEAR(half.y, c.halfway.y, 1e-4f);
        EXPECT_NEAR(half.z, c.halfway.z, 1e-4f);
        // The accumulator is read through the concrete type. The last cast is used without a
        // check, so a row for another action type needs a branch of its own here.
        auto accumulator = [&] {
            if (auto* m = dynamic_cast<gd::CMoveTo*>(a)) return m->mfMagnitudeDisplacement;
            if (auto* r = dynamic_cast<gd::CRotateTo*>(a)) return r->mfMagnitudeDisplacement;
            if (auto* r = dynamic_cast<gd::CRotateFromTo*>(a)) return r->mfMagnitudeDisplacement;
            return dynamic_cast<gd::CScaleTo*>(a)->mfMagnitudeDisplacement;
        };
        EXPECT_FLOAT_EQ(accumulator(), c.accumulatorAfterHalf);

        a->runAction(); // from the halfway value (the given start for CRotateFromTo)
        // 1.2 s overshoots the 1 s duration. A move or rotation ends with 1.2 only because
        // runAction set the accumulator back to 0; from 0.5 it would have passed 1 in the second
        // step (0.8, 1.1).
        ctx.step(4, 0.3f);
        Vector3 end = driven();
        EXPECT_NEAR(end.x, c.end.x, 1e-4f);
        EXPECT_NEAR(end.y, c.end.y, 1e-4f);
        EXPECT_NEAR(end.z, c.end.z, 1e-4f);
        EXPECT_NEAR(accumulator(), c.accumulatorAtEnd, 1e-5f);
        engine::destroy(anim);
        eng.step(0);
    }
}
