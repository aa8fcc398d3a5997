// Real pixels through an offscreen OpenGL renderer (Mesa): texts change the frame when their
// size, colour or material colour change; images are tinted with 0.5 grey as neutral; the
// immediate GUI draws over the canvas. Skipped where offscreen GL is unavailable.
#include "ClickRecorder.h"

#include "engine/render/RenderSystem.h"
#include "engine/ui/GUI.h"

using namespace engine;
using namespace uitest;

namespace {

// Renders small scenes through the real renderer and judges them by the bytes read back, not by
// the quads queued. A test builds its objects once, then alternates between changing a component
// and calling shot(), which runs one engine frame and copies the result into a Frame. Frame turns
// the bytes into single pixels, a count of bright pixels or a mean colour, so the expectations use
// tolerances and thresholds that allow for soft glyph edges and rounding.
constexpr int kW = 320, kH = 240;

struct Frame {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    // Pixel (x, y), origin bottom-left.
    std::array<int, 3> at(int x, int y) const {
        // The captured rows run from top to bottom, so y is flipped: in a 320 x 240 frame, at(10,
        // 10) reads row 229. Both coordinates must lie inside the frame.
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    int litPixels() const {
        int n = 0;
        // The channel sum must pass 384, an average above 128. Pure blue sums to 255 and does not
        // count, so this suits white text only.
        for (std::size_t i = 0; i < rgb.size(); i += 3) n += (rgb[i] + rgb[i + 1] + rgb[i + 2]) > 3 * 128;
        return n;
    }
    // Mean colour over the pixels that are not black.
    std::array<double, 3> inkColour() const {
        std::array<double, 3> sum{0, 0, 0};
        int n = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 60) {
                for (int k = 0; k < 3; ++k) sum[k] += rgb[i + k];
                ++n;
            }
        // A frame without ink leaves n at 0; dividing by 1 then returns black instead of NaN.
        for (double& s : sum) s /= std::max(n, 1);
        return sum;
    }
};

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The raster's cache and counters are static, so they would otherwise carry over from an
        // earlier test.
        TextRaster::reset();
        if (!ctx.offscreen()) GTEST_SKIP() << "offscreen OpenGL unavailable";
    }
    Frame shot() {
        // The step must come before the capture, or the picture would still show the components as
        // they were before the latest change.
        ctx.step();
        Frame f;
        f.rgb = render->captureRGB(f.w, f.h);
        EXPECT_EQ(kW, f.w);
        return f;
    }
    gdtest::TestContext ctx{{.width = kW,
                             .height = kH,
                             .render = gdtest::RenderChoice::Offscreen,
                             .input = true,
                             .ui = true,
                             .registerTypes = [] {
                                 registerRenderTypes();
                                 registerUITypes();
                             }}};
    Engine& e = ctx.engine();
    RenderSystem* render = ctx.render();
};

TEST_F(OffscreenTest, TextSizeColourAndMaterialColourChangeThePixels) {
    GameObject* g = e.createGameObject("Label");
    g->transform().setPosition({0.5f, 0.5f, 0});
    Text* t = g->addComponent<Text>();
    t->text = "HELLO";
    t->fontSize = 20;
    t->bold = true;

    const Frame small = shot();
    ASSERT_GT(small.litPixels(), 50) << "the text is drawn";
    EXPECT_FALSE(t->raster()->fill->pixelsInMemory()) << "the GPU holds the glyphs; the CPU copy went";
    const auto white = small.inkColour();
    EXPECT_GT(white[2], 150.0);

    t->fontSize = 40;
    const Frame big = shot();
    EXPECT_GT(big.litPixels(), small.litPixels() * 3) << "twice the size, about four times the ink";

    t->color = {1, 0.1f, 0.1f, 1};
    const auto red = shot().inkColour();
    // Fully covered pixels would be near (255, 26, 26); blended edge pixels pull the mean down,
    // hence the loose limits.
    EXPECT_GT(red[0], 150.0);
    EXPECT_LT(red[1], 60.0);

    // Text and material colours multiply, so the red has to go first: left in place, it would cut
    // the material's blue to a tenth.
    t->color = Color::white();
    t->material().color = {0.1f, 0.1f, 1, 1};
    const auto blue = shot().inkColour();
    EXPECT_GT(blue[2], 150.0);
    EXPECT_LT(blue[0], 60.0);

    t->material().color = {1, 1, 1, 0};
    EXPECT_EQ(0, shot().litPixels()) << "a transparent material hides the text";
}

TEST_F(OffscreenTest, ImagesUseHalfGreyAsNeutralAndTheGuiDrawsOnTop) {
    // One flat grey makes the sampled value 200 wherever the image is read, whatever the scaling
    // does.
    auto tex = putTexture("plain", 4, 4, {200, 200, 200, 255});
    GameObject* g = e.createGameObject("Panel");
    g->transform().setPosition({0.5f, 0.5f, 0});
    g->transform().setLocalScale({0.5f, 0.5f, 1});
    Image* img = g->addComponent<Image>();
    img->texture = tex;

    Frame f = shot();
    EXPECT_NEAR(200, f.at(160, 120)[0], 3) << "default colour: the texture as it is";
    EXPECT_EQ(0, f.at(10, 10)[0]) << "outside the 160 x 120 rectangle";

    img->color = {0.5f, 0.25f, 0, 0.5f}; // drawn as (1, 0.5, 0, 1)
    f = shot();
    EXPECT_NEAR(200, f.at(160, 120)[0], 3);
    EXPECT_NEAR(100, f.at(160, 120)[1], 3);
    EXPECT_NEAR(0, f.at(160, 120)[2], 3);

    // Alpha is doubled like the other channels, to 0.5, so 200 over black gives 100.
    img->color = {0.5f, 0.5f, 0.5f, 0.25f}; // half transparent over black
    f = shot();
    EXPECT_NEAR(100, f.at(160, 120)[0], 4);

    class Overlay : public Component {
    public:
        std::shared_ptr<Texture> tex;
        // The square spans 150 to 170 across and 110 to 130 in either vertical direction, so it
        // covers the centre. Its tint is not doubled: white is neutral here, and blue 1 keeps the
        // texture's 200.
        void onGUI() override { GUI::drawTexture({150, 110, 20, 20}, tex, {0, 0, 1, 1}); }
    };
    e.createGameObject("Overlay")->addComponent<Overlay>()->tex = tex;
    f = shot();
    EXPECT_NEAR(0, f.at(160, 120)[0], 3) << "the GUI square covers the canvas image";
    EXPECT_NEAR(200, f.at(160, 120)[2], 3);
    // Ten pixels left of the square but still inside the image, which spans 80 to 240.
    EXPECT_NEAR(100, f.at(140, 120)[0], 4) << "the canvas image around it";
}

} // namespace
