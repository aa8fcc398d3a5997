// ScreenDesignFit: a screen laid out in fractions of the 735 x 550 design box lands in the box
// fitted to the screen (room at the sides on wide screens, at top and bottom on tall ones), with
// its fonts in proportion, and moves with the screen when its size changes; a HUD anchors its
// items to the screen's corners, and a backdrop covers the whole screen.
#include "tests/game/ScreenDriver.h"

#include "framework/gui/MenuItemAnimations.h"
#include "game/screens/ScreenDesignFit.h"
#include "tests/support/TestContext.h"

namespace screentest {
namespace {

struct FitCase {
    int width, height;
    float x, y, w, h; // expected box, screen fractions
    float ratio;
};

class BoxTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(BoxTest, BoxAndRatio) {
    gdtest::TestContext ctx({.registerTypes = gd::registerAllTypes});
    const FitCase& c = GetParam();
    const auto box = gd::DesignBox::forScreen(static_cast<float>(c.width), static_cast<float>(c.height), 735, 550);
    EXPECT_NEAR(c.x, box.rect.x, 1e-5f);
    EXPECT_NEAR(c.y, box.rect.y, 1e-5f);
    EXPECT_NEAR(c.w, box.rect.z, 1e-5f);
    EXPECT_NEAR(c.h, box.rect.w, 1e-5f);
    EXPECT_NEAR(c.ratio, box.ratio, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, BoxTest,
                         ::testing::Values(FitCase{735, 550, 0, 0, 1, 1, 1},
                                           // 16:9: bars at the sides, the box as tall as the screen.
                                           FitCase{1280, 720, 0.1241477f, 0, 0.7517046f, 1, 720.0f / 550.0f},
                                           // Portrait: bars at top and bottom, the box as wide as the screen.
                                           FitCase{800, 1280, 0, 0.2661565f, 1, 0.467687f, 800.0f / 735.0f}));

// No render system: the test sets the screen size itself.
class FitTest : public ::testing::Test {
protected:
    GameObject* screenObject(bool anchored = false) {
        nlohmann::json layout = nlohmann::json::parse(R"({
          "components": [ { "type": "ScreenDesignFit" } ],
          "children": [
            { "name": "TopRight", "position": [1, 1, 0], "scale": [0.2, 0.1, 1],
              "components": [ { "type": "Image" },
                              { "type": "MenuItemAnim", "_StartPos": [0.5, 0, 0], "_EndPos": [1, 1, 0],
                                "_StartScale": [0.1, 0.05], "_EndScale": [0.2, 0.1] } ],
              "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "x", "fontSize": 20,
                                                                  "outlineWidth": 2 } ] } ] },
            { "name": "Dim", "position": [0.5, 0.5, 0], "scale": [1, 1, 1], "components": [ { "type": "Image" } ] },
            { "name": "BottomLeft", "position": [0.1, 0.2, 0], "scale": [0.1, 0.1, 1],
              "components": [ { "type": "Image" } ] },
            { "name": "TopCentre", "position": [0.5, 0.9, 0], "scale": [0.1, 0.1, 1],
              "components": [ { "type": "Image" } ] } ] })");
        layout["components"][0]["_anchorToScreenEdges"] = anchored;
        return engine::instantiate(engine::Layout::parseTemplate(layout, "FitSample"));
    }
    gdtest::TestContext ctx{{.step = kDt, .width = 1280, .height = 720, .registerTypes = gd::registerAllTypes}};
    engine::Engine& e = ctx.engine();
};

TEST_F(FitTest, ItemsAnimationsAndFontsLandInTheFittedBox) {
    GameObject* s = screenObject();
    const auto box = gd::DesignBox::forScreen(1280, 720, 735, 550);
    GameObject* item = &s->transform().find("TopRight")->gameObject();
    EXPECT_NEAR(box.rect.x + box.rect.z, item->transform().position().x, 1e-5f) << "the box's right edge";
    EXPECT_NEAR(1.0f, item->transform().position().y, 1e-5f);
    EXPECT_NEAR(0.2f * box.rect.z, item->transform().localScale().x, 1e-5f);
    EXPECT_NEAR(0.1f, item->transform().localScale().y, 1e-5f);
    auto* anim = item->getComponent<gd::MenuItemAnim>();
    EXPECT_NEAR(0.5f, anim->_StartPos.x, 1e-5f) << "the centre stays the centre";
    EXPECT_NEAR(box.rect.x + box.rect.z, anim->_EndPos.x, 1e-5f);
    EXPECT_NEAR(0.1f * box.rect.z, anim->_StartScale.x, 1e-5f);
    auto* label = s->transform().find("TopRight/Label")->gameObject().getComponent<engine::Text>();
    EXPECT_EQ(26, label->fontSize) << "20 design pixels at 720/550";
    EXPECT_EQ(3, label->outlineWidth);
}

TEST_F(FitTest, AScreenSizeChangeMovesTheItemsToTheNewBox) {
    GameObject* s = screenObject();
    ctx.step(1);
    engine::Screen::setSize(800, 1280);
    ctx.step(1);
    const auto box = gd::DesignBox::forScreen(800, 1280, 735, 550);
    GameObject* item = &s->transform().find("TopRight")->gameObject();
    auto* anim = item->getComponent<gd::MenuItemAnim>();
    EXPECT_NEAR(1.0f, anim->_EndPos.x, 1e-5f);
    EXPECT_NEAR(box.rect.y + box.rect.w, anim->_EndPos.y, 1e-5f) << "the box's top edge";
    EXPECT_NEAR(0.1f * box.rect.w, anim->_EndScale.y, 1e-5f);
    auto* label = s->transform().find("TopRight/Label")->gameObject().getComponent<engine::Text>();
    EXPECT_EQ(22, label->fontSize) << "20 design pixels at 800/735, from the design size";
}

struct AnchorCase {
    int width, height;
};

class AnchorTest : public FitTest, public ::testing::WithParamInterface<AnchorCase> {};

// Anchored to the edges, every item keeps its design distance (in box units) from its nearest
// screen edges; the backdrop covers the screen in both modes; a size change keeps the anchoring.
TEST_P(AnchorTest, HudItemsHoldTheScreenCornersAndTheBackdropCoversTheScreen) {
    const AnchorCase c = GetParam();
    engine::Screen::setSize(c.width, c.height);
    GameObject* hud = screenObject(true);
    GameObject* menu = screenObject(false);
    engine::Screen::setSize(1024, 768);
    ctx.step(1);
    engine::Screen::setSize(c.width, c.height);
    ctx.step(1);
    const auto box = gd::DesignBox::forScreen(static_cast<float>(c.width), static_cast<float>(c.height), 735, 550);
    auto at = [](GameObject* s, const char* name) -> const engine::Transform& { return *s->transform().find(name); };
    const engine::Transform& topRight = at(hud, "TopRight");
    EXPECT_NEAR(1.0f, topRight.position().x, 1e-5f) << "the right edge of the screen";
    EXPECT_NEAR(1.0f, topRight.position().y, 1e-5f);
    const engine::Transform& bottomLeft = at(hud, "BottomLeft");
    EXPECT_NEAR(0.1f * box.rect.z, bottomLeft.position().x, 1e-5f);
    EXPECT_NEAR(0.2f * box.rect.w, bottomLeft.position().y, 1e-5f);
    EXPECT_NEAR(0.1f * box.rect.z, bottomLeft.localScale().x, 1e-5f) << "sizes stay at the box's scale";
    const engine::Transform& topCentre = at(hud, "TopCentre");
    EXPECT_NEAR(0.5f, topCentre.position().x, 1e-5f);
    EXPECT_NEAR(1.0f - 0.1f * box.rect.w, topCentre.position().y, 1e-5f);
    auto* anim = hud->transform().find("TopRight")->gameObject().getComponent<gd::MenuItemAnim>();
    // The animation keeps its path relative to the item's corner.
    EXPECT_NEAR(1.0f - 0.5f * box.rect.z, anim->_StartPos.x, 1e-5f);
    EXPECT_NEAR(1.0f - box.rect.w, anim->_StartPos.y, 1e-5f);
    EXPECT_NEAR(1.0f, anim->_EndPos.x, 1e-5f);
    for (GameObject* s : {hud, menu}) {
        const engine::Transform& dim = at(s, "Dim");
        EXPECT_NEAR(0.5f, dim.position().x, 1e-5f);
        EXPECT_NEAR(0.5f, dim.position().y, 1e-5f);
        EXPECT_NEAR(1.0f, dim.localScale().x, 1e-5f);
        EXPECT_NEAR(1.0f, dim.localScale().y, 1e-5f);
    }
    const engine::Transform& menuItem = at(menu, "BottomLeft");
    EXPECT_NEAR(box.rect.x + 0.1f * box.rect.z, menuItem.position().x, 1e-5f) << "menus stay in the box";
    EXPECT_NEAR(box.rect.y + 0.2f * box.rect.w, menuItem.position().y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AnchorTest,
                         ::testing::Values(AnchorCase{1280, 720}, AnchorCase{2400, 1080}, AnchorCase{800, 1280},
                                           AnchorCase{1024, 768}, AnchorCase{640, 480}, AnchorCase{500, 700}));

} // namespace
} // namespace screentest
