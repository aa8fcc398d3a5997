// The demo layout content/scenes/SpriteDemo.json: its sprite batch is one draw of every shown
// sprite with the sheet's material, the spinning star steps through its frames, the egg's
// sprite data binds and looks its frame up, and on offscreen GL each sprite shows in its colour
// where it stands. The GL frame is written to <test temp dir>/gd_SpriteDemo.png for a person
// to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ScreenCapture.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/sprites/SpriteData.h"
#include "framework/sprites/SpriteTypes.h"
#include "tests/support/TestContext.h"

using namespace engine;

namespace {

class SpriteDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(GD_ASSETS_DIR) / "textures" / "sprite_sheet.png"))
            GTEST_SKIP() << "no generated textures in " << GD_ASSETS_DIR;
    }
    // The test context of the demo, drawn by the null renderer or offscreen GL.
    static gdtest::ContextOptions demo(gdtest::RenderChoice render) {
        return {.render = render,
                .registerTypes =
                    [] {
                        registerRenderTypes();
                        gd::registerSpriteTypes();
                    },
                .content = true,
                .scenes = {"SpriteDemo"}};
    }
};

TEST_F(SpriteDemoTest, TheBatchIsOneDrawOfEveryShownSprite) {
    gdtest::TestContext ctx(demo(gdtest::RenderChoice::Null));
    Engine& e = ctx.engine();
    LogCapture& log = ctx.log();
    auto* backend = dynamic_cast<NullBackend*>(&ctx.render()->backend());
    ASSERT_NE(backend, nullptr);
    ASSERT_EQ("", ctx.loadScene("SpriteDemo"));
    e.step(0.02f);
    e.step(0.02f);

    auto* batch = GameObject::find("Batch")->getComponent<SpriteManager>();
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(batch->material);
    EXPECT_EQ(batch->material->name(), "sprite_sheet");
    ASSERT_EQ(batch->sprites().size(), 11u);
    ASSERT_EQ(backend->passes().size(), 1u);
    const RenderPass& pass = backend->passes()[0];
    EXPECT_TRUE(pass.opaque.empty());
    ASSERT_EQ(pass.transparent.size(), 1u) << "the whole batch is one draw";
    const DrawItem& draw = pass.transparent[0];
    EXPECT_EQ(draw.material, batch->material.get());
    EXPECT_EQ(draw.mesh->vertices().size(), 10u * 4) << "the hidden sprite is left out";
    EXPECT_EQ(draw.mesh->triangleCount(), 10 * 2);

    // The egg's corners in the mesh: where its object is, in its colour, showing its cell.
    const auto* egg = GameObject::find("Batch/Egg")->getComponent<Sprite>();
    std::size_t eggIndex = 0;
    while (batch->sprites()[eggIndex] != egg) ++eggIndex;
    const Vertex& bottomLeft = draw.mesh->vertices()[eggIndex * 4];
    EXPECT_NEAR(bottomLeft.position.x, -4.5f - 1.1f, 1e-4f);
    EXPECT_NEAR(bottomLeft.position.y, -1.0f - 1.1f, 1e-4f);
    EXPECT_EQ(bottomLeft.color, egg->color());
    EXPECT_EQ(bottomLeft.uv, (Vector2{0, 0}));
    EXPECT_NEAR(bottomLeft.normal.z, -1.0f, 1e-5f) << "facing the camera";

    // The sprite data found its batch and atlas, and says the frame is not in the atlas.
    auto* data = GameObject::find("Batch/Egg")->getComponent<gd::SpriteData>();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->mbInitialized);
    EXPECT_EQ(data->_Sprite.get(), egg);
    EXPECT_TRUE(log.contains("Sprite frame named egg unavailable"));

    // The spinning star steps through the four cells of the top row at 8 frames a second, for
    // ever; the slow star plays its spin twice and stays on the last cell.
    const auto* star = GameObject::find("Batch/SpinningStar")->getComponent<Sprite>();
    const auto* slow = GameObject::find("Batch/SlowStar")->getComponent<Sprite>();
    ASSERT_NE(star->playingAnimation(), nullptr);
    std::vector<float> shownU;
    for (int i = 0; i < 6; ++i) {
        shownU.push_back(star->uv().x);
        e.step(0.125f);
    }
    EXPECT_EQ(shownU, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0, 0.25f}));
    for (int i = 0; i < 30; ++i) e.step(0.125f);
    EXPECT_NE(star->playingAnimation(), nullptr);
    EXPECT_EQ(slow->playingAnimation(), nullptr);
    EXPECT_EQ(slow->uv(), (Vector4{0.75f, 0.5f, 0.25f, 0.5f}));
}

TEST_F(SpriteDemoTest, EachSpriteShowsInItsColourWhereItStands) {
    gdtest::TestContext ctx(demo(gdtest::RenderChoice::Offscreen));
    Engine& e = ctx.engine();
    if (!ctx.offscreen()) GTEST_SKIP() << "offscreen OpenGL unavailable";
    ASSERT_EQ("", ctx.loadScene("SpriteDemo"));
    e.step(0.02f);
    e.step(0.02f);

    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = ScreenCapture::captureRGB(w, h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The pixel at an object's centre (screen y up, the capture's rows top first).
    auto colourAt = [&](const std::string& path) {
        const Vector3 s = cam->worldToScreenPoint(GameObject::find(path)->transform().position());
        const int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return Color{rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1};
    };
    const Color background = cam->backgroundColor;
    for (const char* name : {"Batch/Egg", "Batch/Ball", "Batch/Heart", "Batch/Bolt", "Batch/SpinningStar"}) {
        SCOPED_TRACE(name);
        const Color want = GameObject::find(name)->getComponent<Sprite>()->color();
        const Color got = colourAt(name);
        EXPECT_NEAR(got.r, want.r, 0.05f);
        EXPECT_NEAR(got.g, want.g, 0.05f);
        EXPECT_NEAR(got.b, want.b, 0.05f);
    }
    // The white frames show white, and the hidden sprite shows the background.
    const Color frame = colourAt("Batch/StarFrame2");
    EXPECT_GT(frame.r, 0.95f);
    EXPECT_GT(frame.b, 0.95f);
    const Color hidden = colourAt("Batch/HiddenBall");
    EXPECT_NEAR(hidden.r, background.r, 0.02f);
    EXPECT_NEAR(hidden.g, background.g, 0.02f);
    EXPECT_NEAR(hidden.b, background.b, 0.02f);

    const std::string path = ::testing::TempDir() + "/gd_SpriteDemo.png";
    EXPECT_TRUE(ScreenCapture::writePng(path));
    std::cout << "demo frame: " << path << "\n";
}

} // namespace
