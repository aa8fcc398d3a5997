// Resolution scaling: the design resolution, the fitted camera viewport and scaled rectangles.
#include "framework/gui/Resizing.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace gd {

// ---------------------------------------------------------------- ResizingDefaultSizes

void ResizingDefaultSizes::describe(engine::Describe<ResizingDefaultSizes>& d) {
    d.field("DefaultResolutionWidth", &ResizingDefaultSizes::DefaultResolutionWidth)
        .field("DefaultResolutionHeight", &ResizingDefaultSizes::DefaultResolutionHeight);
}

// A second component that awakes later takes over as the published one, since the assignment has
// no condition.
void ResizingDefaultSizes::awake() { instance = this; }

// Looks up the published component first and builds an object only when that reference is empty,
// so repeated calls return the same component. The new object keeps the field defaults, 735 x 550.
ResizingDefaultSizes* ResizingDefaultSizes::Instance() {
    if (ResizingDefaultSizes* existing = instance.get()) return existing;
    engine::GameObject* obj = engine::Engine::current().createGameObject("ResizingDefaultSizes");
    auto* sizes = obj->addComponent<ResizingDefaultSizes>();
    instance = sizes; // awake published it already unless the object was made inactive
    obj->dontDestroyOnLoad();
    return sizes;
}

// The test is written as "above 0" so that NaN falls back along with zero and negative values.
// Both fields share mbWarned: if width and height are both bad, only the one asked for first is
// logged, though each still gets its own fallback.
float ResizingDefaultSizes::checked(float value, float fallback, const char* field) const {
    if (value > 0) return value;
    if (!mbWarned) {
        mbWarned = true;
        engine::Log::warning("ResizingDefaultSizes '" + gameObject().name() + "': " + field + " " +
                             std::to_string(value) + " is not above 0; " + std::to_string(fallback) + " is used");
    }
    return fallback;
}

float ResizingDefaultSizes::designWidth() const {
    return checked(DefaultResolutionWidth, 735.0f, "DefaultResolutionWidth");
}
float ResizingDefaultSizes::designHeight() const {
    return checked(DefaultResolutionHeight, 550.0f, "DefaultResolutionHeight");
}

// ---------------------------------------------------------------- DesignBox

DesignBox DesignBox::forScreen(float w, float h, float dw, float dh) {
    // Both divisions by dw and dh, and the later ones by w and h, need sizes above 0; current()
    // gets its design sizes through checked() for that reason.
    DesignBox b;
    b.designWidth = dw;
    b.designHeight = dh;
    b.screenWidth = w;
    b.screenHeight = h;
    // Compares the scale each axis would allow; the smaller one becomes the ratio, so the box fits
    // both ways. With a 735 x 550 design, a 1470 x 550 screen gives 2 > 1, hence ratio 1, width
    // 0.5 and rect (0.25, 0, 0.5, 1). A 735 x 1100 screen gives 1 against 2, hence ratio 1 and
    // rect (0, 0.25, 1, 0.5).
    if (w / dw > h / dh) {
        // Relatively wider than the design: full height, room left and right.
        b.isTooWide = true;
        b.ratio = h / dh;
        const float width = dw * b.ratio / w;
        b.rect = {(1.0f - width) / 2.0f, 0.0f, width, 1.0f};
    } else {
        // Equal aspect included: full width, room at top and bottom.
        b.isTooWide = false;
        b.ratio = w / dw;
        const float height = dh * b.ratio / h;
        b.rect = {0.0f, (1.0f - height) / 2.0f, 1.0f, height};
    }
    return b;
}

DesignBox DesignBox::current() {
    // May create the persistent settings object, so even a plain query can add an object to the
    // scene.
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    return forScreen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
                     sizes->designWidth(), sizes->designHeight());
}

BoxHolds DesignBox::edgeHolds(engine::Vector3 p) {
    // The comparison with 0.5 is exact: 0.499 is already held to the low edge, and only 0.5 itself
    // stays centred.
    auto side = [](float v) { return v < 0.5f ? BoxHold::Low : v > 0.5f ? BoxHold::High : BoxHold::Fitted; };
    return {side(p.x), side(p.y)};
}

namespace {

// One axis: design fraction u of a box at [at, at + size] of the screen.
float axisToScreen(float u, float at, float size, BoxHold h) {
    // With a box at 0.25 of size 0.5, Low takes 0.1 to 0.05, High takes 0.9 to 0.95, Fitted takes
    // 0.1 to 0.3, and Screen leaves the value alone. Low and High ignore `at`, which is what moves
    // the item out of the box to the screen's edge.
    switch (h) {
    case BoxHold::Low: return u * size;
    case BoxHold::High: return 1.0f - (1.0f - u) * size;
    case BoxHold::Screen: return u;
    case BoxHold::Fitted: break;
    }
    return at + u * size;
}

// Inverse of axisToScreen, valid only with the same hold: High takes 0.95 back to 1 - 0.05 / 0.5 =
// 0.9. `size` must not be 0.
float axisFromScreen(float v, float at, float size, BoxHold h) {
    switch (h) {
    case BoxHold::Low: return v / size;
    case BoxHold::High: return 1.0f - (1.0f - v) / size;
    case BoxHold::Screen: return v;
    case BoxHold::Fitted: break;
    }
    return (v - at) / size;
}

// Low and High scale like Fitted because they change where an item sits, not how big it is.
float sizeAxis(float s, float size, BoxHold h) { return h == BoxHold::Screen ? s : s * size; }

} // namespace

// In rect, z is the width and w the height, so x pairs with z and y with w.
engine::Vector3 DesignBox::toScreen(engine::Vector3 p, BoxHolds h) const {
    return {axisToScreen(p.x, rect.x, rect.z, h.x), axisToScreen(p.y, rect.y, rect.w, h.y), p.z};
}

engine::Vector3 DesignBox::fromScreen(engine::Vector3 p, BoxHolds h) const {
    return {axisFromScreen(p.x, rect.x, rect.z, h.x), axisFromScreen(p.y, rect.y, rect.w, h.y), p.z};
}

engine::Vector2 DesignBox::sizeToScreen(engine::Vector2 s, BoxHolds h) const {
    return {sizeAxis(s.x, rect.z, h.x), sizeAxis(s.y, rect.w, h.y)};
}

engine::Vector2 DesignBox::sizeFromScreen(engine::Vector2 s, BoxHolds h) const {
    return {h.x == BoxHold::Screen ? s.x : s.x / rect.z, h.y == BoxHold::Screen ? s.y : s.y / rect.w};
}

// ---------------------------------------------------------------- ResizingViewport

void ResizingViewport::describe(engine::Describe<ResizingViewport>& d) {
    d.field("tempRect", &ResizingViewport::tempRect)
        .field("ratio", &ResizingViewport::ratio)
        .field("isTooWide", &ResizingViewport::isTooWide);
}

void ResizingViewport::start() {
    instance = this;
    // Filled in here as well as in update(), so whoever finds the instance before the first update
    // reads a real ratio; tempRect keeps its default until then.
    const DesignBox b = DesignBox::current();
    ratio = b.ratio;
    isTooWide = b.isTooWide;
}

void ResizingViewport::update() {
    // Recomputed every frame so that a changed screen or design size is picked up without a
    // notification.
    const DesignBox f = DesignBox::current();
    isTooWide = f.isTooWide;
    ratio = f.ratio;
    tempRect = f.rect;
    // The values above are published even when the object has no camera.
    if (auto* camera = gameObject().getComponent<engine::Camera>())
        if (!(camera->rect == tempRect)) camera->rect = tempRect;
}

// ---------------------------------------------------------------- scaled rectangles

void ResizingGUIText::describe(engine::Describe<ResizingGUIText>& d) {
    d.field("myText", &ResizingGUIText::myText)
        .field("pi_X", &ResizingGUIText::pi_X)
        .field("pi_Y", &ResizingGUIText::pi_Y)
        .field("pi_Width", &ResizingGUIText::pi_Width)
        .field("pi_Height", &ResizingGUIText::pi_Height)
        .field("tempRect", &ResizingGUIText::tempRect);
}

void ResizingGUIText::start() { myText = gameObject().getComponent<engine::Text>(); }

void ResizingGUIText::update() {
    // Until a viewport has started, or once it is gone, tempRect keeps its last value.
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    if (!viewport) return;
    // Only the position is scaled: at ratio 2, (100, 40) becomes (200, 80).
    tempRect = {pi_X * viewport->ratio, pi_Y * viewport->ratio};
}

void ResizingGUITexture::describe(engine::Describe<ResizingGUITexture>& d) {
    d.field("myTexture", &ResizingGUITexture::myTexture)
        .field("pi_X", &ResizingGUITexture::pi_X)
        .field("pi_Y", &ResizingGUITexture::pi_Y)
        .field("pi_Width", &ResizingGUITexture::pi_Width)
        .field("pi_Height", &ResizingGUITexture::pi_Height)
        .field("tempRect", &ResizingGUITexture::tempRect);
}

void ResizingGUITexture::start() { myTexture = gameObject().getComponent<engine::Image>(); }

void ResizingGUITexture::update() {
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    if (!viewport) return;
    // All four values use one ratio, so the rectangle keeps its proportions even where the
    // screen's aspect differs from the design's.
    const float r = viewport->ratio;
    tempRect = {pi_X * r, pi_Y * r, pi_Width * r, pi_Height * r};
}

} // namespace gd
