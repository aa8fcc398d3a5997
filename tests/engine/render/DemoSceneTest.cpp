// The demo layout content/scenes/RenderDemo.json loads through the registry and renders: sky at
// the top, ground at the bottom, eggs in their colours. The frame is written to
// <test temp dir>/gd_RenderDemo.png for a person to look at.
#include <gtest/gtest.h>

#include "RenderBuilders.h"
#include "engine/render/ScreenCapture.h"

using namespace engine;
using rendertest::Rgb;
using rendertest::str;

namespace {

class DemoSceneTest : public rendertest::RenderFixture {};

TEST_F(DemoSceneTest, RendersTheDemoLayoutToAPng) {
    gdtest::AssetRoots repoContent(GD_CONTENT_DIR);
    engine::RenderSystem* rs = ctx.addOffscreenRender(1280, 720);
    if (!rs) GTEST_SKIP() << "offscreen OpenGL unavailable";
    e.setSceneSource(Layout::sceneSource({"RenderDemo"}));
    ASSERT_EQ(e.loadSceneNow("RenderDemo"), "");
    EXPECT_GT(RenderSettings::ambientLight().r, 0.5f) << "the scene's ambient light applies";
    e.step(0.02f);
    e.step(0.02f);
    EXPECT_GT(rs->lastFrameStats().drawCalls, 20);

    int w = 0, h = 0;
    auto rgb = ScreenCapture::captureRGB(w, h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    auto at = [&](Vector3 p) {
        Vector3 s = cam->worldToScreenPoint(p);
        return rendertest::pixelAt(rgb, w, h, static_cast<int>(s.x), static_cast<int>(s.y));
    };
    Rgb red = at(GameObject::find("RedEgg")->transform().position());
    Rgb blue = at(GameObject::find("BlueEgg")->transform().position());
    EXPECT_GT(red.r, red.g + 60) << str(red);
    EXPECT_GT(blue.b, blue.r + 60) << str(blue);
    Rgb sky = rendertest::pixelAt(rgb, w, h, w / 2, h - 3);
    Rgb ground = rendertest::pixelAt(rgb, w, h, w / 2, 3);
    EXPECT_GT(sky.b, sky.r) << str(sky);
    EXPECT_GT(ground.g, ground.b + 40) << str(ground);

    std::string path = ::testing::TempDir() + "/gd_RenderDemo.png";
    EXPECT_TRUE(ScreenCapture::writePng(path));
    std::cout << "demo frame: " << path << "\n";
}

} // namespace
