// The sample layout content/scenes/CanvasDemo.json loads with the generated textures and renders
// at a landscape and a portrait size; its buttons are where they are drawn. Each frame is
// written to <test temp dir>/gd_CanvasDemo_WxH.png for a person to look at.
#include "ClickRecorder.h"

#include <filesystem>
#include <iostream>

#include "engine/core/Layout.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"

using namespace engine;
using namespace uitest;

namespace {

class CanvasDemoTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(GD_ASSETS_DIR) / "textures" / "bg.png"))
            GTEST_SKIP() << "no generated textures in " << GD_ASSETS_DIR;
    }
};

TEST_P(CanvasDemoTest, LoadsRendersAndHitsWhereItDraws) {
    const auto [w, h] = GetParam();
    gdtest::TestContext ctx({.width = w,
                             .height = h,
                             .render = gdtest::RenderChoice::Offscreen,
                             .input = true,
                             .ui = true,
                             .registerTypes =
                                 [] {
                                     registerRenderTypes();
                                     registerUITypes();
                                 },
                             .content = true,
                             .scenes = {"CanvasDemo"}});
    const bool gl = ctx.offscreen();
    UISystem* uiSystem = ctx.ui();
    ASSERT_EQ("", ctx.loadScene("CanvasDemo"));
    ctx.step(3);

    // Every item draws; the pop-up at the scene root is last.
    EXPECT_EQ(GameObject::find("ScorePopUp"), &Canvas::elementsInDrawOrder().back()->gameObject());
    EXPECT_GE(uiSystem->canvasQuads().size(), 15u);

    // The middle of each drawn button picture is that button; the label passes to its button.
    for (const char* name : {"PlayButton", "SoundButton", "HelpButton", "StatsButton", "VideoButton"}) {
        SCOPED_TRACE(name);
        const Rect r = GameObject::find(name)->getComponent<Image>()->screenRect();
        ASSERT_FALSE(r.empty());
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.xMax(), static_cast<float>(w));
        CanvasElement* hit = Canvas::elementAt({r.center().x, r.y + 2});
        ASSERT_NE(nullptr, hit);
        EXPECT_EQ(GameObject::find(name)->getComponent<Button>(), buttonFor(*hit));
    }
    // The pop-up lets presses through to what is under it.
    const Rect pop = GameObject::find("ScorePopUp")->getComponent<Image>()->screenRect();
    const CanvasElement* under = Canvas::elementAt(pop.center());
    EXPECT_TRUE(!under || under->gameObject().name() != "ScorePopUp");

    if (!gl) GTEST_SKIP() << "offscreen OpenGL unavailable: layout checked, nothing drawn";
    int cw = 0, ch = 0;
    auto rgb = ScreenCapture::captureRGB(cw, ch);
    ASSERT_EQ(w, cw);
    ASSERT_EQ(h, ch);
    const std::uint8_t* top = &rgb[(static_cast<std::size_t>(2) * w + 2) * 3]; // near the top-left corner
    EXPECT_GT(top[2], 150) << "the sky background fills the screen";
    const std::string path =
        ::testing::TempDir() + "gd_CanvasDemo_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    EXPECT_TRUE(ScreenCapture::writePng(path, rgb, cw, ch));
    std::cout << "canvas demo frame: " << path << "\n";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasDemoTest, ::testing::Values(std::pair{1280, 720}, std::pair{800, 1280}),
                         [](const auto& test) {
                             return std::to_string(test.param.first) + "x" + std::to_string(test.param.second);
                         });

} // namespace
