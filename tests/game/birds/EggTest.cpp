// Cracked eggs and their splash: the crack sound, the splash over the egg on the screen, its
// per-frame fade in every game state, and what a restart removes.
#include "tests/game/GameBuilders.h"
#include "tests/support/Fields.h"

namespace gdtest {
namespace {

class EggTest : public GameTest {
protected:
    EggTest() {
        makeSession();
        ctx.step(1);
    }
    // Builds a pop-up layout that starts at this opacity, adds the fading component to its JSON
    // and parses the result, so a test gets a splash template without an asset file.
    engine::Template splash(float alpha) {
        nlohmann::json o = popUpLayout("Splash", alpha, false);
        o["components"].push_back({{"type", "EggLiquidManager"}});
        return engine::Layout::parseTemplate(o, "Splash");
    }
    // Frames a splash of this opacity lives, counting the one whose step removes it.
    int lifetime(float alpha) {
        // The reference turns false once the object is destroyed, and the loop below relies on
        // that to end.
        engine::Ref<GameObject> ref(
            engine::instantiate(splash(alpha), {0.5f, 0.5f, 0}, engine::Quaternion::identity()));
        int n = 0;
        // The limit of 1000 frames turns a splash that never goes away into a failed comparison
        // instead of an endless loop.
        while (ref && n < 1000) {
            ctx.step(1);
            ++n;
        }
        return n;
    }
};

struct SplashCase {
    const char* name;
    float alpha;
    gd::_gameStates state;
    int frames;
};

class SplashTest : public EggTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashTest, FadesByAFixedStepPerFrameWhateverTheState) {
    const auto& c = GetParam();
    // The state is written straight into the private field, so none of the side effects of a real
    // pause or game over mix into the fade.
    gdtest::field<gd::_gameStates>(*status, "_currentState") = c.state;
    EXPECT_EQ(c.frames, lifetime(c.alpha));
}

// A frame takes 0.005 off the opacity. From 0.5 that is 100 frames to reach zero and one more for
// the removal, so 101; from 1.0 it is 200 + 1 = 201.
INSTANTIATE_TEST_SUITE_P(Cases, SplashTest,
                         ::testing::Values(SplashCase{"halfOpaque_running", 0.5f, gd::RUNNING, 101},
                                           SplashCase{"opaque_running", 1.0f, gd::RUNNING, 201},
                                           SplashCase{"halfOpaque_paused", 0.5f, gd::PAUSED, 101},
                                           SplashCase{"halfOpaque_gameOver", 0.5f, gd::GAMEOVER, 101},
                                           SplashCase{"halfOpaque_notStarted", 0.5f, gd::NOT_STARTED, 101}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EggTest, TheSplashOpacityFollowsItsFade) {
    GameObject* s = engine::instantiate(splash(0.5f), {0.5f, 0.5f, 0}, engine::Quaternion::identity());
    auto* image = s->getComponent<engine::Image>();
    auto* fade = s->getComponent<gd::EggLiquidManager>();
    ctx.step(1);
    EXPECT_FLOAT_EQ(0.495f, fade->alpha);
    EXPECT_EQ(fade->alpha, image->color.a);
    // Ten frames have now passed: 0.5 - 10 * 0.005 = 0.45. The tolerance absorbs the rounding of
    // repeated subtraction.
    ctx.step(9);
    EXPECT_NEAR(0.45f, image->color.a, 1e-5f);
    EXPECT_EQ((engine::Color{0.5f, 0.5f, 0.5f, image->color.a}), image->color) << "colour kept";
}

TEST_F(EggTest, ACrackedEggPlaysItsSoundAndThrowsItsSplashOverTheEgg) {
    engine::Template t = crackedEgg("CrackedEggBlue");
    GameObject* cracked = engine::instantiate(t, {2, 1, 10}, engine::Quaternion::identity());
    auto* component = cracked->getComponent<gd::CrackedEggs>();
    component->_crackSound = flickClip;
    component->_eggLiquid = splash(1.0f);
    ctx.step(1);
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots());
    // The sound object stands at the world origin, not at the egg.
    EXPECT_EQ(Vector3::zero(), ctx.first("One shot audio")->transform().position());
    GameObject* s = ctx.first("Splash(Clone)");
    ASSERT_NE(nullptr, s);
    Vector3 px = camera->worldToScreenPoint({2, 1, 10});
    // A splash is placed in fractions of the screen with z 0, so the egg's world position goes
    // through the camera and is divided by the screen size.
    expectNear({px.x / kScreenW, px.y / kScreenH, 0}, s->transform().position(), 1e-6f);
    EXPECT_EQ(engine::Quaternion::identity(), s->transform().rotation());
    // More frames pass because a crack handled again on each frame would show up here as extra
    // splashes.
    ctx.step(3);
    EXPECT_EQ(1, ctx.count("Splash(Clone)")) << "one splash";
}

TEST_F(EggTest, ARestartRemovesCrackedEggsButNotTheSplashesStillFading) {
    startGame();
    for (int i = 0; i < 2; ++i) {
        GameObject* cracked =
            engine::instantiate(crackedEgg("CrackedEggRed"), {float(i), 1, 5}, engine::Quaternion::identity());
        cracked->getComponent<gd::CrackedEggs>()->_eggLiquid = splash(1.0f);
    }
    ctx.step(5);
    ASSERT_EQ(2, ctx.count("CrackedEggRed(Clone)"));
    ASSERT_EQ(2, ctx.count("Splash(Clone)"));
    status->RestartNow();
    ctx.step(1);
    EXPECT_EQ(0, ctx.count("CrackedEggRed(Clone)"));
    EXPECT_EQ(2, ctx.count("Splash(Clone)"));
    // With the 5 + 1 frames before, this makes 206, more than the 201 an opaque splash lives.
    ctx.step(200);
    EXPECT_EQ(0, ctx.count("Splash(Clone)")) << "they fade out on their own";
}

} // namespace
} // namespace gdtest
