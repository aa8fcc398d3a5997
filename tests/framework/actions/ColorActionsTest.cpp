// Colour actions: the fixed per-frame step (frame counts independent of the frame time and of
// the frame-time cap), the values of a fade, and their targets (sprite, shared material).
#include "ActionBuilders.h"

#include <memory>

#include "engine/sprites/SpriteManager.h"
#include "framework/actions/ColorActions.h"

using namespace actiontest;
using engine::Color;
using gd::ActionState;

namespace {

// realFrameTime is what each engine step is given, while maximumDeltaTime is set on the engine's
// clock before the first step. Where the cap is the smaller of the two, the frame time seen by
// actions is shorter than the real one.
struct FrameRate {
    const char* name;
    float realFrameTime;
    float maximumDeltaTime; // the engine's cap on the frame time; 0.01 is the slow motion's
};
// The last row steps 1/30 s frames under a cap of 0.01 s. A fade that summed either the real or
// the capped frame time would finish on a different frame there than in the other rows.
const FrameRate kRates[] = {
    {"60 fps", 1.0f / 60, 0.3333333f}, {"30 fps", 1.0f / 30, 0.3333333f},   {"50 fps", 0.02f, 0.3333333f},
    {"10 fps", 0.1f, 0.3333333f},      {"30 fps capped", 1.0f / 30, 0.01f},
};

// Runs a material fade of `duration` in a fresh engine; the frame in which it completed, or 0.
int framesToComplete(float duration, const FrameRate& rate) {
    // The frame counter is compared with absolute expectations, so each run needs its own engine;
    // a shared one would carry on counting from the previous run.
    engine::Engine eng;
    engine::Time::setMaximumDeltaTime(rate.maximumDeltaTime);
    auto material = std::make_shared<engine::Material>();
    auto* fade = eng.createGameObject("Fade")->addComponent<gd::CChangeColorMat>();
    fade->actionWith(material, Color(1, 1, 1, 0), duration);
    int hookFrame = 0;
    int hookCalls = 0;
    // The lambda refers to locals of this function, which is sound because the engine that owns
    // the fade is local too and is not stepped after the loop.
    fade->internalAnimationCallBack = [&](gd::CAction*) {
        hookFrame = engine::Time::frameCount();
        ++hookCalls;
    };
    fade->runAction();
    // The limit of 300 frames lies well above the longest case, 101. A fade that does not end
    // leaves hookCalls at 0, so the check below fails instead of the test hanging.
    for (int f = 1; f <= 300 && hookCalls == 0; ++f) eng.step(rate.realFrameTime);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(fade->meState, ActionState::ActionComplete);
    return hookFrame;
}

// frames is the number of engine steps up to and including the one that calls the completion hook.
struct FadeCase {
    float duration;
    int frames;
};

class ColorFrameCountTest : public ::testing::TestWithParam<FadeCase> {};

} // namespace

// The body builds its engines by hand and uses no fixture, so it has to register the action types
// itself before the first component is added.
TEST_P(ColorFrameCountTest, CompletesOnTheSameFrameAtAnyFrameRate) {
    gd::registerActionTypes();
    for (const FrameRate& rate : kRates)
        EXPECT_EQ(framesToComplete(GetParam().duration, rate), GetParam().frames)
            << "duration " << GetParam().duration << " at " << rate.name;
}

INSTANTIATE_TEST_SUITE_P(Durations, ColorFrameCountTest,
                         ::testing::Values(FadeCase{2.0f, 101}, FadeCase{1.0f, 51}, FadeCase{0.7f, 35},
                                           FadeCase{0.5f, 25}, FadeCase{0.3f, 16}, FadeCase{0.25f, 13}));

TEST_F(ActionTest, FadeToClearWritesTheFixedStepsAndEndsExactlyOnTheDestination) {
    auto material = std::make_shared<engine::Material>();
    material->color = Color(1, 1, 1, 1);
    auto* fade = add<gd::CChangeColorMat>();
    fade->actionWith(material, Color(1, 1, 1, 0), 1.0f);
    fade->runAction();
    EXPECT_EQ(material->color, Color(1, 1, 1, 1)); // nothing written by runAction
    // One step takes 0.02 off alpha although the frame lasted 1/60 s, so the frame time does not
    // enter the value.
    eng.step(1.0f / 60);
    EXPECT_FLOAT_EQ(material->color.a, 0.98f);
    ctx.step(24, 1.0f / 60);
    EXPECT_NEAR(material->color.a, 0.5f, 1e-5f);
    ctx.step(25, 1.0f / 60);
    EXPECT_GT(material->color.a, 0.0f); // fifty 32-bit steps of 0.02 stay just below 1
    EXPECT_LT(material->color.a, 1e-5f);
    EXPECT_EQ(fade->meState, ActionState::ActionRun);
    // Frame 51 completes the fade. Exact equality holds here because only alpha changes: the
    // direction has a single component of length 1 and start plus direction times distance does
    // not round.
    eng.step(1.0f / 60);
    EXPECT_EQ(fade->meState, ActionState::ActionComplete);
    EXPECT_EQ(material->color, Color(1, 1, 1, 0));
    EXPECT_EQ(fade->mColor, Color(1, 1, 1, 0));
}

// Start and destination coincide, so the difference has length zero. The direction has to come out
// as the zero vector; dividing by that length would put NaN into the colour.
TEST_F(ActionTest, FadeToThePresentColourWritesItEveryFrameAndTakesTheSameFrames) {
    auto material = std::make_shared<engine::Material>();
    material->color = Color(0.25f, 0.5f, 0.75f, 1);
    auto* fade = add<gd::CChangeColorMat>();
    fade->actionWith(material, material->color, 0.5f);
    fade->internalAnimationCallBack = noting("fade");
    fade->runAction();
    EXPECT_EQ(fade->mvNormalized, (engine::Vector4{}));
    for (int f = 1; f <= 24; ++f) {
        // Spoiling the colour before each step proves that the fade writes it in every frame, and
        // does not skip the write because nothing changes.
        material->color = Color(0, 0, 0, 0);
        eng.step(0.02f);
        EXPECT_EQ(material->color, Color(0.25f, 0.5f, 0.75f, 1)) << "frame " << f;
    }
    eng.step(0.02f);
    EXPECT_EQ(events, std::vector<std::string>{"fade@25"});
}

TEST_F(ActionTest, SharedMaterialFadeReachesEveryHolder) {
    auto shared = std::make_shared<engine::Material>();
    // These copy the pointer and not the material, so a fade that replaced the material by a new
    // one would leave both holders with the old colour.
    std::shared_ptr<engine::Material> holderA = shared, holderB = shared;
    auto* fade = add<gd::CChangeColorMat>();
    fade->actionWith(shared, Color(0, 0, 0, 1), 0.25f);
    fade->runAction();
    ctx.step(13, 0.02f);
    // start + direction × distance: the destination up to float rounding
    for (auto& holder : {holderA, holderB}) {
        EXPECT_NEAR(holder->color.r, 0.0f, 1e-6f);
        EXPECT_NEAR(holder->color.b, 0.0f, 1e-6f);
        EXPECT_EQ(holder->color.a, 1.0f);
    }
}

// Red runs from 0 to 2 and ends at 2. A clamp to the range 0 to 1 anywhere between the fade and
// the material would stop it at 1.
TEST_F(ActionTest, ChannelsAreNotClamped) {
    auto material = std::make_shared<engine::Material>();
    material->color = Color(0, 0, 0, 0);
    auto* fade = add<gd::CChangeColorMat>();
    fade->actionWith(material, Color(2, 0, 0, 0), 0.25f);
    fade->runAction();
    ctx.step(13, 0.02f);
    EXPECT_FLOAT_EQ(material->color.r, 2.0f);
}

// The start colour is the one set on the sprite before the fade was set up, held as a
// four-component vector. Red falls while blue rises, so the direction has two components of 1/√2
// and the end is compared with a tolerance.
TEST_F(ActionTest, SpriteFadeGoesThroughTheBatcherSprite) {
    auto* managerObj = eng.createGameObject("Batch");
    auto* manager = managerObj->addComponent<engine::SpriteManager>();
    auto* sprite = eng.createGameObject("Sprite")->addComponent<engine::Sprite>();
    sprite->setManager(manager);
    sprite->setColor(Color(1, 0, 0, 1));
    auto* fade = add<gd::CChangeColor>();
    fade->actionWith(sprite, Color(0, 0, 1, 1), 1.0f);
    fade->runAction();
    EXPECT_EQ(fade->_StartColor, (engine::Vector4{1, 0, 0, 1}));
    ctx.step(51, 0.02f);
    EXPECT_EQ(fade->meState, ActionState::ActionComplete);
    EXPECT_NEAR(sprite->color().r, 0.0f, 1e-6f);
    EXPECT_NEAR(sprite->color().b, 1.0f, 1e-6f);
    auto v = manager->vertices();
    // One sprite gives a quad of four vertices. The size is asserted first because reading v[0] of
    // an empty batch would be undefined.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].color, sprite->color()); // the batch's vertex colours follow
}

// With a null target runAction leaves the state at ActionNotRunning and calls no hook. The 20
// frames exceed the 13 a 0.25 s fade takes, so a late completion would show up as well.
TEST_F(ActionTest, ColourActionsWithoutTargetNeverStart) {
    auto* spriteFade = add<gd::CChangeColor>();
    spriteFade->actionWith(nullptr, Color(0, 0, 0, 0), 0.25f);
    auto* matFade = add<gd::CChangeColorMat>();
    matFade->actionWith(nullptr, Color(0, 0, 0, 0), 0.25f);
    for (gd::CAction* a : std::vector<gd::CAction*>{spriteFade, matFade}) {
        a->internalAnimationCallBack = noting("hook");
        a->runAction();
    }
    ctx.step(20, 0.02f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(spriteFade->meState, ActionState::ActionNotRunning);
    EXPECT_EQ(matFade->meState, ActionState::ActionNotRunning);
}

// The sprite leaves its manager after one of the 13 frames. The fade keeps counting and calls its
// hook on the usual frame, so whatever waits for it still goes on.
TEST_F(ActionTest, SpriteRemovedDuringAFadeStopsBeingWrittenButTheFadeEnds) {
    auto* manager = eng.createGameObject("Batch")->addComponent<engine::SpriteManager>();
    auto* sprite = eng.createGameObject("Sprite")->addComponent<engine::Sprite>();
    sprite->setManager(manager);
    auto* fade = add<gd::CChangeColor>();
    fade->actionWith(sprite, Color(0, 0, 0, 0), 0.25f);
    fade->internalAnimationCallBack = noting("fade");
    fade->runAction();
    eng.step(0.02f);
    manager->removeSprite(sprite);
    ctx.step(12, 0.02f);
    EXPECT_EQ(events, std::vector<std::string>{"fade@13"});
}
