// Overlays: the stack kept by the current UISystem.
#include "engine/ui/Overlay.h"

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

namespace engine::Overlay {

namespace {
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
    if (w > W * widthShare) {
        w = W * widthShare;
        h = w / aspect;
    }
    return {in.left + (W - w) / 2, in.top + (H - h) / 2, w, h};
}

} // namespace engine::Overlay
