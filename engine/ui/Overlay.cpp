// Overlays: the stack kept by the current UISystem.
#include "engine/ui/Overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/TextRaster.h"
#include "engine/ui/UISystem.h"

namespace engine::Overlay {

namespace {
// Looked up afresh on each call, so no pointer outlives a change of engine; callers must handle
// null.
UISystem* ui() { return Engine::hasCurrent() ? Engine::current().system<UISystem>() : nullptr; }
} // namespace

void open(Component& owner, std::function<void()> onBack) {
    if (UISystem* s = ui()) s->openOverlay(owner, std::move(onBack));
}

void close(const Component& owner) {
    if (UISystem* s = ui()) s->closeOverlay(owner);
}

bool isOpen(const Component& owner) {
    const UISystem* s = ui();
    return s && s->overlayOpen(owner);
}

bool isTopmost(const Component& owner) {
    const UISystem* s = ui();
    return s && s->topmostOverlay() == &owner;
}

bool takesPress(const Component& owner) {
    UISystem* s = ui();
    if (!s || s->topmostOverlay() != &owner) return false;
    const UISystem::GuiFrame& g = s->gui();
    // The time of the press counts, not that of the release: for a card opened at 10.0 s, a press
    // at 10.3 s is refused even if it is let go at 10.8 s, and one at 10.5 s is accepted.
    return g.pressValid && g.pressTime >= s->overlayOpenedAt(owner) + kSettleSeconds;
}

bool anyOpen() {
    const UISystem* s = ui();
    return s && s->topmostOverlay() != nullptr;
}

Rect card(float aspect, float heightShare, float widthShare) {
    // The safe area: a card keeps clear of a notch and of rounded corners.
    const ScreenInsets in = Screen::safeArea();
    const float W = static_cast<float>(Screen::width()) - in.left - in.right;
    const float H = static_cast<float>(Screen::height()) - in.top - in.bottom;
    float h = H * heightShare, w = h * aspect;
    // In a 1000 x 2000 area with aspect 0.8 and both shares 0.9, the height 1800 would need a
    // width of 1440; that exceeds 900, so the card becomes 900 x 1125.
    if (w > W * widthShare) {
        w = W * widthShare;
        h = w / aspect;
    }
    // W and H cover the safe area alone, so the left and top insets are added back to get screen
    // pixels.
    return {in.left + (W - w) / 2, in.top + (H - h) / 2, w, h};
}

namespace {
int toastFontSize() {
    const float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    // At least 16 points, or 3.2% of the shorter side if that is more: with 1080 pixels and 2
    // pixels per point, max(32, 34.56) rounds to 35.
    return static_cast<int>(std::lround(std::max(16.0f * Screen::pixelsPerPoint(), shorter * 0.032f)));
}
} // namespace

Rect toastRect(const std::string& text) {
    const ScreenInsets in = Screen::safeArea();
    const float W = static_cast<float>(Screen::width()) - in.left - in.right;
    const float H = static_cast<float>(Screen::height()) - in.top - in.bottom;
    const int font = toastFontSize();
    const auto raster = TextRaster::get(text, {.fontSize = font});
    const float pad = static_cast<float>(font) * 0.7f;
    // The padding goes on both sides across but only once down: at font size 20 it is 14, so a 200
    // x 24 text gets a 228 x 38 plate. The 94% cap narrows the plate without wrapping the text.
    const float w = std::min(W * 0.94f, static_cast<float>(raster->width) + 2 * pad);
    const float h = static_cast<float>(raster->height) + pad;
    // Below the HUD's top row (about an eighth of the height at the phone's scale).
    return {in.left + (W - w) / 2, in.top + std::max(H * 0.13f, 64.0f * Screen::pixelsPerPoint()), w, h};
}

std::shared_ptr<Texture> whiteTexture() {
    UISystem* s = ui();
    return s ? s->whiteTexture() : nullptr;
}

void toast(const std::string& text, float fade) {
    UISystem* s = ui();
    // An empty text would otherwise still leave a bare plate of padding.
    if (!s || text.empty()) return;
    fade = std::clamp(fade, 0.0f, 1.0f);
    const Rect r = toastRect(text);
    GUI::drawTexture(r, s->whiteTexture(), {0.106f, 0.165f, 0.286f, 0.88f * fade});
    // label() takes no colour of its own, so the fade reaches the text through the GUI colour. The
    // old colour must go back afterwards, or later draws would be faded as well.
    const Color saved = GUI::color();
    GUI::setColor({1, 1, 1, fade});
    GUI::label(r, text, toastFontSize(), TextAnchor::MiddleCenter);
    GUI::setColor(saved);
}

} // namespace engine::Overlay
