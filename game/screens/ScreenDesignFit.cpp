// ScreenDesignFit: design-box fractions to screen fractions, and design pixels to screen pixels.
#include "game/screens/ScreenDesignFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "framework/gui/MenuItemAnimations.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {

// Maps a screen's direct children from design-box fractions to real screen fractions once in
// awake(), and again from the old box to the new one when the screen size changes. place() moves
// positions, scales and animation placements between two boxes, using the holds that awake() chose
// for each item. scaleFonts() works separately, from stored design pixels and the ratio of box_.
// So box_ has to describe where the items stand now, and must be up to date before scaleFonts()
// runs.
int scaledPixels(int designPixels, float ratio, int minimum) {
    // Zero stays zero, so a text designed without an outline does not gain one from the minimum of
    // 1.
    if (designPixels <= 0) return designPixels;
    // Rounds to the nearest pixel, then applies the floor: 30 at ratio 1.5 gives 45, while 1 at
    // ratio 0.3 rounds to 0 and is raised to 1.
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
    d.field("_anchorToScreenEdges", &ScreenDesignFit::_anchorToScreenEdges);
}

void ScreenDesignFit::awake() {
    // The conversion must not run twice: it would take converted positions for design fractions
    // and list every item and text again.
    if (fitted_) return;
    fitted_ = true;
    for (engine::Transform* child : transform().children()) {
        const Vector3 p = child->localPosition(), s = child->localScale();
        BoxHolds holds;
        // Tested before the edge flag, so a covering backdrop fills the screen on the HUD too. An
        // item that matches neither branch keeps the default holds.
        if (s.x >= 1.0f && s.y >= 1.0f && child->gameObject().getComponent<engine::Image>())
            holds = {BoxHold::Screen, BoxHold::Screen};
        else if (_anchorToScreenEdges)
            holds = DesignBox::edgeHolds(p);
        // The holds come from the design position, before place() moves the item, and are reused
        // at each resize even if the item has been moved since.
        items_.push_back({engine::Ref<engine::GameObject>(&child->gameObject()), holds});
        for (engine::Text* text : child->gameObject().getComponentsInChildren<engine::Text>(true))
            fonts_.push_back({engine::Ref<engine::Text>(text), text->fontSize, text->outlineWidth});
    }
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    box_ = DesignBox::current();
    place(layoutBox(), box_);
    scaleFonts();
}

void ScreenDesignFit::update() {
    if (engine::Screen::width() == screenWidth_ && engine::Screen::height() == screenHeight_) return;
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    const DesignBox next = DesignBox::current();
    // box_ is still the old box here; replacing it before this call would map the items from the
    // new box onto itself.
    place(box_, next);
    box_ = next;
    scaleFonts();
}

void ScreenDesignFit::place(const DesignBox& from, const DesignBox& to) {
    // A source box without positive width and height has no fractions to map from, so the items
    // stay put. The negated test also turns away NaN.
    if (!(from.rect.z > 0 && from.rect.w > 0)) return;
    for (const Item& entry : items_) {
        engine::GameObject* item = entry.object.get();
        if (!item) continue;
        const BoxHolds h = entry.holds;
        // Both halves take the same holds: out of the old box into design fractions, then into the
        // new box.
        auto point = [&](Vector3 p) { return to.toScreen(from.fromScreen(p, h), h); };
        auto size = [&](Vector2 s) { return to.sizeToScreen(from.sizeFromScreen(s, h), h); };
        engine::Transform& t = item->transform();
        // Items sit directly on the screen root or the canvas, both at the origin with scale 1,
        // so their local placement is their canvas placement.
        t.setLocalPosition(point(t.localPosition()));
        const Vector3 s = t.localScale();
        const Vector2 scaled = size({s.x, s.y});
        t.setLocalScale({scaled.x, scaled.y, s.z});
        // The animation keeps its own copies of the placements, which would still describe the old
        // box if only the transform were converted.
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

// Starts from the stored design sizes, not the current ones, so rounding does not build up over
// resizes: 25 at ratio 0.5 becomes 13, and back at ratio 1 it is 25 again, not 26.
void ScreenDesignFit::scaleFonts() {
    for (const FontSize& f : fonts_) {
        engine::Text* text = f.text.get();
        if (!text) continue;
        text->fontSize = scaledPixels(f.designSize, box_.ratio, 1);
        text->outlineWidth = scaledPixels(f.designOutline, box_.ratio, 1);
    }
}

} // namespace gd
