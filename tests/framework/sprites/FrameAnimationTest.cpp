// Flip-book animation: start-up and the remembered "Run", frame order and loop counts, the
// material and anchor writes, replacing and stopping animations, and the fixed log lines.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/sprites/AnimationFrameHandler.h"
#include "framework/sprites/FrameAnimation.h"
#include "framework/sprites/SpriteTypes.h"
#include "tests/support/TestContext.h"

using namespace engine;
using gd::ActionState;

namespace {

// Steps a test engine by fixed amounts of time and checks how an animation handler creates,
// advances, replaces and stops its frame animation. The fixture fills the handler's fields before
// the first step, because start-up reads them then. That first step initialises the handler and
// starts "Run"; later steps move the frame number, write to the renderer's material and the
// anchor's scale, and raise the completion call back at the end. The atlas is left without frames,
// so lookups log a line and give zero rectangles.
class FrameAnimationTest : public ::testing::Test {
protected:
    FrameAnimationTest() {
        batch->material = std::make_shared<Material>();
        batch->material->setName("Atlas");
        anchor->transform().setLocalScale({2, 3, 4});
        handler->_anchor = anchor;
        handler->_SpriteManager = batch;
        handler->_SpriteAtlasDataHandler = atlas;
        handler->_SpriteFrameName = "idle";
        handler->_ArrAnimationdata = {
            {"Run", {"run1", "run2", "run3", "run4"}, 30, 0}, // 0.5 s a cycle, 0.125 s a frame
            {"Jump", {"jump1", "jump2"}, 12, 2},
            {"Spin", {"spin1", "spin2"}, 12, -1},
            {"Empty", {}, 30, 0},
        };
        // The engine frame is stored rather than a plain count, so a test can check both how often
        // and in which step an animation completed.
        handler->animationCompleteCallBack = [this] { completions.push_back(Time::frameCount()); };
    }

    // Must stay the first member: the references and objects below are initialised in declaration
    // order and come from this context.
    gdtest::TestContext ctx{{.registerTypes = gd::registerSpriteTypes}};
    Engine& eng = ctx.engine();
    LogCapture& log = ctx.log();
    SpriteManager* batch = eng.createGameObject("Batch")->addComponent<SpriteManager>();
    gd::SpriteAtlasDataHandler* atlas = eng.createGameObject("Atlas")->addComponent<gd::SpriteAtlasDataHandler>();
    GameObject* flipbook = eng.createGameObject("Flipbook");
    MeshRenderer* renderer = flipbook->addComponent<MeshRenderer>();
    GameObject* anchor = eng.createGameObject("Anchor");
    gd::AnimationFrameHandler* handler = flipbook->addComponent<gd::AnimationFrameHandler>();
    std::vector<int> completions;

    gd::FrameAnimation* current() const { return handler->mCurFrameAnimation.get(); }
    long count(const std::string& line) const {
        auto texts = log.texts();
        return std::count(texts.begin(), texts.end(), line);
    }
};

} // namespace

TEST_F(FrameAnimationTest, StartRequestsRunAndInitialisationPlaysIt) {
    EXPECT_FALSE(handler->mdefaultAnimation);
    eng.step(0.125f); // start: "Run" remembered, start-up component added and run
    EXPECT_TRUE(handler->mbInitialized);
    // Empty again because initialisation has taken the remembered name and played it. The value is
    // the same as before the step, so it is mbInitialized that shows start-up ran.
    EXPECT_FALSE(handler->mdefaultAnimation);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->animationName, "Run");
    EXPECT_EQ(current()->meState, ActionState::ActionRun);
    EXPECT_FLOAT_EQ(current()->_duration, 0.5f);
    EXPECT_FLOAT_EQ(current()->mfDurationPerFrame, 0.125f);
    // Given the batcher's material at initialisation; the animation then works on its own copy.
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->name(), "Atlas (Instance)");
    EXPECT_EQ(count("Sprite frame named idle unavailable"), 1);
    for (const char* f : {"run1", "run2", "run3", "run4"})
        EXPECT_EQ(count(std::string("Sprite frame named ") + f + " unavailable"), 1) << f;
}

TEST_F(FrameAnimationTest, AnchorMissingAtStartIsTheHandlersOwnObject) {
    handler->_anchor = nullptr;
    eng.step(0.125f);
    EXPECT_EQ(handler->_anchor.get(), flipbook);
}

TEST_F(FrameAnimationTest, FramesShowInTheOrderOneTwoThreeZeroAndTheCycleCompletes) {
    eng.step(0.125f);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        eng.step(0.125f);
        shown.push_back(current()->curFrameNumber);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(current()->meState, ActionState::ActionComplete);
    // Frame 5 is the start step plus four steps of 0.125 s; the wrap from frame 3 to frame 0 is
    // what completes the cycle.
    EXPECT_EQ(completions, std::vector<int>{5});
    eng.step(0.125f);
    EXPECT_EQ(current()->curFrameNumber, 0);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(FrameAnimationTest, AtMostOneFramePerEngineFrameAndLeftoverTimeIsDropped) {
    eng.step(0.02f);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        eng.step(0.1f); // 0.1 < 0.125, then 0.2: one step and back to 0
        shown.push_back(current()->curFrameNumber);
    }
    // The time goes back to 0 at a frame change. The steps give 0.1 (stays on 0), 0.2 (frame 1),
    // 0.1 (stays on 1), 0.2 (frame 2). Were the spare 0.075 s kept, the third step would reach
    // 0.175 s and show frame 2 already.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    eng.step(0.3f); // more than two frames' time still steps once
    // From frame 3 the single step wraps to 0, which ends "Run" since it has no extra cycles.
    EXPECT_EQ(current()->curFrameNumber, 0);
    EXPECT_EQ(current()->meState, ActionState::ActionComplete);
}

TEST_F(FrameAnimationTest, LoopCyclesPlayExtraCyclesThenComplete) {
    struct Case {
        const char* name;
        int steps;
        bool completes;
    };
    // "Jump": 2 frames, 0.2 s a cycle (0.1 s a frame), 2 extra cycles: 6 steps.
    // "Spin": the same for ever.
    eng.step(0.1f);
    for (Case c : {Case{"Jump", 6, true}, Case{"Spin", 40, false}}) {
        completions.clear();
        handler->runAnimationNamed(c.name);
        // Starts at 1 so that one step is left for after the loop: "Jump" must still run after
        // five steps and complete on the sixth, while 40 steps take "Spin" through 20 cycles.
        for (int i = 1; i < c.steps; ++i) {
            eng.step(0.1f);
            ASSERT_EQ(current()->meState, ActionState::ActionRun) << c.name << " step " << i;
        }
        EXPECT_TRUE(completions.empty());
        eng.step(0.1f);
        EXPECT_EQ(completions.size(), c.completes ? 1u : 0u) << c.name;
        EXPECT_EQ(current()->meState, c.completes ? ActionState::ActionComplete : ActionState::ActionRun);
    }
}

TEST_F(FrameAnimationTest, FrameStepWritesTheRectangleToTheMaterialAndRescalesTheAnchor) {
    eng.step(0.125f);
    Material& own = renderer->material();
    EXPECT_EQ(own.mainTextureScale, (Vector2{1, 1}));
    EXPECT_EQ(current()->originalUV, (Vector4{0, 0, 1, 1}));
    EXPECT_EQ(current()->originalScale, (Vector3{2, 3, 4}));
    eng.step(0.125f);
    // No frame is found, so every rectangle is (0, 0, 0, 0).
    EXPECT_EQ(own.mainTextureOffset, (Vector2{0, 0}));
    EXPECT_EQ(own.mainTextureScale, (Vector2{0, 0}));
    // The frame's width and height of 0 against the original 1 bring x and y from 2 and 3 to 0; z
    // takes no part and stays 4.
    EXPECT_EQ(anchor->transform().localScale(), (Vector3{0, 0, 4}));
    // The renderer animates its own copy; the batcher's material is shared and untouched.
    EXPECT_EQ(batch->material->mainTextureScale, (Vector2{1, 1}));
}

TEST_F(FrameAnimationTest, AZeroTextureScaleAtRunKeepsTheAnchorScaleInsteadOfNaN) {
    eng.step(0.125f);
    // The change has to come before the run below, and a ratio against this size would be 0 / 0.
    renderer->material().mainTextureScale = {0, 0};
    handler->runAnimationNamed("Jump"); // reads the zero scale as its original rectangle
    eng.step(0.125f);
    EXPECT_EQ(current()->originalUV, (Vector4{0, 0, 0, 0}));
    EXPECT_EQ(current()->curFrameNumber, 1);
    // Frame 1 is showing, so the step was taken and the anchor was left as it was. "Run" had not
    // yet moved a frame that could have changed it.
    EXPECT_EQ(anchor->transform().localScale(), (Vector3{2, 3, 4}));
}

TEST_F(FrameAnimationTest, RunAnimationNamedBeforeInitialisationKeepsTheLastName) {
    handler->_SpriteAtlasDataHandler = nullptr; // holds initialisation back
    eng.step(0.1f);
    ASSERT_FALSE(handler->mbInitialized);
    handler->runAnimationNamed("Spin");
    handler->runAnimationNamed("Jump");
    // The latest request replaces the earlier ones, including the "Run" that start-up stored.
    EXPECT_EQ(handler->mdefaultAnimation, "Jump");
    EXPECT_EQ(current(), nullptr);
    handler->_SpriteAtlasDataHandler = atlas;
    // Called by hand now that the atlas is set; it plays the remembered name and clears it, as
    // start-up does.
    handler->Init();
    EXPECT_FALSE(handler->mdefaultAnimation);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->animationName, "Jump");
    EXPECT_EQ(current()->_repeatCount, 2);
}

TEST_F(FrameAnimationTest, UnknownNameStopsTheRunningAnimationAndLogs) {
    eng.step(0.125f);
    Ref<gd::FrameAnimation> old(current());
    handler->runAnimationNamed("Fly");
    EXPECT_EQ(count("Animation doesnt exist"), 1);
    // Stopped at once, but destroyed by the next step, so reading the old animation here is still
    // valid.
    EXPECT_EQ(old->meState, ActionState::ActionNotRunning);
    eng.step(0.125f);
    EXPECT_FALSE(old);
    EXPECT_FALSE(handler->mCurFrameAnimation);
}

TEST_F(FrameAnimationTest, ReplacingAnAnimationDestroysTheOldOne) {
    eng.step(0.125f);
    Ref<gd::FrameAnimation> old(current());
    handler->runAnimationNamed("Jump");
    EXPECT_NE(current(), old.get());
    eng.step(0.125f);
    EXPECT_FALSE(old);
    EXPECT_EQ(flipbook->getComponents<gd::FrameAnimation>().size(), 1u);
}

TEST_F(FrameAnimationTest, UVLookupOfAnUnknownAnimationLogsAndGivesNothing) {
    EXPECT_TRUE(handler->getUVCoordForAnimationName("Fly").empty());
    EXPECT_EQ(count("No such animation available"), 1);
    // A known name gives one rectangle per frame name, zero when the atlas lacks the frame, so the
    // result keeps the length of the list.
    auto rects = handler->getUVCoordForAnimationName("Jump");
    EXPECT_EQ(rects, (std::vector<Vector4>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(count("Sprite frame named jump1 unavailable"), 1);
}

TEST_F(FrameAnimationTest, AnAnimationWithoutFramesNeverSteps) {
    eng.step(0.125f);
    handler->runAnimationNamed("Empty");
    // With no frames there is nothing to step to: 1.25 s pass, yet the state stays running and no
    // frame write reaches the anchor.
    for (int i = 0; i < 10; ++i) eng.step(0.125f);
    EXPECT_EQ(current()->meState, ActionState::ActionRun);
    EXPECT_EQ(current()->curFrameNumber, 0);
    EXPECT_EQ(anchor->transform().localScale(), (Vector3{2, 3, 4}));
}

TEST_F(FrameAnimationTest, RunActionOnlyFromNotRunningAndStopKeepsTheFrame) {
    eng.step(0.125f);
    gd::FrameAnimation* anim = current();
    eng.step(0.125f);
    eng.step(0.125f);
    ASSERT_EQ(anim->curFrameNumber, 2);
    anim->runAction(); // running: ignored
    EXPECT_EQ(anim->curFrameNumber, 2);
    anim->pauseAction();
    eng.step(0.125f);
    EXPECT_EQ(anim->curFrameNumber, 2);
    anim->runAction(); // paused: ignored
    EXPECT_EQ(anim->meState, ActionState::ActionPause);
    // Resuming and then stopping brings the state to ActionNotRunning, from which runAction starts
    // again; it was ignored above while running and while paused.
    anim->resumeAction();
    anim->stopAction();
    EXPECT_EQ(anim->meState, ActionState::ActionNotRunning);
    anim->runAction();
    eng.step(0.125f);
    EXPECT_EQ(anim->curFrameNumber, 3); // frame number and cycle count carry on
    eng.step(0.125f);
    EXPECT_EQ(anim->meState, ActionState::ActionComplete);
}

TEST_F(FrameAnimationTest, WithoutBatcherOrAtlasItNeverInitialisesAndSaysNothing) {
    handler->_SpriteAtlasDataHandler = nullptr;
    for (int i = 0; i < 5; ++i) eng.step(0.125f);
    EXPECT_FALSE(handler->mbInitialized);
    // The name stays remembered, so an initialisation after the atlas is set can still play it.
    EXPECT_EQ(handler->mdefaultAnimation, "Run");
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(FrameAnimationTest, SetVisibleShowsAndHidesTheRenderer) {
    handler->setVisible(false);
    EXPECT_FALSE(renderer->enabled());
    handler->setVisible(true);
    EXPECT_TRUE(renderer->enabled());
}
