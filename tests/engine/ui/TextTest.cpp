// Canvas texts: rasterised once while unchanged, again when the string or the style changes;
// size from the font size; colour from the text and its (shared) material.
#include "ClickRecorder.h"

#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace uitest;

namespace {

// Checks how canvas texts become pictures by counting rasterisations, comparing the handles that
// texts return and reading pixels. Many tests change a Text component, run frames with ctx.step()
// and then look at the static TextRaster, which holds the cached pictures, the open fonts and the
// counters. Others ask TextRaster::get directly for a string and a style. That static state
// outlives a test, so the fixture resets it before and after each one and counts start at zero.
class TextTest : public UIFixture {
protected:
    TextTest() { TextRaster::reset(); }
    ~TextTest() override { TextRaster::reset(); }

    Text* label(const std::string& s, Vector2 at = {0.5f, 0.5f}) {
        GameObject* g = e.createGameObject("Label");
        g->transform().setPosition({at.x, at.y, 0});
        Text* t = g->addComponent<Text>();
        t->text = s;
        return t;
    }
};

TEST_F(TextTest, UnchangedTextIsNotRasterisedAgain) {
    Text* t = label("Score 100");
    ctx.step();
    const int first = TextRaster::rasterizations();
    EXPECT_EQ(1, first);
    for (int i = 0; i < 10; ++i) ctx.step();
    EXPECT_EQ(first, TextRaster::rasterizations()) << "ten more frames of the same text";

    t->color = {1, 0, 0, 1}; // colour is a tint: no new picture
    t->material().color = {0, 0, 1, 0.5f};
    ctx.step();
    EXPECT_EQ(first, TextRaster::rasterizations());

    struct Change {
        const char* what;
        void (*apply)(Text&);
    };
    // The changes pile up on one text and are not undone, so each leads to a combination of string
    // and style not drawn before and must cost exactly one picture.
    const Change changes[] = {
        {"string", [](Text& x) { x.text = "Score 200"; }},
        {"font size", [](Text& x) { x.fontSize = 48; }},
        {"bold", [](Text& x) { x.bold = true; }},
        {"alignment", [](Text& x) { x.alignment = TextAlignment::Left; }},
    };
    int expected = first;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*t);
        // The first frame after a change makes the new picture and the second must find it again;
        // rasterising in both would raise the count by two. Over the four changes the expected
        // count goes from 1 to 5.
        ctx.step();
        ctx.step();
        EXPECT_EQ(++expected, TextRaster::rasterizations());
    }
    t->outlineWidth = 2; // one more picture pair for the outline, rasterised once
    ctx.step();
    ctx.step();
    EXPECT_EQ(++expected, TextRaster::rasterizations());
    EXPECT_EQ(2u, uiSystem->canvasQuads().size()) << "outline under fill";

    // With its default style and the string of the first change, this label matches the picture
    // made when the count went from 1 to 2. That picture has gone unused for eight frames, yet the
    // count stays at 6.
    label("Score 200"); // a new text with a string and style seen a moment ago: still cached
    ctx.step();
    EXPECT_EQ(expected, TextRaster::rasterizations());
}

TEST_F(TextTest, WithNothingDrawingTheGlyphsAreMeasuredButNotRendered) {
    Text* t = label("Score 100");
    t->outlineWidth = 2;
    t->raycastTarget = true;
    for (int i = 0; i < 3; ++i) ctx.step();
    // Three frames give the text a size, but its pixel buffers are filled only when pixels() is
    // called; asking for the width or the screen rectangle must not trigger that.
    auto r = t->raster();
    EXPECT_GT(r->width, 0);
    EXPECT_FALSE(t->screenRect(640, 480).empty()) << "laid out for hit tests";
    EXPECT_FALSE(r->fill->pixelsInMemory());
    EXPECT_FALSE(r->outline->pixelsInMemory());
    int ink = 0;
    const auto& px = r->fill->pixels();
    // Pixels are four bytes with alpha last, so starting at 3 in steps of 4 visits alpha alone. An
    // alpha of 200 adds 1 and one of 100 adds 0.
    for (std::size_t i = 3; i < px.size(); i += 4) ink += px[i] > 128;
    EXPECT_GT(ink, 20) << "rendered once asked for";
    EXPECT_TRUE(r->fill->pixelsInMemory());
}

TEST_F(TextTest, ATextGrowingFrameByFrameKeepsFewFontsOpenAndDrawsEverySize) {
    // A pop-up whose font size grows every frame: each size is measured and rendered right,
    // while the fonts of sizes long gone are closed.
    Text* t = label("x2");
    int lastWidth = 0;
    for (int size = 10; size < 130; ++size) {
        t->fontSize = size;
        ctx.step();
        auto r = t->raster();
        EXPECT_GE(r->width, lastWidth) << size;
        lastWidth = r->width;
        // The loop passes through 120 sizes, so keeping a font open for each would soon exceed
        // this bound.
        EXPECT_LE(TextRaster::openFontCount(), 16);
    }
    // A picture measured long ago (its font closed since) still renders.
    t->fontSize = 10;
    ctx.step();
    auto first = t->raster();
    int ink = 0;
    const auto& px = first->fill->pixels();
    for (std::size_t i = 3; i < px.size(); i += 4) ink += px[i] > 128;
    EXPECT_GT(ink, 5);
}

// A font file is read once: later sizes, and sizes whose font was closed and opened again, come
// from the bytes read then, even once the file is gone.
TEST_F(TextTest, FontFilesAreReadOnceForEverySize) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    gdtest::TempFolder folder;
    std::filesystem::copy_file(dejavu / "DejaVuSans.ttf", folder.path() / "r.ttf");
    std::filesystem::copy_file(dejavu / "DejaVuSans-Bold.ttf", folder.path() / "b.ttf");
    struct Restore {
        // The font files are process-wide state, so the destructor puts the installed ones back
        // however the test ends. Declared after the folder, this object is destroyed before it.
        ~Restore() { TextRaster::setFontFiles(kDejaVu / "DejaVuSans.ttf", kDejaVu / "DejaVuSans-Bold.ttf"); }
        const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
    } restore;
    TextRaster::setFontFiles(folder.path() / "r.ttf", folder.path() / "b.ttf");
    Text* t = label("x3");
    t->fontSize = 10;
    // This frame must come before the removal, because it makes the raster read the file.
    ctx.step();
    std::filesystem::remove(folder.path() / "r.ttf");
    LogCapture log;
    int lastWidth = t->raster()->width;
    EXPECT_GT(lastWidth, 0);
    for (int size = 11; size < 40; ++size) {
        t->fontSize = size;
        ctx.step();
        EXPECT_GE(t->raster()->width, lastWidth) << size;
        lastWidth = t->raster()->width;
    }
    EXPECT_FALSE(log.containsPart("cannot open the font"));
}

TEST_F(TextTest, TextsWithTheSameStringAndStyleShareOnePicture) {
    Text* a = label("Pause");
    Text* b = label("Pause", {0.2f, 0.2f});
    // Position is not part of what identifies a picture, so two labels in different places cost
    // one rasterisation and return equal handles.
    ctx.step();
    EXPECT_EQ(1, TextRaster::rasterizations());
    EXPECT_EQ(a->raster(), b->raster());
}

TEST_F(TextTest, PicturesOfTextsNoLongerDrawnAreForgotten) {
    Text* t = label("Gone soon");
    ctx.step();
    EXPECT_EQ(1, TextRaster::cachedCount());
    t->setEnabled(false);
    // The bound is inclusive, so kKeepFrames + 1 frames pass without the text being drawn.
    for (int i = 0; i <= TextRaster::kKeepFrames; ++i) ctx.step();
    EXPECT_EQ(0, TextRaster::cachedCount());
    t->setEnabled(true);
    ctx.step();
    // The counter is cumulative: forgetting a picture does not lower it, and drawing the text
    // again adds one.
    EXPECT_EQ(2, TextRaster::rasterizations());
}

TEST_F(TextTest, SizeFollowsFontSizeLinesAndBoldness) {
    const auto small = TextRaster::get("Hello", {20, false, 0, TextAlignment::Center});
    const auto big = TextRaster::get("Hello", {40, false, 0, TextAlignment::Center});
    const auto bold = TextRaster::get("Hello", {40, true, 0, TextAlignment::Center});
    const auto twoLines = TextRaster::get("Hello\nworld", {40, false, 0, TextAlignment::Center});
    ASSERT_GT(small->width, 0);
    EXPECT_NEAR(2.0, static_cast<double>(big->width) / small->width, 0.25);
    EXPECT_NEAR(2.0, static_cast<double>(big->height) / small->height, 0.25);
    EXPECT_GT(bold->width, big->width);
    EXPECT_EQ(2, twoLines->lineCount);
    EXPECT_GT(twoLines->height, big->height * 3 / 2);
    EXPECT_EQ(big->width, big->fill->width());

    const auto empty = TextRaster::get("", {40, false, 0, TextAlignment::Center});
    EXPECT_EQ(nullptr, empty->fill);
    EXPECT_EQ(0, empty->width);
    // Bad UTF-8 draws replacement glyphs; a text too large for a texture is cut, with a warning.
    EXPECT_GT(TextRaster::get("ok \xff\xfe", {20, false, 0, TextAlignment::Center})->width, small->width / 3);
    LogCapture log;
    // Sixty letters overflow a side of 4096 once each is wider than 68 pixels, which a W at size
    // 200 is.
    const auto huge = TextRaster::get(std::string(60, 'W'), {200, false, 0, TextAlignment::Center});
    EXPECT_EQ(TextRaster::kMaxSide, huge->width);
    EXPECT_TRUE(log.containsPart("cut to 4096"));
    // Out-of-range sizes are clamped, not errors.
    EXPECT_EQ(TextRaster::get("x", {0, false, 0, TextAlignment::Center}),
              TextRaster::get("x", {1, false, 0, TextAlignment::Center}));
    // Equal handles mean that the size is clamped before the picture is looked up, so one picture
    // serves both requests.
    EXPECT_EQ(TextRaster::get("x", {100000, false, 0, TextAlignment::Center}),
              TextRaster::get("x", {TextRaster::kMaxFontSize, false, 0, TextAlignment::Center}));
}

TEST_F(TextTest, GlyphsAreWhiteWithCoverageInAlphaAndLinesAlign) {
    const auto left = TextRaster::get("Wide line\ni", {30, false, 0, TextAlignment::Left});
    const auto right = TextRaster::get("Wide line\ni", {30, false, 0, TextAlignment::Right});
    // Finds the first and last column with more than half coverage in the rows from rowFrom up to,
    // but not including, rowTo. Without ink minX stays at the width and maxX at -1, so minX > maxX
    // means nothing was found.
    auto inkColumns = [](const Texture& t, int rowFrom, int rowTo, int& minX, int& maxX) {
        minX = t.width();
        maxX = -1;
        for (int y = rowFrom; y < rowTo; ++y)
            for (int x = 0; x < t.width(); ++x) {
                Color c = t.pixel(x, y);
                EXPECT_EQ(1.0f, c.r);
                if (c.a > 0.5f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
    };
    // Skips the first line and two more rows, so that its wide run of ink does not count: a height
    // of 70 gives rows 37 to 69.
    const int secondLineTop = left->height / 2 + 2;
    int lmin, lmax, rmin, rmax;
    inkColumns(*left->fill, secondLineTop, left->height, lmin, lmax);
    inkColumns(*right->fill, secondLineTop, right->height, rmin, rmax);
    ASSERT_LE(lmin, lmax) << "the 'i' has ink";
    EXPECT_LT(lmax, left->width / 4) << "left-aligned 'i' sits at the left";
    EXPECT_GT(rmin, right->width * 3 / 4) << "right-aligned 'i' sits at the right";
}

TEST_F(TextTest, DrawnColourIsTextColourTimesTheSharedMaterialColour) {
    putTexture("unused");
    const auto fade = std::make_shared<Material>();
    fade->setName("TextFade");
    // The material must be in the asset cache before the scene is built, because the layout refers
    // to it by name.
    Assets::put(typeid(Material), fade);
    const char* layout = R"({"objects": [
        { "name": "A", "position": [0.3, 0.5, 0], "components": [ { "type": "Text", "text": "A", "material": "TextFade", "color": [1, 0.5, 0, 1] } ] },
        { "name": "B", "position": [0.7, 0.5, 0], "components": [ { "type": "Text", "text": "B", "material": "TextFade" } ] },
        { "name": "C", "position": [0.5, 0.8, 0], "components": [ { "type": "Text", "text": "C", "anchor": "UpperLeft", "alignment": "Right" } ] } ]})";
    Layout::buildScene(nlohmann::json::parse(layout), "texts.json", e.activeScene());
    Text* a = GameObject::find("A")->getComponent<Text>();
    Text* b = GameObject::find("B")->getComponent<Text>();
    Text* c = GameObject::find("C")->getComponent<Text>();
    EXPECT_EQ(fade, a->sharedMaterial());
    EXPECT_EQ(TextAnchor::UpperLeft, c->anchor);
    EXPECT_EQ(TextAlignment::Right, c->alignment);

    a->material().color = {0.5f, 0.5f, 0.5f, 0.25f}; // through one text: both change
    // The product is taken per component: 1 x 0.5, 0.5 x 0.5, 0 x 0.5 and 1 x 0.25. B sets no
    // colour, so its white leaves the material colour unchanged.
    EXPECT_EQ((Color{0.5f, 0.25f, 0, 0.25f}), a->drawnColor());
    EXPECT_EQ((Color{0.5f, 0.5f, 0.5f, 0.25f}), b->drawnColor());
    EXPECT_EQ(Color::white(), c->drawnColor());

    c->material().color = Color::clear(); // C's own material: nobody else fades
    EXPECT_EQ((Color{0.5f, 0.5f, 0.5f, 0.25f}), b->drawnColor());
    ctx.step();
    ASSERT_EQ(2u, uiSystem->canvasQuads().size()) << "a fully transparent text draws nothing";
    EXPECT_EQ(a->drawnColor(), uiSystem->canvasQuads()[0].color);

    GameObject* copy = e.instantiate(*GameObject::find("C"));
    EXPECT_EQ(Color::white(), copy->getComponent<Text>()->drawnColor()) << "a clone does not share C's own material";
}

} // namespace
