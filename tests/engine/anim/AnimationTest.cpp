// The flapping animation: it swings its parts while playing and restores them when stopped.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestContext.h"

using namespace engine;

TEST(Animation, SwingsWhilePlayingAndRestsWhenStopped) {
    gdtest::TestContext ctx({.registerTypes = registerAnimationTypes});
    Engine& e = ctx.engine();
    GameObject* bird = e.createGameObject("Bird");
    GameObject* wing = e.createGameObject("Wing");
    wing->transform().setParent(&bird->transform());
    wing->transform().setLocalEulerAngles({0, 0, 10});
    Quaternion rest = wing->transform().localRotation();
    auto* anim = bird->addComponent<Animation>();
    anim->tracks.push_back({Ref<GameObject>(wing), {0, 0, 1}, 30, 1, 0});
    // awake ran inside addComponent before the track existed: play() captures the rest pose.
    anim->play();
    float maxAngle = 0;
    for (int i = 0; i < 50; ++i) {
        e.step(0.02f);
        maxAngle = std::max(maxAngle, Quaternion::angle(rest, wing->transform().localRotation()));
    }
    EXPECT_NEAR(maxAngle, 30, 0.5);
    EXPECT_TRUE(anim->isPlaying());
    anim->stop();
    EXPECT_LT(Quaternion::angle(rest, wing->transform().localRotation()), 0.01f);
    e.step(0.02f);
    EXPECT_LT(Quaternion::angle(rest, wing->transform().localRotation()), 0.01f);
}
