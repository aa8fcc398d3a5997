// ScreenDesignFit: a screen laid out in fractions of the 735 x 550 design box lands in the box
// fitted to the screen (pillarbox on wide screens, letterbox on tall ones), with its fonts in
// proportion, and moves with the screen when its size changes.
#include "ScreenTestSupport.h"

#include "framework/gui/MenuItemAnimations.h"
#include "game/screens/ScreenDesignFit.h"

namespace screentest {
namespace {

struct FitCase {
    int width, height;
    float x, y, w, h; // expected box, screen fractions
    float ratio;
};

class BoxTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(BoxTest, BoxAndRatio) {
    registerEverything();
    engine::Engine e;
    const FitCase& c = GetParam();
    const auto box = gd::ScreenDesignFit::boxFor(c.width, c.height);
    EXPECT_NEAR(c.x, box.rect.x, 1e-5f);
    EXPECT_NEAR(c.y, box.rect.y, 1e-5f);
    EXPECT_NEAR(c.w, box.rect.z, 1e-5f);
    EXPECT_NEAR(c.h, box.rect.w, 1e-5f);
    EXPECT_NEAR(c.ratio, box.ratio, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BoxTest,
    ::testing::Values(FitCase{735, 550, 0, 0, 1, 1, 1},
                      // 16:9: bars at the sides, the box as tall as the screen.
                      FitCase{1280, 720, 0.1241477f, 0, 0.7517046f, 1, 720.0f / 550.0f},
                      // Portrait: bars at top and bottom, the box as wide as the screen.
                      FitCase{800, 1280, 0, 0.2661565f, 1, 0.467687f, 800.0f / 735.0f}));

// No render system: the test sets the screen size itself.
class FitTest : public ::testing::Test {
protected:
    FitTest() {
        registerEverything();
        engine::Screen::setSize(1280, 720);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.step(kDt);
    }
    GameObject* screenObject() {
        static const nlohmann::json layout = nlohmann::json::parse(R"({
          "components": [ { "type": "ScreenDesignFit" } ],
          "children": [
            { "name": "TopRight", "position": [1, 1, 0], "scale": [0.2, 0.1, 1],
              "components": [ { "type": "Image" },
                              { "type": "MenuItemAnim", "_StartPos": [0.5, 0, 0], "_EndPos": [1, 1, 0],
                                "_StartScale": [0.1, 0.05], "_EndScale": [0.2, 0.1] } ],
              "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "x", "fontSize": 20,
                                                                  "outlineWidth": 2 } ] } ] } ] })");
        return engine::instantiate(engine::Layout::parseTemplate(layout, "FitSample"));
    }
    engine::Engine e;
};

TEST_F(FitTest, ItemsAnimationsAndFontsLandInTheFittedBox) {
    GameObject* s = screenObject();
    const auto box = gd::ScreenDesignFit::boxFor(1280, 720);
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
    frames(1);
    engine::Screen::setSize(800, 1280);
    frames(1);
    const auto box = gd::ScreenDesignFit::boxFor(800, 1280);
    GameObject* item = &s->transform().find("TopRight")->gameObject();
    auto* anim = item->getComponent<gd::MenuItemAnim>();
    EXPECT_NEAR(1.0f, anim->_EndPos.x, 1e-5f);
    EXPECT_NEAR(box.rect.y + box.rect.w, anim->_EndPos.y, 1e-5f) << "the box's top edge";
    EXPECT_NEAR(0.1f * box.rect.w, anim->_EndScale.y, 1e-5f);
    auto* label = s->transform().find("TopRight/Label")->gameObject().getComponent<engine::Text>();
    EXPECT_EQ(22, label->fontSize) << "20 design pixels at 800/735, from the design size";
}

} // namespace
} // namespace screentest
