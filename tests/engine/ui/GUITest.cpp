// The immediate GUI: buttons click only in the release frame of a press inside them, the
// matrix turns draws and hit tests about a pivot and resets every frame, and what onGUI draws
// lands on top of the canvas in the render system's queue.
#include "ClickRecorder.h"

#include <functional>

#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/GUI.h"

using namespace engine;
using namespace uitest;

namespace {

// Runs a function in its onGUI hook.
class Painter : public Component {
public:
    std::function<void()> draw;
    void onGUI() override {
        if (draw) draw();
    }
};

class GUITest : public UIFixture {
protected:
    Painter* painter(std::function<void()> draw) {
        auto* p = e.createGameObject("Panel")->addComponent<Painter>();
        p->draw = std::move(draw);
        return p;
    }
    // GUI coordinates (top-left origin) to pointer pixels (bottom-left origin).
    static Vector2 px(float x, float y) { return {x, kHeight - y}; }
};

TEST_F(GUITest, AButtonIsTrueOnlyInTheFrameOfAClickInsideIt) {
    std::vector<bool> results;
    painter([&] { results.push_back(GUI::button({100, 100, 200, 50}, "Submit Score")); });
    ctx.step();
    const Vector2 in = px(150, 120), in2 = px(290, 140), out = px(400, 120);
    struct Case {
        const char* what;
        std::vector<std::pair<PointerPhase, Vector2>> perFrame; // one event a frame
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"press, hold, release inside",
         {{PointerPhase::Down, in}, {PointerPhase::Move, in2}, {PointerPhase::Up, in2}},
         {false, false, true}},
        {"pressed outside, released inside",
         {{PointerPhase::Down, out}, {PointerPhase::Move, in}, {PointerPhase::Up, in}},
         {false, false, false}},
        {"pressed inside, released outside",
         {{PointerPhase::Down, in}, {PointerPhase::Move, out}, {PointerPhase::Up, out}},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        for (auto& [phase, at] : c.perFrame) {
            Input::injectPointer(phase, at);
            ctx.step();
        }
        ctx.step(); // the frame after the release
        std::vector<bool> expected = c.expected;
        expected.push_back(false);
        EXPECT_EQ(expected, results);
    }
    results.clear();
    Input::injectPointer(PointerPhase::Down, in);
    Input::injectPointer(PointerPhase::Up, in);
    ctx.step(); // a quick click within one frame
    EXPECT_EQ(std::vector<bool>{true}, results);
}

TEST_F(GUITest, RotateAroundPivotTurnsTheFollowingDrawsClockwise) {
    auto tex = putTexture("indicator");
    bool rotate = true;
    painter([&] {
        if (rotate) {
            GUI::rotateAroundPivot(30, {100, 100});
            GUI::rotateAroundPivot(60, {100, 100}); // composes: 90 in all
        }
        GUI::drawTexture({100, 80, 40, 20}, tex);
    });
    ctx.step();
    ASSERT_EQ(1u, uiSystem->guiQuads().size());
    // GUI corners (100,80) (140,80) (140,100) (100,100) turn 90 degrees clockwise about
    // (100,100): to (120,100) (120,140) (100,140) (100,100). Quads are in bottom-left pixels,
    // picture corners bottom-left, bottom-right, top-right, top-left.
    const Vector2 expected[4] = {px(100, 100), px(100, 140), px(120, 140), px(120, 100)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, uiSystem->guiQuads()[0].corners[i].x, 1e-3);
        EXPECT_NEAR(expected[i].y, uiSystem->guiQuads()[0].corners[i].y, 1e-3);
    }
    rotate = false;
    ctx.step(); // the matrix starts every frame as identity
    ASSERT_EQ(1u, uiSystem->guiQuads().size());
    EXPECT_EQ(px(100, 100), uiSystem->guiQuads()[0].corners[0]);
    EXPECT_EQ(px(140, 80), uiSystem->guiQuads()[0].corners[2]);
}

TEST_F(GUITest, ARotatedButtonIsHitWhereItIsDrawn) {
    std::vector<bool> results;
    painter([&] {
        const Matrix4x4 saved = GUI::matrix();
        GUI::rotateAroundPivot(90, {400, 120}); // 200 x 40 about its centre: now 40 x 200
        results.push_back(GUI::button({300, 100, 200, 40}, "Turned"));
        GUI::setMatrix(saved);
        EXPECT_EQ((Vector2{10, 10}), GUI::toScreen({10, 10}));
    });
    ctx.step();
    results.clear();
    Input::injectPointer(PointerPhase::Down, px(400, 200)); // inside only as drawn
    Input::injectPointer(PointerPhase::Up, px(400, 200));
    ctx.step();
    Input::injectPointer(PointerPhase::Down, px(480, 120)); // inside only as laid out
    Input::injectPointer(PointerPhase::Up, px(480, 120));
    ctx.step();
    EXPECT_EQ((std::vector<bool>{true, false}), results);
}

TEST_F(GUITest, LabelsAndColourTintTheirQuads) {
    painter([&] {
        GUI::setColor({1, 0, 0, 0.5f});
        GUI::label({10, 10, 300, 40}, "Background Ads State : Activate", 18);
        GUI::drawTexture({0, 0, 10, 10}, nullptr); // nothing to draw
    });
    ctx.step();
    ASSERT_EQ(1u, uiSystem->guiQuads().size());
    const ScreenQuad& q = uiSystem->guiQuads()[0];
    EXPECT_EQ((Color{1, 0, 0, 0.5f}), q.color);
    ASSERT_NE(nullptr, q.texture);
    EXPECT_EQ(px(10, 10), q.corners[3]) << "upper-left anchor: the text's top-left at the rectangle's";
    EXPECT_EQ(static_cast<float>(q.texture->width()), q.corners[1].x - q.corners[0].x);
}

// With a render system (null backend) the canvas and then the immediate GUI reach its queue.
TEST(GUIOrder, CanvasThenImmediateGuiReachTheRenderer) {
    registerRenderTypes();
    registerUITypes();
    Input::reset();
    Engine e;
    auto rs = createRenderSystem(RenderMode::Null, 640, 480);
    RenderSystem* render = rs.get();
    dynamic_cast<NullBackend&>(render->backend()).setRecording(true);
    e.addSystem(std::move(rs));
    e.addSystem(std::make_unique<InputSystem>());
    e.addSystem(std::make_unique<UISystem>());
    auto tex = putTexture("square");
    GameObject* g = e.createGameObject("Icon");
    g->transform().setPosition({0.5f, 0.5f, 0});
    g->transform().setLocalScale({0.25f, 0.25f, 1});
    g->addComponent<Image>()->texture = tex;
    auto* p = e.createGameObject("Panel")->addComponent<Painter>();
    p->draw = [&] { GUI::drawTexture({0, 0, 64, 64}, tex, {0, 1, 0, 1}); };
    e.step(0.02f);
    const auto& quads = dynamic_cast<NullBackend&>(render->backend()).screenQuads();
    ASSERT_EQ(2u, quads.size());
    EXPECT_EQ((Vector2{240, 180}), quads[0].corners[0]) << "the canvas image, 160 x 120 centred";
    EXPECT_EQ((Color{0, 1, 0, 1}), quads[1].color) << "the GUI texture on top";
    EXPECT_EQ((Vector2{0, 416}), quads[1].corners[0]);
}

} // namespace
