// ScreenDesignFit: design-box fractions to screen fractions, and design pixels to screen pixels.
#include "game/screens/ScreenDesignFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "framework/gui/MenuItemAnimations.h"
#include "framework/gui/Resizing.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {

// A point of box `from` moved to the same place of box `to` (both in screen fractions).
Vector3 movePoint(Vector3 p, const engine::Vector4& from, const engine::Vector4& to) {
    const float u = (p.x - from.x) / from.z;
    const float v = (p.y - from.y) / from.w;
    return {to.x + u * to.z, to.y + v * to.w, p.z};
}

Vector2 moveSize(Vector2 s, const engine::Vector4& from, const engine::Vector4& to) {
    return {s.x / from.z * to.z, s.y / from.w * to.w};
}

int scaledPixels(int designPixels, float ratio, int minimum) {
    if (designPixels <= 0) return designPixels;
    return std::max(minimum, static_cast<int>(std::lround(static_cast<float>(designPixels) * ratio)));
}

} // namespace

ScreenDesignFit::Box ScreenDesignFit::boxFor(int screenWidth, int screenHeight) {
    const ResizingDefaultSizes* design = ResizingDefaultSizes::Instance();
    const float dw = design ? design->DefaultResolutionWidth : 735.0f;
    const float dh = design ? design->DefaultResolutionHeight : 550.0f;
    const ResizingViewport::Fit fit = ResizingViewport::fit(static_cast<float>(std::max(1, screenWidth)),
                                                            static_cast<float>(std::max(1, screenHeight)), dw, dh);
    return {fit.rect, fit.ratio};
}

void ScreenDesignFit::awake() {
    if (fitted_) return;
    fitted_ = true;
    for (engine::Transform* child : transform().children()) {
        items_.emplace_back(&child->gameObject());
        for (engine::Text* text : child->gameObject().getComponentsInChildren<engine::Text>(true))
            fonts_.push_back({engine::Ref<engine::Text>(text), text->fontSize, text->outlineWidth});
    }
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    // The layout's values are fractions of the design box, i.e. of a box covering the screen.
    const Box design{{0, 0, 1, 1}, 1};
    box_ = boxFor(screenWidth_, screenHeight_);
    place(design, box_);
    scaleFonts();
}

void ScreenDesignFit::update() {
    if (engine::Screen::width() == screenWidth_ && engine::Screen::height() == screenHeight_) return;
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    const Box next = boxFor(screenWidth_, screenHeight_);
    place(box_, next);
    box_ = next;
    scaleFonts();
}

void ScreenDesignFit::place(const Box& from, const Box& to) {
    const engine::Vector4& a = from.rect;
    const engine::Vector4& b = to.rect;
    if (!(a.z > 0 && a.w > 0)) return;
    for (const auto& ref : items_) {
        engine::GameObject* item = ref.get();
        if (!item) continue;
        engine::Transform& t = item->transform();
        // Items sit directly on the screen root or the canvas, both at the origin with scale 1,
        // so their local placement is their canvas placement.
        t.setLocalPosition(movePoint(t.localPosition(), a, b));
        const Vector3 s = t.localScale();
        const Vector2 size = moveSize({s.x, s.y}, a, b);
        t.setLocalScale({size.x, size.y, s.z});
        if (auto* anim = item->getComponent<MenuItemAnim>()) {
            anim->_StartPos = movePoint(anim->_StartPos, a, b);
            anim->_EndPos = movePoint(anim->_EndPos, a, b);
            anim->_StartScale = moveSize(anim->_StartScale, a, b);
            anim->_EndScale = moveSize(anim->_EndScale, a, b);
        }
        // The entry-only and exit-only animations would correct the aspect a second time.
        if (auto* entry = item->getComponent<MenuItemEntryAnim>()) {
            entry->_EndPos = movePoint(entry->_EndPos, a, b);
            entry->_StartScale = moveSize(entry->_StartScale, a, b);
            entry->_EndScale = moveSize(entry->_EndScale, a, b);
            entry->_alignCenterAccordingToScreen = false;
            entry->_adjustSizeAccordingToScreen = false;
        }
        if (auto* exitAnim = item->getComponent<MenuItemExitAnim>()) {
            exitAnim->_EndPos = movePoint(exitAnim->_EndPos, a, b);
            exitAnim->_StartScale = moveSize(exitAnim->_StartScale, a, b);
            exitAnim->_EndScale = moveSize(exitAnim->_EndScale, a, b);
            exitAnim->_alignCenterAccordingToScreen = false;
            exitAnim->_adjustSizeAccordingToScreen = false;
        }
    }
}

void ScreenDesignFit::scaleFonts() {
    for (const FontSize& f : fonts_) {
        engine::Text* text = f.text.get();
        if (!text) continue;
        text->fontSize = scaledPixels(f.designSize, box_.ratio, 1);
        text->outlineWidth = scaledPixels(f.designOutline, box_.ratio, 1);
    }
}

} // namespace gd
