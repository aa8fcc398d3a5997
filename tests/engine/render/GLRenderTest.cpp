// Real frames through the GL backend on an offscreen context (desktop GL 3.3 core and GLES 3.0,
// the same shaders): colours at projected points, lighting, culling and texture orientation,
// the _Cutoff mask, blending, viewports, screen quads, trails, and PNG capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <stb/stb_image.h>

#include "RenderBuilders.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using rendertest::near;
using rendertest::Rgb;
using rendertest::str;

namespace {

// The tests build small scenes, step the engine and compare single pixels of the frame with
// colours worked out by hand. SetUp makes the offscreen renderer for the context chosen by the
// test's parameter and puts a camera ten units back on -z, or skips the test if there is no
// renderer. frame() steps the engine and stores the picture in pixels, which at() and atWorld()
// read, so a change to the scene shows in them only after another frame(). Rows count from the
// bottom, as screen points do.
constexpr int kW = 320, kH = 240;
const Color kSky{0.2f, 0.6f, 0.2f, 1}; // the test camera's background
// kSky in bytes: 0.2 * 255 = 51 and 0.6 * 255 = 153. The two must change together, since the
// checks for empty background compare against this one.
const Rgb kSkyRgb{51, 153, 51};

std::string contextName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "GLES3" : "DesktopGL"; }

class GLRenderTest : public rendertest::RenderFixture, public ::testing::WithParamInterface<bool> {
protected:
    // A skip here also keeps the test body from running, so the bodies may use rs and cam without
    // a null check. msaaSamples is read here, so a derived fixture has to set it earlier, in its
    // constructor.
    void SetUp() override {
        RenderOptions o;
        o.gles = GetParam();
        o.msaaSamples = msaaSamples;
        rs = ctx.addOffscreenRender(kW, kH, o);
        if (!rs) GTEST_SKIP() << "offscreen OpenGL unavailable";
        cam = addCamera({0, 0, -10}, {0, 0, 0});
        cam->backgroundColor = kSky;
    }

    // Steps one frame and reads the screen.
    void frame(float dt = 0.02f) {
        e.step(dt);
        int w = 0, h = 0;
        pixels = rs->captureRGB(w, h);
        // A failed ASSERT leaves only frame(), not the test that called it. These checks keep the
        // picture's size equal to the kW x kH that at() uses to find a pixel.
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    Rgb at(int x, int y) const { return rendertest::pixelAt(pixels, kW, kH, x, y); }
    Rgb atWorld(Vector3 p) const {
        Vector3 s = cam->worldToScreenPoint(p);
        // floor picks the pixel that contains the point. A plain cast rounds towards zero, so a
        // point at -0.5, just off the screen, would pass for pixel 0.
        return at(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
    }
    static std::shared_ptr<Texture> texture(int w, int h, std::vector<std::uint8_t> rgba) {
        return std::make_shared<Texture>(w, h, std::move(rgba));
    }
    // 8 x 8 in four quarters: top left red, top right green, bottom left blue, bottom right
    // white. Quarters of 4 texels keep filtered samples near their middles pure.
    static std::shared_ptr<Texture> quarters() {
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Row 0 of the bytes is the top row of the picture, so y < 4 is the upper half.
                bool top = y < 4, left = x < 4;
                if (top && left)
                    px.insert(px.end(), {255, 0, 0, 255});
                else if (top)
                    px.insert(px.end(), {0, 255, 0, 255});
                else if (left)
                    px.insert(px.end(), {0, 0, 255, 255});
                else
                    px.insert(px.end(), {255, 255, 255, 255});
            }
        return texture(8, 8, px);
    }

    int msaaSamples = 4;
    RenderSystem* rs = nullptr;
    Camera* cam = nullptr;
    // The last picture frame() read; empty until its first call.
    std::vector<std::uint8_t> pixels;
};

// Without multisampling, as a window on a software rasteriser draws.
class PlainGLRenderTest : public GLRenderTest {
protected:
    // The base constructor has already set 4, and gtest calls SetUp only after construction, so
    // the 0 is in place when the renderer is made.
    PlainGLRenderTest() { msaaSamples = 0; }
};

TEST_P(GLRenderTest, TwoUnlitBoxesShowTheirColoursAtTheirProjectedCentres) {
    addShape("Red", PrimitiveMesh::Box, {-2, 0, 0}, {1, 0, 0, 1}, unlit());
    addShape("Blue", PrimitiveMesh::Box, {2, 1, 0}, {0, 0, 1, 1}, unlit());
    frame();
    Vector3 red = cam->worldToScreenPoint({-2, 0, 0});
    EXPECT_LT(red.x, kW / 2) << "+x is to the right of a camera looking along +z";
    EXPECT_TRUE(near(atWorld({-2, 0, 0}), {255, 0, 0})) << str(atWorld({-2, 0, 0}));
    EXPECT_TRUE(near(atWorld({2, 1, 0}), {0, 0, 255})) << str(atWorld({2, 1, 0}));
    EXPECT_TRUE(near(at(5, 5), kSkyRgb)) << str(at(5, 5));
    // The boxes reach from x = -2.5 to -1.5 and from 1.5 to 2.5, so x = 0 must show the
    // background. A box drawn too large or in the wrong place would fail here even if its centre
    // had the right colour.
    EXPECT_TRUE(near(atWorld({0, -1, 0}), kSkyRgb)) << "between the boxes: " << str(atWorld({0, -1, 0}));
}

TEST_P(GLRenderTest, LitFacesFollowTheDirectionalLightOverTheAmbient) {
    auto* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    box->transform().setLocalScale({3, 3, 3});
    // With no light in the scene a white face shows just the ambient part: 0.2 * 255 = 51.
    RenderSettings::setAmbientLight({0.2f, 0.2f, 0.2f, 1});
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {51, 51, 51})) << "no light: ambient only, " << str(atWorld({0, 0, 0}));

    GameObject* sunObj = e.createGameObject("Sun"); // shines along +z, onto the face we see
    auto* sun = sunObj->addComponent<Light>();
    sun->intensity = 0.5f;
    frame();
    // The light meets the face head on, so its 0.5 adds to the ambient 0.2: 0.7 * 255 = 178.5,
    // within the tolerance of near().
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {178, 178, 178})) << str(atWorld({0, 0, 0}));

    // Turned half way round, the light travels along -z and reaches the visible face from its
    // back. That must add nothing, and not subtract either, so the face returns to the ambient 51.
    sunObj->transform().setEulerAngles({0, 180, 0}); // from behind the box
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {51, 51, 51})) << str(atWorld({0, 0, 0}));

    sunObj->transform().setEulerAngles({0, 0, 0});
    // The box was added without a material, so material() gives it a copy of its own and the
    // change touches no other renderer.
    box->material().shading = Shading::Unlit;
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 255, 255})) << "unlit ignores light: " << str(atWorld({0, 0, 0}));
}

TEST_P(GLRenderTest, BoxFacesShowTheirTextureUprightFromOutside) {
    // A box culled the wrong way would show its far inner face, mirrored.
    auto m = unlit();
    m->mainTexture = quarters();
    auto* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, Color::white(), m);
    // At this size the front face lies at z = -2 and spans -2 to 2, with two texels to a unit. The
    // samples at -1 and 1 are therefore the middles of the quarters, two texels from the nearest
    // colour change.
    box->transform().setLocalScale({4, 4, 4});
    frame();
    EXPECT_TRUE(near(atWorld({-1, 1, -2}), {255, 0, 0})) << str(atWorld({-1, 1, -2}));
    EXPECT_TRUE(near(atWorld({1, 1, -2}), {0, 255, 0})) << str(atWorld({1, 1, -2}));
    EXPECT_TRUE(near(atWorld({-1, -1, -2}), {0, 0, 255})) << str(atWorld({-1, -1, -2}));
    EXPECT_TRUE(near(atWorld({1, -1, -2}), {255, 255, 255})) << str(atWorld({1, -1, -2}));

    // Offset and scale pick the top-right quarter of the picture.
    m->mainTextureScale = {0.5f, 0.5f};
    // A texture coordinate u becomes u * 0.5 + 0.5, so the face covers 0.5 to 1 both ways. The
    // sample at -1.5 has u = 0.125, which becomes 0.5625, or 4.5 of 8 texels: the centre of the
    // first green column, where filtering mixes in no red.
    m->mainTextureOffset = {0.5f, 0.5f};
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, -2}), {0, 255, 0})) << str(atWorld({0, 0, -2}));
    EXPECT_TRUE(near(atWorld({-1.5f, -1.5f, -2}), {0, 255, 0})) << str(atWorld({-1.5f, -1.5f, -2}));
}

TEST_P(GLRenderTest, CutoffDecidesHowMuchOfTheMaskIsDrawn) {
    // Alpha rises from left to right; the left sample sees alpha 0.25, the right one 0.75.
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 16; ++i) {
        // Each texel holds the alpha of its own centre, (i + 0.5) / 16, so a filtered sample at u
        // reads about u. On the quad four units wide, x = -1 is u = 0.25 and x = 1 is u = 0.75.
        auto a = static_cast<std::uint8_t>(std::lround(255.0 * (i + 0.5) / 16.0));
        ramp.insert(ramp.end(), {255, 255, 255, a});
    }
    auto m = unlit({1, 0, 0, 1});
    m->mainTexture = texture(16, 1, ramp);
    auto* ring = addShape("Ring", PrimitiveMesh::Quad, {0, 0, 0}, Color::white(), m);
    ring->transform().setLocalScale({4, 4, 1});
    const Vector3 low{-1, 0, 0}, high{1, 0, 0};
    const Rgb red{255, 0, 0};

    struct Case {
        float cutoff;
        bool lowDrawn, highDrawn;
    };
    // A larger _Cutoff draws more of the mask, the reverse of a plain alpha threshold. At 0.5 the
    // side with alpha 0.75 shows and the one with 0.25 does not; at 0 even 0.75 is dropped.
    for (const Case& c : {Case{1.0f, true, true}, Case{0.5f, false, true}, Case{0.0f, false, false}}) {
        SCOPED_TRACE("_Cutoff " + std::to_string(c.cutoff));
        m->setFloat("_Cutoff", c.cutoff);
        frame();
        EXPECT_TRUE(near(atWorld(low), c.lowDrawn ? red : kSkyRgb)) << str(atWorld(low));
        EXPECT_TRUE(near(atWorld(high), c.highDrawn ? red : kSkyRgb)) << str(atWorld(high));
    }
}

TEST_P(GLRenderTest, TransparentMaterialsBlendOverOpaqueGeometry) {
    auto glass = unlit({1, 1, 1, 0.5f});
    glass->transparent = true;
    // The panes are added before the box, so drawing in order of creation would blend them with
    // the sky instead of the red. Opaque geometry has to come first whatever the order here.
    auto* front = addShape("FrontGlass", PrimitiveMesh::Quad, {0, 0, -3}, Color::white(), glass);
    front->transform().setLocalScale({2, 2, 1});
    auto* back = addShape("BackGlass", PrimitiveMesh::Quad, {0, 2, 3}, Color::white(), glass);
    back->transform().setLocalScale({8, 2, 1});
    auto* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 0, 0, 1}, unlit());
    box->transform().setLocalScale({4, 4, 4});
    frame();
    // Half white over red: red stays 255, while green and blue become 0.5 * 255 = 127.5. The wider
    // tolerance of 4 leaves room for rounding in the blend.
    EXPECT_TRUE(near(atWorld({0, 0, -3}), {255, 128, 128}, 4)) << str(atWorld({0, 0, -3}));
    // The far pane is hidden where the box is in front of it, and blends over the sky elsewhere.
    EXPECT_TRUE(near(atWorld({0, 1.5f, -2}), {255, 0, 0})) << str(atWorld({0, 1.5f, -2}));
    // The line of sight to this point passes the box at its right. Half white over the sky gives
    // 127.5 + 25.5 = 153 for red and blue, and 127.5 + 76.5 = 204 for green.
    EXPECT_TRUE(near(atWorld({3.5f, 2, 3}), {153, 204, 153}, 4)) << str(atWorld({3.5f, 2, 3}));
}

TEST_P(GLRenderTest, ALetterboxedCameraLeavesBlackBars) {
    // The rectangle covers rows 60 to 180 of 240. Rows 5 and 235 are in the bars, and row 120 is
    // inside it.
    cam->rect = {0, 0.25f, 1, 0.5f};
    addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 0, 1}, unlit());
    frame();
    EXPECT_TRUE(near(at(kW / 2, 5), {0, 0, 0})) << str(at(kW / 2, 5));
    EXPECT_TRUE(near(at(kW / 2, kH - 5), {0, 0, 0})) << str(at(kW / 2, kH - 5));
    EXPECT_TRUE(near(at(5, kH / 2), kSkyRgb)) << str(at(5, kH / 2));
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 255, 0})) << str(atWorld({0, 0, 0}));
}

// The same letterboxed camera drawing outside its rectangle: no bars, the box stays on its pixel
// and a box above the rectangle shows where the bar was.
TEST_P(GLRenderTest, ACameraDrawingOutsideItsRectFillsTheBars) {
    cam->rect = {0, 0.25f, 1, 0.5f};
    cam->drawOutsideRect = true;
    addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 0, 1}, unlit());
    addShape("High", PrimitiveMesh::Box, {0, 8, 0}, {0, 0, 1, 1}, unlit());
    frame();
    EXPECT_TRUE(near(at(kW / 2, 3), kSkyRgb)) << str(at(kW / 2, 3));
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 255, 0})) << str(atWorld({0, 0, 0}));
    const Vector3 high = cam->worldToScreenPoint({0, 8, 0});
    // Row 180 is the rectangle's top edge, so a point above it lies where the letterboxed camera
    // leaves a bar.
    EXPECT_GT(high.y, kH * 0.75f) << "the high box projects above the rectangle";
    EXPECT_TRUE(near(atWorld({0, 8, 0}), {0, 0, 255})) << str(atWorld({0, 8, 0}));
}

// Draws two screen quads a frame, one plain and one with a picture, and can grab the finished
// frame from a routine. rs must be set before the first onGUI, which uses it unchecked.
class QuadPainter final : public Component {
public:
    RenderSystem* rs = nullptr;
    std::shared_ptr<Texture> picture;
    std::vector<std::uint8_t> grabbed;
    void onGUI() override {
        ScreenQuad plain;
        // The corners go round from the bottom left: bottom right, top right, top left. The
        // picture's upright orientation depends on this order.
        plain.corners[0] = {20, 20};
        plain.corners[1] = {60, 20};
        plain.corners[2] = {60, 60};
        plain.corners[3] = {20, 60};
        plain.color = {0, 0, 1, 1};
        rs->drawScreenQuad(plain);
        ScreenQuad pic = plain;
        for (auto& c : pic.corners) c = c + Vector2{100, 0};
        // White leaves the picture's own colours as they are; the blue copied from plain would
        // tint them.
        pic.color = Color::white();
        pic.texture = picture;
        rs->drawScreenQuad(pic);
    }
    Routine grab() {
        // Without this wait the capture could run before onGUI has drawn the quads of this frame.
        co_await WaitEndOfFrame{};
        int w = 0, h = 0;
        grabbed = ScreenCapture::captureRGB(w, h);
    }
};

TEST_P(GLRenderTest, ScreenQuadsDrawOverTheSceneAndAreInTheEndOfFrameCapture) {
    auto* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 0, 0, 1}, unlit());
    box->transform().setLocalScale({20, 20, 1});
    auto* painter = e.createGameObject("Painter")->addComponent<QuadPainter>();
    painter->rs = rs;
    painter->picture = quarters();
    e.step(0.02f); // painter starts; its onGUI runs from this frame on
    // The routine waits inside the next step and takes its picture at the end of it, so the result
    // is ready once that step returns.
    painter->startRoutine(painter->grab());
    e.step(0.02f);
    ASSERT_EQ(painter->grabbed.size(), static_cast<std::size_t>(kW * kH * 3));
    auto px = [&](int x, int y) { return rendertest::pixelAt(painter->grabbed, kW, kH, x, y); };
    EXPECT_TRUE(near(px(40, 40), {0, 0, 255})) << str(px(40, 40));
    // The picture covers x 120 to 160 and y 20 to 60, so each quarter is 20 pixels wide and the
    // samples sit in the middle of theirs.
    EXPECT_TRUE(near(px(130, 50), {255, 0, 0})) << "top left of the picture: " << str(px(130, 50));
    EXPECT_TRUE(near(px(150, 50), {0, 255, 0})) << "top right: " << str(px(150, 50));
    EXPECT_TRUE(near(px(150, 30), {255, 255, 255})) << "bottom right: " << str(px(150, 30));
    EXPECT_TRUE(near(px(200, 150), {255, 0, 0})) << "the scene behind: " << str(px(200, 150));
    EXPECT_EQ(rs->lastFrameStats().screenQuads, 2);
}

// Dynamic resolution: the camera passes drawn at half size and scaled up keep their colours where
// they are, and screen quads keep the frame's own pixels (a sharp edge).
TEST_P(PlainGLRenderTest, AScaledSceneKeepsItsColoursAndTheQuadsTheirFullSize) {
    if (!rs->backend().scalesScene()) GTEST_SKIP() << "a renderer that keeps full resolution";
    rs->backend().setSceneScale(0.5f);
    EXPECT_EQ(rs->backend().sceneScale(), 0.5f);
    auto* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 0, 0, 1}, unlit());
    box->transform().setLocalScale({4, 4, 1});
    auto* painter = e.createGameObject("Painter")->addComponent<QuadPainter>();
    painter->rs = rs;
    painter->picture = quarters();
    frame();
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 0, 0})) << str(atWorld({0, 0, 0}));
    EXPECT_TRUE(near(at(kW - 3, kH - 3), kSkyRgb)) << str(at(kW - 3, kH - 3));
    // The quad starts exactly at x = 20. Had it been drawn at half size and smoothed on the way
    // up, columns 19 and 20 would share a mix of blue and sky.
    EXPECT_TRUE(near(at(20, 40), {0, 0, 255})) << "the quad's first column: " << str(at(20, 40));
    EXPECT_TRUE(near(at(19, 40), kSkyRgb)) << "the column before it: " << str(at(19, 40));
    EXPECT_TRUE(near(at(130, 50), {255, 0, 0})) << "the picture's top left quarter: " << str(at(130, 50));
    rs->backend().setSceneScale(1.0f);
    frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 0, 0})) << str(atWorld({0, 0, 0}));
}

TEST_P(GLRenderTest, TrailDrawsAlongItsPathAndFadesAway) {
    GameObject* head = e.createGameObject("Finger");
    head->transform().setPosition({-3, 0, 0});
    auto* trail = head->addComponent<TrailRenderer>();
    trail->setSharedMaterial(unlit());
    trail->time = 1.0f;
    trail->startWidth = 0.6f;
    trail->endWidth = 0.6f;
    trail->endColor = {1, 1, 1, 1};
    // The 31 frames take 0.62 s, less than the trail's time of 1 s, so its first points are still
    // alive when the pixels are checked.
    for (int i = 0; i <= 30; ++i) {
        head->transform().setPosition({-3 + 0.2f * i, 0, 0});
        frame();
    }
    EXPECT_TRUE(near(atWorld({0, 0, 0}), {255, 255, 255})) << str(atWorld({0, 0, 0}));
    EXPECT_TRUE(near(atWorld({0, 1, 0}), kSkyRgb)) << "beside the ribbon: " << str(atWorld({0, 1, 0}));
    EXPECT_TRUE(near(atWorld({-4, 0, 0}), kSkyRgb)) << "before its start: " << str(atWorld({-4, 0, 0}));

    trail->emitting = false;
    // 60 frames of 0.02 s make 1.2 s, longer than the 1 s a point lives. With emitting off no new
    // ones replace them, so the count reaches 0.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_TRUE(near(atWorld({0, 0, 0}), kSkyRgb)) << "aged away: " << str(atWorld({0, 0, 0}));
    EXPECT_EQ(trail->pointCount(), 0);
}

TEST_P(GLRenderTest, ScreenshotPngDecodesToTheScreenSize) {
    addShape("Red", PrimitiveMesh::Box, {0, 0, 0}, {1, 0, 0, 1}, unlit());
    frame();
    // The context is part of the name so that the two runs of this test do not write to the same
    // file.
    std::string path = ::testing::TempDir() + "/gd_render_shot_" + (GetParam() ? "es" : "gl") + ".png";
    ASSERT_TRUE(ScreenCapture::writePng(path));
    int w = 0, h = 0, n = 0;
    stbi_uc* img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    // stbi_load hands back three channels because it is asked to, but n is the number in the file
    // itself, so this checks that the PNG has no alpha.
    EXPECT_EQ(n, 3);
    Vector3 s = cam->worldToScreenPoint({0, 0, 0});
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    const stbi_uc* p = img + (static_cast<std::size_t>(kH - 1 - y) * kW + x) * 3; // file rows top first
    EXPECT_TRUE(near({p[0], p[1], p[2]}, {255, 0, 0}));
    const stbi_uc* corner = img; // top-left
    EXPECT_TRUE(near({corner[0], corner[1], corner[2]}, kSkyRgb));
    stbi_image_free(img);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Contexts, GLRenderTest, ::testing::Values(false, true), contextName);
// Tests belong to the fixture they name, so this suite runs just the PlainGLRenderTest case and
// repeats none of those inherited from GLRenderTest.
INSTANTIATE_TEST_SUITE_P(Contexts, PlainGLRenderTest, ::testing::Values(false, true), contextName);

} // namespace
