// ScreenDesignFit: design-box fractions to screen fractions, and design pixels to screen pixels.
#include "game/screens/ScreenDesignFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/gui/MenuItemAnimations.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {

// Converts a screen's items from design-box fractions to screen fractions and keeps them placed as
// the screen changes. awake records each item's holds, its design font sizes and the smallest
// button and text, then fits a box and places everything; update repeats the fit when size, insets
// or pixel density change. Placement goes from the box in use to the next one, so box_ must
// describe where the items stand now. Fonts are instead worked out afresh from their recorded
// design sizes.
int scaledPixels(int designPixels, float ratio, int minimum) {
    if (designPixels <= 0) return designPixels;
    return std::max(minimum, static_cast<int>(std::lround(static_cast<float>(designPixels) * ratio)));
}

// The box the layout's values are fractions of: one covering the screen.
DesignBox layoutBox() {
    DesignBox b;
    b.rect = {0, 0, 1, 1};
    return b;
}

} // namespace

void ScreenDesignFit::describe(engine::Describe<ScreenDesignFit>& d) {
    d.field("_anchorToScreenEdges", &ScreenDesignFit::_anchorToScreenEdges)
        .field("_minimumTouchPoints", &ScreenDesignFit::_minimumTouchPoints)
        .field("_minimumTextPoints", &ScreenDesignFit::_minimumTextPoints);
}

void ScreenDesignFit::awake() {
    // The conversion may run only once: a second pass would read screen fractions as design
    // fractions and shift every item again.
    if (fitted_) return;
    fitted_ = true;
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    const float dw = sizes->designWidth(), dh = sizes->designHeight();
    for (engine::Transform* child : transform().children()) {
        const Vector3 p = child->localPosition(), s = child->localScale();
        engine::GameObject& item = child->gameObject();
        BoxHolds holds;
        const bool picture = item.getComponent<engine::Image>() != nullptr;
        // A picture at least as large as the box on both axes counts as a backdrop and is held to
        // the whole screen, even when the other items anchor to edges.
        if (s.x >= 1.0f && s.y >= 1.0f && picture)
            holds = {BoxHold::Screen, BoxHold::Screen};
        else if (_anchorToScreenEdges)
            holds = DesignBox::edgeHolds(p);
        // The holds are taken from the design position and kept, because after placement the
        // position no longer tells which edge the item belongs to.
        items_.push_back({engine::Ref<engine::GameObject>(&item), holds});
        for (engine::Text* text : item.getComponentsInChildren<engine::Text>(true)) {
            // Recorded before scaleFonts changes the text, so these stay design values.
            fonts_.push_back({engine::Ref<engine::Text>(text), text->fontSize, text->outlineWidth});
            if (text->fontSize > 0 && (smallestText_ == 0 || text->fontSize < smallestText_))
                smallestText_ = static_cast<float>(text->fontSize);
        }
        if (!item.getComponentsInChildren<engine::Button>(true).empty()) {
            // Scale is a fraction of the design box: in a box of 800 by 600, a scale of 0.1 by 0.1
            // is 80 by 60 pixels, and the shorter side, 60, counts.
            const float side = std::min(s.x * dw, s.y * dh);
            if (side > 0 && (smallestButton_ == 0 || side < smallestButton_)) smallestButton_ = side;
        }
        // A picture's extent from the box's centre (texts carry no size of their own; they sit
        // on the pictures); a backdrop covers the screen whatever the box.
        if (picture && holds.x != BoxHold::Screen) {
            // The box is centred, so the farther edge counts on both sides: a picture at x 0.8
            // with width 0.2 reaches 0.4 from the centre and needs 0.8 of the width.
            content_.x = std::max(content_.x, 2.0f * (std::fabs(p.x - 0.5f) + s.x / 2.0f));
            content_.y = std::max(content_.y, 2.0f * (std::fabs(p.y - 0.5f) + s.y / 2.0f));
        }
    }
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    insets_ = engine::Screen::safeArea();
    pixelsPerPoint_ = engine::Screen::pixelsPerPoint();
    // fittedBox reads the smallest sizes, content_ and pixelsPerPoint_, so it must come after the
    // loop and the screen readings.
    box_ = fittedBox();
    place(layoutBox(), box_);
    scaleFonts();
}

void ScreenDesignFit::update() {
    if (engine::Screen::width() == screenWidth_ && engine::Screen::height() == screenHeight_ &&
        engine::Screen::safeArea() == insets_ && engine::Screen::pixelsPerPoint() == pixelsPerPoint_)
        return;
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    insets_ = engine::Screen::safeArea();
    pixelsPerPoint_ = engine::Screen::pixelsPerPoint();
    const DesignBox next = fittedBox();
    // box_ is replaced only after this call, which needs the old box to turn the present
    // placements back into design fractions.
    place(box_, next);
    box_ = next;
    scaleFonts();
}

// Works on the items awake has collected, so it must come after awake. Sizes stay as they are;
// only positions and the animations' end points move.
void ScreenDesignFit::setMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    mirrored_ = mirrored;
    auto flip = [](BoxHold h) { return h == BoxHold::Low ? BoxHold::High : h == BoxHold::High ? BoxHold::Low : h; };
    for (Item& entry : items_) {
        engine::GameObject* item = entry.object.get();
        // The present position was laid out with the old hold, so that one reads it back and the
        // flipped one places it.
        const BoxHolds from = entry.holds;
        entry.holds.x = flip(entry.holds.x);
        if (!item) continue;
        auto point = [&](Vector3 p) {
            Vector3 d = box_.fromScreen(p, from);
            // Mirrored in design fractions: 0.1 from the left becomes 0.9.
            d.x = 1.0f - d.x;
            return box_.toScreen(d, entry.holds);
        };
        engine::Transform& t = item->transform();
        t.setLocalPosition(point(t.localPosition()));
        if (auto* anim = item->getComponent<MenuItemAnim>()) {
            anim->_StartPos = point(anim->_StartPos);
            anim->_EndPos = point(anim->_EndPos);
        }
        if (auto* entryAnim = item->getComponent<MenuItemEntryAnim>()) entryAnim->_EndPos = point(entryAnim->_EndPos);
        if (auto* exitAnim = item->getComponent<MenuItemExitAnim>()) exitAnim->_EndPos = point(exitAnim->_EndPos);
    }
}

DesignBox ScreenDesignFit::fittedBox() const {
    float minimum = 0;
    // The ratio that brings the smallest button to its minimum: 44 points at 2 pixels per point
    // for a 60-pixel button ask for 88 / 60, about 1.47. The larger of the button's and the text's
    // demand wins.
    if (smallestButton_ > 0) minimum = std::max(minimum, _minimumTouchPoints * pixelsPerPoint_ / smallestButton_);
    if (smallestText_ > 0) minimum = std::max(minimum, _minimumTextPoints * pixelsPerPoint_ / smallestText_);
    // Anchored items sit at the screen's edges, not around its centre: only the safe area bounds
    // them.
    return DesignBox::current(minimum, _anchorToScreenEdges ? Vector2{} : content_);
}

void ScreenDesignFit::place(const DesignBox& from, const DesignBox& to) {
    // A box without width or height gives no fractions to convert back from, so the items stay
    // where they are.
    if (!(from.rect.z > 0 && from.rect.w > 0)) return;
    for (const Item& entry : items_) {
        engine::GameObject* item = entry.object.get();
        if (!item) continue;
        const BoxHolds h = entry.holds;
        // Both directions use the same hold, so an item keeps its distance from its own edge in
        // the new box.
        auto point = [&](Vector3 p) { return to.toScreen(from.fromScreen(p, h), h); };
        auto size = [&](Vector2 s) { return to.sizeToScreen(from.sizeFromScreen(s, h), h); };
        engine::Transform& t = item->transform();
        // Items sit directly on the screen root or the canvas, both at the origin with scale 1,
        // so their local placement is their canvas placement.
        t.setLocalPosition(point(t.localPosition()));
        const Vector3 s = t.localScale();
        const Vector2 scaled = size({s.x, s.y});
        t.setLocalScale({scaled.x, scaled.y, s.z});
        // The animation holds placements of its own, which must move to the new box together with
        // the item.
        if (auto* anim = item->getComponent<MenuItemAnim>()) {
            anim->_StartPos = point(anim->_StartPos);
            anim->_EndPos = point(anim->_EndPos);
            anim->_StartScale = size(anim->_StartScale);
            anim->_EndScale = size(anim->_EndScale);
        }
        // The entry-only and exit-only animations would correct the aspect a second time.
        if (auto* entryAnim = item->getComponent<MenuItemEntryAnim>()) {
            entryAnim->_EndPos = point(entryAnim->_EndPos);
            entryAnim->_StartScale = size(entryAnim->_StartScale);
            entryAnim->_EndScale = size(entryAnim->_EndScale);
            entryAnim->_alignCenterAccordingToScreen = false;
            entryAnim->_adjustSizeAccordingToScreen = false;
        }
        if (auto* exitAnim = item->getComponent<MenuItemExitAnim>()) {
            exitAnim->_EndPos = point(exitAnim->_EndPos);
            exitAnim->_StartScale = size(exitAnim->_StartScale);
            exitAnim->_EndScale = size(exitAnim->_EndScale);
            exitAnim->_alignCenterAccordingToScreen = false;
            exitAnim->_adjustSizeAccordingToScreen = false;
        }
    }
}

void ScreenDesignFit::scaleFonts() {
    for (const FontSize& f : fonts_) {
        engine::Text* text = f.text.get();
        if (!text) continue;
        // Always from the design size, so rounding does not add up over repeated resizes: 20 at
        // ratio 1.37 gives 27. Sizes of 0 or less pass unchanged, so a text without an outline
        // gets none.
        text->fontSize = scaledPixels(f.designSize, box_.ratio, 1);
        text->outlineWidth = scaledPixels(f.designOutline, box_.ratio, 1);
    }
}

} // namespace gd
