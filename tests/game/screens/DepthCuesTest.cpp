// Depth cues on the real game scene: a soft shadow under every egg and every bird in play, on the
// ground right under it, wider and fainter the higher the bird flies; none for a bird out of play.
#include "tests/game/ScreenDriver.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/BlobShadow.h"

namespace screentest {
namespace {

class DepthCuesTest : public ScreensTest {
protected:
    void play() {
        engine::Preferences::setInt("Help", 1);
        loadGame();
        press("PlayButton");
        ASSERT_EQ(gd::RUNNING, state());
        status()->_aiGenerationManager->_delay = 1e9f;
        ctx.step(2);
    }
    static GameObject* shadowOf(const std::string& path) {
        auto* s = GameObject::find(path)->getComponent<gd::BlobShadow>();
        return s ? s->shadow() : nullptr;
    }
    // A bird taken out of the pool and held still at `at`.
    GameObject* birdAt(engine::Vector3 at) {
        GameObject* bird = GameObject::find("Birds/Bird1");
        status()->_aiGenerationManager->launchByHand(bird);
        bird->transform().setPosition(at);
        auto* body = bird->getComponent<engine::Rigidbody>();
        body->setKinematic(true);
        ctx.step(1);
        return bird;
    }
};

TEST_F(DepthCuesTest, EveryEggAndEveryBirdInPlayHasAShadowUnderItThatSpreadsAndFadesWithHeight) {
    play();
    for (const char* egg : {"Eggs/EggRed", "Eggs/EggBlue", "Eggs/EggWhite", "Eggs/EggGreen", "Eggs/EggPink"}) {
        GameObject* s = shadowOf(egg);
        ASSERT_NE(nullptr, s) << egg;
        EXPECT_TRUE(s->activeInHierarchy()) << egg;
        const engine::Vector3 at = GameObject::find(egg)->transform().position(), p = s->transform().position();
        EXPECT_NEAR(at.x, p.x, 1e-4f) << egg;
        EXPECT_NEAR(at.z, p.z, 1e-4f) << egg;
        EXPECT_LT(p.y, at.y) << egg << ": under it";
    }
    for (int i = 1; i <= 6; ++i) {
        GameObject* s = shadowOf("Birds/Bird" + std::to_string(i));
        ASSERT_NE(nullptr, s);
        EXPECT_FALSE(s->activeSelf()) << "a parked bird casts none";
    }
    GameObject* bird = birdAt({2, 1.5f, 30});
    GameObject* s = shadowOf("Birds/Bird1");
    ASSERT_TRUE(s->activeSelf());
    EXPECT_NEAR(2.0f, s->transform().position().x, 1e-4f);
    EXPECT_NEAR(30.0f, s->transform().position().z, 1e-4f);
    EXPECT_NEAR(0.05f, s->transform().position().y, 1e-4f) << "on the ground";
    const float lowSize = s->transform().localScale().x;
    const float lowAlpha = s->getComponent<engine::MeshRenderer>()->color.a;
    bird->transform().setPosition({2, 14, 30});
    ctx.step(1);
    EXPECT_GT(s->transform().localScale().x, lowSize) << "wider";
    EXPECT_LT(s->getComponent<engine::MeshRenderer>()->color.a, lowAlpha) << "fainter";
    EXPECT_GT(s->getComponent<engine::MeshRenderer>()->color.a, 0.0f);

    // A cracked egg leaves the nest, and its shadow with it.
    GameObject* red = GameObject::find("Eggs/EggRed");
    GameObject* redShadow = shadowOf("Eggs/EggRed");
    red->setActive(false);
    ctx.step(1);
    EXPECT_FALSE(redShadow->activeSelf());
}

} // namespace
} // namespace screentest
