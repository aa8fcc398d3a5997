// The loading scene's picture: shown only with both pictures, the background centred at its own
// size, the indicator turned about a point 20 pixels above the centre by the angle before this
// frame's turn, the angle kept below a full turn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "framework/ads/LoadingOverlay.h"

namespace {

struct LoadingOverlayTest : ::testing::Test {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    engine::UISystem* ui = nullptr;
    gd::LoadingOverlay* overlay = nullptr;

    void SetUp() override {
        auto system = std::make_unique<engine::UISystem>();
        ui = system.get();
        engine->addSystem(std::move(system));
        engine::Screen::setSize(801, 601);
        overlay = engine->createGameObject("Loading")->addComponent<gd::LoadingOverlay>();
    }
    static std::shared_ptr<engine::Texture> picture(int w, int h) {
        return std::make_shared<engine::Texture>(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255));
    }
    // The quad's corner that was the rectangle's top-left (GUI pixels) before turning, in the
    // quads' bottom-left origin: the corners run bottom-left, bottom-right, top-right, top-left.
    static engine::Vector2 topLeft(const engine::ScreenQuad& q) { return q.corners[3]; }
};

TEST_F(LoadingOverlayTest, DrawsTheBackgroundCentredAndTheIndicatorTurnedAboutThePivot) {
    overlay->bg = picture(301, 201);
    overlay->indicator = picture(65, 33);
    const float W = 801, H = 601, px = W / 2, py = H / 2 - 20; // pivot, GUI pixels
    float angle = 0;
    // Frames capped at a third of a second, at 200 degrees per second: eight go past a full turn.
    for (int frame = 0; frame < 8; ++frame) {
        engine->step(0.5f);
        ASSERT_EQ(ui->guiQuads().size(), 2u) << "frame " << frame;
        engine::Vector2 bg = topLeft(ui->guiQuads()[0]);
        EXPECT_NEAR(bg.x, W / 2 - 301 / 2.f, 0.05f);
        EXPECT_NEAR(bg.y, H - (H / 2 - 201 / 2.f), 0.05f);
        // The indicator's top-left corner (exact halves) turned clockwise on screen by the angle
        // before this frame's turn.
        float x = px - 65 / 2.f, y = py - 33 / 2.f;
        float a = angle * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
        engine::Vector2 turned{px + c * (x - px) - s * (y - py), py + s * (x - px) + c * (y - py)};
        engine::Vector2 drawn = topLeft(ui->guiQuads()[1]);
        EXPECT_NEAR(drawn.x, turned.x, 0.05f) << "frame " << frame;
        EXPECT_NEAR(drawn.y, H - turned.y, 0.05f) << "frame " << frame;
        angle += overlay->speed * engine::Time::deltaTime();
        if (angle >= 360) angle -= 360;
        EXPECT_NEAR(overlay->rotAngle, angle, 1e-3) << "frame " << frame;
        EXPECT_LT(overlay->rotAngle, 360.f);
    }
}

TEST_F(LoadingOverlayTest, DrawsNothingWithoutBothPictures) {
    overlay->bg = picture(300, 200);
    engine->step(0.5f);
    EXPECT_TRUE(ui->guiQuads().empty());
    EXPECT_EQ(overlay->rotAngle, 0);
    overlay->bg.reset();
    overlay->indicator = picture(64, 64);
    engine->step(0.5f);
    EXPECT_TRUE(ui->guiQuads().empty());
}

} // namespace
