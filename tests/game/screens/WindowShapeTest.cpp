// The game scene at every window shape: the camera frames the field for the shape (the egg row
// low, the launch row high, every launch point in view, a bird there big enough to see), keeps
// the design framing of its viewport and draws the whole window, the HUD sits in the screen's
// corners, and a bird in the part of the world that the design frame does not see is still
// flicked and scored.
#include "tests/game/ScreenDriver.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "framework/gui/Resizing.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/screens/ScreenDesignFit.h"

namespace screentest {
namespace {

struct Shape {
    int width, height;
    // The least a bird's body spans where it is thrown, pixels: 12 on the desktop's and the
    // phone's usual shapes; elsewhere a sixtieth of the shorter side (a short landscape window
    // has few pixels for the whole approach).
    float birdPixels() const {
        if ((width == 1280 && height == 720) || (width == 390 && height == 844)) return 12.0f;
        return static_cast<float>(std::min(width, height)) / 60.0f;
    }
};

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class WindowShapeTest : public ScreensTest, public ::testing::WithParamInterface<Shape> {
protected:
    WindowShapeTest() : ScreensTest(GetParam().width, GetParam().height) {}

    float W() const { return static_cast<float>(GetParam().width); }
    float H() const { return static_cast<float>(GetParam().height); }

    // Starts a game straight from the home screen, with the launcher held back.
    void play() {
        engine::Preferences::setInt("Help", 1);
        loadGame();
        press("PlayButton");
        ASSERT_EQ(gd::RUNNING, state());
        ASSERT_TRUE(settle()) << "the HUD settles";
        status()->_aiGenerationManager->_delay = 1e9f;
    }
    // A pixel outside the design frame where the shape has room beside or above it, else one
    // near the frame's left edge; always above the horizon, where a bird 30 units out is clear
    // of the ground.
    Vector2 outsideTheFrame(const gd::DesignBox& box) const {
        if (box.rect.x > 0.02f) return {box.rect.x * W() * 0.5f, H() * 0.7f};
        if (box.rect.y > 0.02f) return {W() * 0.3f, H() * (1.0f - box.rect.y * 0.5f)};
        return {W() * 0.1f, H() * 0.7f};
    }
};

TEST_P(WindowShapeTest, TheViewFillsTheWindowTheHudHoldsTheCornersAndABirdThereIsFlicked) {
    play();
    const gd::DesignBox box = gd::DesignBox::current();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(box.rect, camera->rect) << "the viewport keeps the design framing";
    EXPECT_EQ((engine::Vector4{0, 0, W(), H()}), camera->drawnPixelRect()) << "and the picture covers the window";

    // Score top left, pause top right, power-up bottom right: at their design distance from the
    // screen's own edges, in pixels of the box each is fitted in (larger than the screen's fit
    // where a button would be smaller than a finger).
    const gd::ScreenDesignFit* hud = screen()->gameObject().getComponent<gd::ScreenDesignFit>();
    ASSERT_NE(nullptr, hud);
    const float boxW = hud->box().rect.z * W(), boxH = hud->box().rect.w * H();
    const Vector2 score = centreOf("ScorePlate"), pause = centreOf("PauseButton");
    EXPECT_NEAR(0.166f * boxW, score.x, 1.0f);
    EXPECT_NEAR(H() - (1 - 0.9309f) * boxH, score.y, 1.0f);
    EXPECT_NEAR(W() - (1 - 0.9388f) * boxW, pause.x, 1.0f);
    EXPECT_NEAR(H() - (1 - 0.9309f) * boxH, pause.y, 1.0f);
    GameObject* icon = GameObject::find("AttemptIcon");
    ASSERT_NE(nullptr, icon);
    const Vector2 power = icon->getComponent<engine::Image>()->screenRect(GetParam().width, GetParam().height).center();
    const gd::DesignBox& powerBox = GameObject::find("SuperFlick")->getComponent<gd::ScreenDesignFit>()->box();
    EXPECT_NEAR(W() - (1 - 0.91f) * powerBox.rect.z * W(), power.x, 1.0f);
    EXPECT_NEAR(0.13f * powerBox.rect.w * H(), power.y, 1.0f);

    // A bird hanging still 30 units down the ray through a pixel outside the design frame.
    const Vector2 target = outsideTheFrame(box);
    GameObject* bird = GameObject::find("Bird1");
    ASSERT_NE(nullptr, bird);
    auto* launcher = status()->_aiGenerationManager.get();
    launcher->launchByHand(bird); // in flight, as thrown
    const engine::Ray ray = camera->screenPointToRay({target.x, target.y, 0});
    bird->transform().setPosition(ray.origin + ray.direction * 30.0f);
    auto* body = bird->getComponent<engine::Rigidbody>();
    body->setKinematic(false);
    body->setUseGravity(false);
    body->setVelocity({0.01f, 0, 0});
    ctx.step(1);
    const engine::Vector3 seen = camera->worldToScreenPoint(bird->transform().position());
    EXPECT_NEAR(target.x, seen.x, 1.0f);
    EXPECT_NEAR(target.y, seen.y, 1.0f);

    const float off = std::max(80.0f, H() * 0.12f); // from beside the bird to beyond it
    const Vector2 from = target - Vector2{off, 0}, to = target + Vector2{off, 0};
    engine::Input::injectPointer(engine::PointerPhase::Down, from);
    ctx.step(1);
    for (int i = 1; i <= 8; ++i) {
        engine::Input::injectPointer(engine::PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / 8.0f));
        ctx.step(1);
    }
    engine::Input::injectPointer(engine::PointerPhase::Up, to);
    ctx.step(2);
    EXPECT_EQ(1, gd::PlayStats::current().flicks) << "the bird there is flung";
    EXPECT_GE(gd::ScoreManager::instance->GetScore(), 100) << "and scored";
}

TEST_P(WindowShapeTest, TheFieldFillsTheScreenAndABirdAtItsLaunchIsBigEnoughToSee) {
    play();
    ctx.step(1);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(nullptr, camera);
    auto fractionOf = [&](const std::string& path) {
        GameObject* o = GameObject::find(path);
        EXPECT_NE(nullptr, o) << path;
        const engine::Vector3 p = camera->worldToScreenPoint(o ? o->transform().position() : engine::Vector3{});
        return Vector2{p.x / W(), p.y / H()};
    };
    // The egg row in the lower part, the launch row well above it, the birds' approach between.
    const Vector2 eggs = fractionOf("EggsCentre"), launch = fractionOf("LaunchPoints/LaunchPoint3");
    EXPECT_NEAR(0.5f, eggs.x, 0.01f);
    EXPECT_GE(eggs.y, 0.17f);
    EXPECT_LE(eggs.y, 0.28f);
    EXPECT_GE(launch.y, 0.62f);
    EXPECT_LE(launch.y, 0.76f);
    // Both ends of the egg row stay on the screen with a margin.
    for (const char* egg : {"Eggs/EggRed", "Eggs/EggPink"}) {
        const Vector2 at = fractionOf(egg);
        EXPECT_GT(at.x, 0.05f) << egg;
        EXPECT_LT(at.x, 0.95f) << egg;
    }

    // A bird is first seen where it is thrown: every launch point is in view, and a bird's body
    // there (its sphere, wings aside) is big enough to see.
    GameObject* body = GameObject::find("Birds/Bird1/InnerBody");
    ASSERT_NE(nullptr, body);
    const float diameter = body->transform().lossyScale().x; // the unit sphere, scaled
    for (int i = 1; i <= 5; ++i) {
        const std::string point = "LaunchPoints/LaunchPoint" + std::to_string(i);
        const Vector2 at = fractionOf(point);
        EXPECT_GT(at.x, 0.0f) << point;
        EXPECT_LT(at.x, 1.0f) << point;
        EXPECT_LT(at.y, 1.0f) << point;
        const engine::Vector3 centre = GameObject::find(point)->transform().position();
        const engine::Vector3 side = camera->transform().right() * (diameter / 2);
        const float across = camera->worldToScreenPoint(centre + side).x - camera->worldToScreenPoint(centre - side).x;
        EXPECT_GE(across, GetParam().birdPixels()) << "a bird at " << point;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapeTest,
                         ::testing::Values(Shape{1280, 720}, Shape{2400, 1080}, Shape{800, 1280}, Shape{390, 844},
                                           Shape{844, 390}, Shape{1024, 768}, Shape{640, 480}, Shape{500, 700}),
                         shapeName);

} // namespace
} // namespace screentest
