// Resolution scaling: the fitted viewport and ratio for several screen shapes, the camera's
// rectangle following the screen, the design size published on demand, the scaled rectangles
// of the two resizing components, and font sizes scaled to the screen width.
#include "GUIBuilders.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "framework/gui/FontSizeManager.h"

using namespace guitest;

namespace {

class ResizingTest : public GUIFixture {};

// The smaller of screen width / 735 and screen height / 550 is the expected ratio, so the whole
// design area fits. The rectangle is that scaled area as fractions of the screen, centred along
// the axis with room to spare.
TEST_F(ResizingTest, ViewportKeepsTheDesignAspect) {
    struct Case {
        int w, h;
        // True only when the screen is strictly wider in shape than the design, so bars go left
        // and right; an equal aspect counts as not too wide.
        bool tooWide;
        float ratio, x, y, width, height;
    };
    // For 1920x1080, 1080 / 550 = 1.963636 is the smaller ratio; 735 * 1.963636 / 1920 = 0.751705
    // of the width is used, and half of the rest, 0.124148, is the left margin.
    const Case cases[] = {
        {1920, 1080, true, 1.963636f, 0.124148f, 0, 0.751705f, 1}, // pillarbox
        {1024, 768, false, 1.393197f, 0, 0.001134f, 1, 0.997732f}, // 4:3 letterbox, barely
        {735, 550, false, 1, 0, 0, 1, 1},                          // the design size
        {1470, 1100, false, 2, 0, 0, 1, 1},                        // exactly the design aspect
        {800, 1280, false, 1.088435f, 0, 0.266156f, 1, 0.467687f}, // portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto f = gd::DesignBox::forScreen(static_cast<float>(c.w), static_cast<float>(c.h), 735, 550);
        EXPECT_EQ(f.isTooWide, c.tooWide);
        EXPECT_NEAR(f.ratio, c.ratio, 1e-5f);
        EXPECT_NEAR(f.rect.x, c.x, 1e-6f);
        EXPECT_NEAR(f.rect.y, c.y, 1e-6f);
        EXPECT_NEAR(f.rect.z, c.width, 1e-6f);
        EXPECT_NEAR(f.rect.w, c.height, 1e-6f);
    }
}

// On the camera: published when it starts, and the camera's rectangle follows a resize.
TEST_F(ResizingTest, CameraRectFollowsTheScreen) {
    engine::registerRenderTypes();
    engine::GameObject* cam = e.createGameObject("Main Camera");
    auto* camera = cam->addComponent<engine::Camera>();
    auto* viewport = cam->addComponent<gd::ResizingViewport>();
    // Adding the component is not enough to publish it; the instance is set during the first step,
    // which also sees the screen size chosen below.
    EXPECT_FALSE(gd::ResizingViewport::instance);
    engine::Screen::setSize(1920, 1080);
    ctx.step();
    EXPECT_EQ(gd::ResizingViewport::instance.get(), viewport);
    EXPECT_TRUE(viewport->isTooWide);
    EXPECT_NEAR(camera->rect.x, 0.124148f, 1e-6f);
    EXPECT_NEAR(camera->rect.z, 0.751705f, 1e-6f);
    EXPECT_EQ(camera->rect, viewport->tempRect);
    engine::Screen::setSize(800, 1280);
    ctx.step();
    EXPECT_FALSE(viewport->isTooWide);
    EXPECT_NEAR(viewport->ratio, 1.088435f, 1e-5f);
    EXPECT_NEAR(camera->rect.y, 0.266156f, 1e-6f);
    EXPECT_NEAR(camera->rect.w, 0.467687f, 1e-6f);
}

TEST_F(ResizingTest, DefaultSizesArePublishedOnDemandAndSurviveLoads) {
    EXPECT_FALSE(gd::ResizingDefaultSizes::instance);
    // The first call creates the object that holds the sizes, so the null check above has to come
    // before it; later calls return the same component.
    gd::ResizingDefaultSizes* sizes = gd::ResizingDefaultSizes::Instance();
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->gameObject().name(), "ResizingDefaultSizes");
    // Living in the persistent scene is what this test checks for surviving loads; no scene is
    // actually loaded here.
    EXPECT_EQ(&sizes->gameObject().scene(), &e.persistentScene());
    EXPECT_EQ(gd::ResizingDefaultSizes::Instance(), sizes);
    EXPECT_FLOAT_EQ(sizes->DefaultResolutionWidth, 735);
    EXPECT_FLOAT_EQ(sizes->DefaultResolutionHeight, 550);

    // A layout value that is not above 0 falls back to the default instead of dividing by it.
    sizes->DefaultResolutionWidth = 0;
    engine::LogCapture cap;
    // Asked twice on purpose: both calls return the fallback, but only one message may be logged.
    EXPECT_FLOAT_EQ(sizes->designWidth(), 735);
    EXPECT_FLOAT_EQ(sizes->designWidth(), 735);
    EXPECT_EQ(cap.texts().size(), 1u);
}

TEST_F(ResizingTest, ResizingComponentsScaleTheirDesignedRectangles) {
    engine::GameObject* label = e.createGameObject("Label");
    label->addComponent<engine::Text>();
    auto* text = label->addComponent<gd::ResizingGUIText>();
    text->pi_X = 10;
    text->pi_Y = 20;
    engine::GameObject* picture = e.createGameObject("Picture");
    picture->addComponent<engine::Image>();
    auto* texture = picture->addComponent<gd::ResizingGUITexture>();
    texture->pi_X = 10;
    texture->pi_Y = 20;
    texture->pi_Width = 30;
    texture->pi_Height = 40;
    ctx.step();
    EXPECT_TRUE(text->myText);
    EXPECT_TRUE(texture->myTexture);
    // The designed position is non-zero, so a zero rectangle shows that no scaling has been
    // applied yet.
    EXPECT_EQ(text->tempRect, (engine::Vector2{0, 0})); // no viewport scaler yet: skipped

    engine::Screen::setSize(1470, 1100); // ratio 2
    e.createGameObject("Cam")->addComponent<gd::ResizingViewport>();
    // Two frames leave time for the scaler to start in one and for the components to use its ratio
    // in the next.
    ctx.step(2);
    // Each designed value is multiplied by the ratio 2: (10, 20) becomes (20, 40). The texture's
    // size scales as well, 30x40 to 60x80.
    EXPECT_EQ(text->tempRect, (engine::Vector2{20, 40}));
    EXPECT_EQ(texture->tempRect, (engine::Vector4{20, 40, 60, 80}));
}

// One screen width, the font size set before scaling, and the size expected afterwards.
struct FontCase {
    int width;
    int size;
    int expected;
};

class FontSizeTest : public GUIFixture, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontSizeTest, ScalesWithTheScreenWidthTruncated) {
    // The height stays at 720 in every case, so only the width can account for the different
    // results.
    engine::Screen::setSize(GetParam().width, 720);
    engine::GameObject* label = e.createGameObject("Label");
    auto* text = label->addComponent<engine::Text>();
    text->fontSize = GetParam().size;
    label->addComponent<gd::FontSizeManager>();
    // The second frame would also expose repeated scaling: at width 1280, 26 scaled again would
    // give 17.
    ctx.step(2);
    EXPECT_EQ(text->fontSize, GetParam().expected);
}

// The expected sizes follow size * width / 1920 with the fraction dropped: 40 * 1280 / 1920 =
// 26.67 gives 26, width 1920 leaves 40 unchanged, and 30 * 2560 / 1920 grows to exactly 40.
INSTANTIATE_TEST_SUITE_P(Widths, FontSizeTest,
                         ::testing::Values(FontCase{1280, 40, 26}, FontCase{1920, 40, 40}, FontCase{800, 40, 16},
                                           FontCase{2560, 30, 40}));

} // namespace
