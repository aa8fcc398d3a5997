// Every screen of the game at the shapes players use, in every language, with a phone's safe-area
// insets planted: each button and text keeps clear of the insets, each button is at least 44
// points across and each text at least 12 points tall, and each text fits the screen (and the
// panel it is written on).
#include "tests/game/ScreenDriver.h"

#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/TextRaster.h"
#include "framework/social/Achievements.h"
#include "framework/strings/Strings.h"
#include "game/screens/SettingsCard.h"

namespace screentest {
namespace {

// Measures where the game's buttons, texts, notices and cards land on the screen, for each pairing
// of a screen shape with a language. A case fixes the window's size when the fixture is built;
// each test then plants the insets and the language before it loads the scene, and compares
// rectangles with the safe area. Screen objects are measured from the bottom left, while cards and
// notices come in GUI pixels from the top left and are flipped before they are compared.
struct PhoneCase {
    int width, height;
    engine::ScreenInsets insets;
    const char* language;
};

// Googletest accepts only letters, digits and underscores here, so the hyphen of "pt-BR" is
// replaced: 390 by 844 with insets gives "390x844_inset_pt_BR". Names must also be unique, which
// the sizes and languages together ensure.
std::string caseName(const ::testing::TestParamInfo<PhoneCase>& info) {
    std::string lang = info.param.language;
    std::replace(lang.begin(), lang.end(), '-', '_');
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
           (info.param.insets == engine::ScreenInsets{} ? "" : "_inset") + "_" + lang;
}

class PhoneFitTest : public ScreensTest, public ::testing::WithParamInterface<PhoneCase> {
protected:
    // GetParam() can be used this early because it is static and googletest sets the parameter
    // before it constructs the fixture.
    PhoneFitTest() : ScreensTest(GetParam().width, GetParam().height) {}

    float W() const { return static_cast<float>(GetParam().width); }
    float H() const { return static_cast<float>(GetParam().height); }
    // The safe area in canvas pixels (origin bottom-left).
    engine::Rect safe() const {
        const engine::ScreenInsets& in = GetParam().insets;
        // Both insets of an axis come off its length: 47 and 34 taken from a height of 844 leave
        // 763.
        return {in.left, in.bottom, W() - in.left - in.right, H() - in.top - in.bottom};
    }
    // The half pixel of slack forgives rounding in the layout: with the area's left edge at 47, a
    // rectangle starting at 46.5 passes and one at 46 fails.
    static bool inside(const engine::Rect& r, const engine::Rect& area, float slack = 0.5f) {
        return r.x >= area.x - slack && r.y >= area.y - slack && r.xMax() <= area.xMax() + slack &&
               r.yMax() <= area.yMax() + slack;
    }
    // For failure messages only; fractions are cut off, so compare the real values when a miss is
    // smaller than a pixel.
    static std::string text(const engine::Rect& r) {
        return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
               std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + ")";
    }

    // Checks every button and text under `root` (a screen, or the canvas's pause button).
    void check(GameObject* root, const std::string& where, const engine::Rect* panel) {
        const int w = GetParam().width, h = GetParam().height;
        for (engine::Button* button : root->getComponentsInChildren<engine::Button>()) {
            auto* image = button->gameObject().getComponent<engine::Image>();
            // A button without an image has no rectangle to measure here, and an inactive one
            // can't be pressed.
            if (!image || !button->gameObject().activeInHierarchy()) continue;
            const engine::Rect r = image->screenRect(w, h);
            const std::string name = where + "/" + button->gameObject().name();
            // The shorter side decides, so a wide but flat button fails: 200 by 40 counts as 40.
            EXPECT_GE(std::min(r.width, r.height), 44.0f - 0.5f) << name << " " << text(r);
            EXPECT_TRUE(inside(r, safe())) << name << " " << text(r) << " leaves the safe area " << text(safe());
        }
        for (engine::Text* label : root->getComponentsInChildren<engine::Text>()) {
            // Empty labels draw nothing, so neither their size nor their place matters.
            if (label->text.empty() || !label->gameObject().activeInHierarchy()) continue;
            const engine::Rect r = label->screenRect(w, h);
            const std::string name = where + "/" + label->gameObject().name() + " '" + label->text + "'";
            EXPECT_GE(label->fontSize, 12) << name;
            EXPECT_TRUE(inside(r, safe())) << name << " " << text(r) << " leaves the safe area " << text(safe());
            // A text written on the panel stays on it (a banner above it may stand out).
            if (panel && panel->contains(r.center())) {
                EXPECT_TRUE(inside(r, *panel)) << name << " " << text(r) << " leaves its panel " << text(*panel);
            }
        }
    }
    // The panel is optional: a screen without a child named "Panel", or whose panel has no image,
    // is checked against the safe area alone. `panel` points into this call's local rectangle, so
    // check() may use it but must not keep it.
    void checkScreen(const std::string& name) {
        show(name);
        ctx.step(30); // past the entry animations' ends
        GameObject* root = &screen()->gameObject();
        engine::Rect panelRect;
        const engine::Rect* panel = nullptr;
        if (engine::Transform* p = root->transform().find("Panel"))
            if (auto* image = p->gameObject().getComponent<engine::Image>()) {
                panelRect = image->screenRect(GetParam().width, GetParam().height);
                panel = &panelRect;
            }
        check(root, name, panel);
    }
};

TEST_P(PhoneFitTest, EveryScreenKeepsClearOfTheInsetsWithFingerSizedButtonsAndTextThatFits) {
    engine::Screen::setSafeArea(GetParam().insets);
    gd::Strings::choose(GetParam().language);
    loadGame();
    checkScreen("MyMainPage");
    for (const char* name :
         {"TutorialPage1", "TutorialPage2", "PauseScreen", "GameOverScreen2", "PrivacyScreen", "Revive"})
        checkScreen(name);
    // The HUD, with its pause button moved onto the canvas, and the super flick's button.
    checkScreen("PauseButton");
    // Both objects lie outside the screen's own object, so the walk in checkScreen doesn't reach
    // them. They must exist by now, since check() follows the pointer it is given.
    check(GameObject::find("Canvas/PauseButton"), "Canvas", nullptr);
    check(GameObject::find("SuperFlick"), "SuperFlick", nullptr);
}

// A notice (a link copied, the store opening, an achievement) shows near the top, clear of every
// button of the screens it answers, inside the safe area.
TEST_P(PhoneFitTest, ANoticeKeepsClearOfEveryButtonAndOfTheInsets) {
    engine::Screen::setSafeArea(GetParam().insets);
    gd::Strings::choose(GetParam().language);
    loadGame();
    for (const char* name : {"MyMainPage", "GameOverScreen2", "PauseScreen", "PauseButton"}) {
        // The home screen is already up after loadGame, so only the others need showing.
        if (std::string(name) != "MyMainPage") show(name);
        ctx.step(30);
        for (const char* key : {"share.copied", "rate.opened"}) {
            // The notice isn't raised, only its place is asked for. The rectangle is computed from
            // the text, so each language has to be tried.
            const engine::Rect top = engine::Overlay::toastRect(gd::Strings::text(key));
            // The lower edge in GUI pixels becomes y: on a height of 720, a notice from 20 to 60
            // below the top starts at 660.
            const engine::Rect r{top.x, H() - top.yMax(), top.width, top.height}; // origin bottom-left
            EXPECT_TRUE(inside(r, safe())) << name << " " << key << " " << text(r);
            std::vector<GameObject*> roots{&screen()->gameObject()};
            // The pause button sits on the canvas beside the screen, so it is searched separately
            // whenever it is there.
            if (GameObject* pause = GameObject::find("Canvas/PauseButton")) roots.push_back(pause);
            for (GameObject* root : roots)
                for (engine::Button* b : root->getComponentsInChildren<engine::Button>()) {
                    auto* image = b->gameObject().getComponent<engine::Image>();
                    if (!image) continue;
                    const engine::Rect br = image->screenRect(GetParam().width, GetParam().height);
                    // Two rectangles overlap only if they do so on both axes. The comparisons are
                    // strict, so a button whose top is at 660 may touch a notice that starts at
                    // 660.
                    EXPECT_FALSE(r.x < br.xMax() && br.x < r.xMax() && r.y < br.yMax() && br.y < r.yMax())
                        << name << ": the notice " << text(r) << " over " << b->gameObject().name() << " " << text(br);
                }
        }
    }
}

// The settings and achievements cards: inside the safe area, their controls a finger's size, and
// every label at least 12 points with the room its text needs.
TEST_P(PhoneFitTest, TheCardsKeepClearOfTheInsetsWithFingerSizedControlsAndTextsThatFit) {
    engine::Screen::setSafeArea(GetParam().insets);
    gd::Strings::choose(GetParam().language);
    loadGame();
    auto checkLabels = [&](const std::vector<engine::GUI::PlacedLabel>& labels, const std::string& card) {
        // Without this a card that placed no labels would pass, since the loop below would check
        // nothing.
        EXPECT_FALSE(labels.empty()) << card;
        for (const auto& l : labels) {
            EXPECT_GE(l.fontSize, 12) << card << " '" << l.text << "'";
            // The text is rasterised at the label's own size and weight, so the measured pixels
            // can be compared with the box directly, in each language.
            const auto raster = engine::TextRaster::get(l.text, {.fontSize = l.fontSize, .bold = l.bold});
            EXPECT_LE(static_cast<float>(raster->width), l.box.width + 0.5f)
                << card << " '" << l.text << "' at " << l.fontSize << " px in a box " << l.box.width << " wide";
            EXPECT_LE(static_cast<float>(raster->height), l.box.height + 0.5f)
                << card << " '" << l.text << "' at " << l.fontSize << " px in a box " << l.box.height << " high";
        }
    };
    auto guiInside = [&](const engine::Rect& r, const std::string& what) {
        // The same flip as for the notices, because safe() counts from the bottom left.
        const engine::Rect flipped{r.x, H() - r.yMax(), r.width, r.height};
        EXPECT_TRUE(inside(flipped, safe())) << what << " " << text(flipped);
    };

    gd::SettingsCard* settings = gd::SettingsCard::Instance();
    settings->Open();
    // The card gets frames to draw itself before labels() is read.
    ctx.step(2);
    guiInside(gd::SettingsCard::cardRect(), "the settings card");
    for (int i = 0; i < gd::SettingsCard::kRows; ++i) {
        const engine::Rect c = gd::SettingsCard::controlRect(static_cast<gd::SettingsCard::Row>(i));
        // No half pixel is forgiven here, unlike for the screens' buttons: a control of 43.8
        // fails.
        EXPECT_GE(std::min(c.width, c.height), 44.0f) << "settings row " << i;
        guiInside(c, "settings row " + std::to_string(i));
    }
    EXPECT_GE(std::min(gd::SettingsCard::closeButtonRect().width, gd::SettingsCard::closeButtonRect().height), 44.0f);
    checkLabels(settings->labels(), "settings");
    // Closed before the next card opens, so that the achievements are measured with no other card
    // up.
    settings->Close();

    gd::AchievementsCard* achievements = gd::AchievementsCard::Instance();
    achievements->Open();
    ctx.step(2);
    guiInside(gd::AchievementsCard::cardRect(), "the achievements card");
    guiInside(gd::AchievementsCard::closeButtonRect(), "its close button");
    EXPECT_GE(std::min(gd::AchievementsCard::closeButtonRect().width, gd::AchievementsCard::closeButtonRect().height),
              44.0f);
    checkLabels(achievements->labels(), "achievements");
}

// Equal to a default ScreenInsets, which is how caseName knows to leave out "_inset".
constexpr engine::ScreenInsets kNone{};
constexpr engine::ScreenInsets kPortraitNotch{47, 0, 34, 0};
constexpr engine::ScreenInsets kLandscapeNotch{0, 47, 21, 47};

// Five languages by five shapes make 25 cases. A new shape needs a size not used yet, since
// caseName tells insets apart only as present or absent and would otherwise produce the same name
// twice.
std::vector<PhoneCase> cases() {
    std::vector<PhoneCase> out;
    for (const char* language : {"en", "de", "fr", "es", "pt-BR"}) {
        out.push_back({1280, 720, kNone, language});
        out.push_back({2400, 1080, kNone, language});
        out.push_back({800, 1280, kNone, language});
        out.push_back({390, 844, kPortraitNotch, language});
        out.push_back({844, 390, kLandscapeNotch, language});
    }
    return out;
}

// Each of the three tests above runs for all 25 cases, 75 runs in total, so whatever is added to a
// test is paid for 25 times.
INSTANTIATE_TEST_SUITE_P(Shapes, PhoneFitTest, ::testing::ValuesIn(cases()), caseName);

} // namespace
} // namespace screentest
