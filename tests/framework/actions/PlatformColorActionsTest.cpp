// Colour actions on a canvas image and on the ambient light: the fixed steps per frame at any
// frame rate, and the screen transition's hold-then-fade.
#include "ActionBuilders.h"

#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/PlatformColorActions.h"

using namespace actiontest;
using engine::Color;
using gd::ActionState;

namespace {
class PlatformColorTest : public ActionTest {
protected:
    PlatformColorTest() { gd::registerPlatformActionTypes(); }
    ~PlatformColorTest() override { engine::RenderSettings::reset(); }
};
} // namespace

// Alpha 0.98 after the first frame, about 0.5 after the 25th, just above 0 after the 50th and
// exactly 0 on the 51st, whatever the frame time and its cap.
TEST_F(PlatformColorTest, ImageFadeTakesFiftyOneFramesAtAnyFrameRate) {
    struct Rate {
        float frameTime, cap;
    };
    for (Rate r : {Rate{1.0f / 60, 0.3333333f}, Rate{1.0f / 30, 0.3333333f}, Rate{1.0f / 30, 0.01f}}) {
        engine::Time::setMaximumDeltaTime(r.cap);
        auto* image = eng.createGameObject("Logo")->addComponent<engine::Image>();
        image->color = Color(1, 1, 1, 1);
        auto* fade = add<gd::CChangeColorGUITexture>();
        fade->actionWith(image, Color(1, 1, 1, 0), 1.0f);
        int hookFrame = 0;
        fade->internalAnimationCallBack = [&](gd::CAction*) { hookFrame = engine::Time::frameCount(); };
        fade->runAction();
        const int start = engine::Time::frameCount();
        eng.step(r.frameTime);
        EXPECT_FLOAT_EQ(image->color.a, 0.98f);
        ctx.step(24, r.frameTime);
        EXPECT_NEAR(image->color.a, 0.5f, 1e-5f);
        ctx.step(25, r.frameTime);
        EXPECT_GT(image->color.a, 0.0f);
        EXPECT_LT(image->color.a, 1e-5f);
        eng.step(r.frameTime);
        EXPECT_EQ(hookFrame - start, 51) << "frame time " << r.frameTime << ", cap " << r.cap;
        EXPECT_EQ(image->color, Color(1, 1, 1, 0));
        EXPECT_EQ(fade->meState, ActionState::ActionComplete);
    }
}

TEST_F(PlatformColorTest, ImageFadeWithoutImageNeverStarts) {
    auto* fade = add<gd::CChangeColorGUITexture>();
    fade->actionWith(nullptr, Color(0, 0, 0, 0), 0.25f);
    fade->internalAnimationCallBack = noting("fade");
    fade->runAction();
    ctx.step(20, 0.02f);
    EXPECT_EQ(fade->meState, ActionState::ActionNotRunning);
    EXPECT_TRUE(events.empty());
}

// The screen transition: the light stays white for 1 s of game time, then fades to black.
TEST_F(PlatformColorTest, AmbientLightHoldsWhiteForADelayThenFadesToBlack) {
    engine::RenderSettings::setAmbientLight(Color::white());
    auto* delay = add<gd::CDelayTime>();
    delay->_duration = 1.0f;
    auto* fade = add<gd::CScreenChangeColor>();
    fade->actionWith(Color(0, 0, 0, 1), 1.0f);
    auto* seq = add<gd::CSequence>();
    seq->actionWithActions({delay, fade});
    seq->internalAnimationCallBack = noting("transition");
    seq->runAction();
    ctx.step(29, 1.0f / 30);
    EXPECT_EQ(engine::RenderSettings::ambientLight(), Color::white());
    EXPECT_EQ(fade->meState, ActionState::ActionNotRunning);
    ctx.step(1, 1.0f / 30); // 1 s of game time: the delay ends and the fade starts
    EXPECT_EQ(fade->meState, ActionState::ActionRun);
    EXPECT_EQ(fade->_StartColor, (engine::Vector4{1, 1, 1, 1}));
    // The fade steps after the delay in each frame, so its first step falls in frame 30 and
    // its 51st in frame 80.
    ctx.step(49, 1.0f / 30);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(engine::RenderSettings::ambientLight().r, 0.0f);
    ctx.step(1, 1.0f / 30);
    EXPECT_EQ(events, std::vector<std::string>{"transition@80"});
    Color end = engine::RenderSettings::ambientLight();
    EXPECT_NEAR(end.r, 0.0f, 1e-6f);
    EXPECT_NEAR(end.g, 0.0f, 1e-6f);
    EXPECT_NEAR(end.b, 0.0f, 1e-6f);
    EXPECT_EQ(end.a, 1.0f);
}
