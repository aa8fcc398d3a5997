// Resolution scaling: the design resolution, the fitted camera viewport and scaled rectangles.
#include "framework/gui/Resizing.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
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

// The last component to wake is the one published; an earlier one stays on its object but
// Instance() no longer returns it.
void ResizingDefaultSizes::awake() { instance = this; }

ResizingDefaultSizes* ResizingDefaultSizes::Instance() {
    if (ResizingDefaultSizes* existing = instance.get()) return existing;
    engine::GameObject* obj = engine::Engine::current().createGameObject("ResizingDefaultSizes");
    auto* sizes = obj->addComponent<ResizingDefaultSizes>();
    instance = sizes; // awake published it already unless the object was made inactive
    obj->dontDestroyOnLoad();
    return sizes;
}

// The test is written as "above 0" so that a NaN fails it and gets the fallback too, like 0 and
// negative values. mbWarned is shared by both fields: when width and height are both bad, only the
// first one asked for is logged, although both are replaced. The stored field is left as it was.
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
    // Zero insets make the safe area the whole screen, and the default minimum ratio of 0 can't
    // exceed the fitted one, so this is the plain fit.
    return forSafeArea(w, h, dw, dh, engine::ScreenInsets{});
}

// Takes the smaller of the two axis scales so that the box fits on both. Example without insets:
// 1920 x 1080 and a design of 735 x 550 give 2.612 across and 1.964 up, so isTooWide is set, ratio
// is 1.964, the box is 1443 x 1080 pixels and rect is about (0.124, 0, 0.752, 1).
DesignBox DesignBox::forSafeArea(float w, float h, float dw, float dh, engine::ScreenInsets insets, float minimumRatio,
                                 engine::Vector2 content) {
    DesignBox b;
    b.designWidth = dw;
    b.designHeight = dh;
    b.screenWidth = w;
    b.screenHeight = h;
    // Insets that cover the whole screen would give a size of 0 or less; at least one pixel keeps
    // the ratio, and the box sizes that fromScreen() divides by, above 0.
    const float sw = std::max(1.0f, w - insets.left - insets.right);
    const float sh = std::max(1.0f, h - insets.top - insets.bottom);
    // Equal aspect included: full width, room at top and bottom; relatively wider: full height.
    b.isTooWide = sw / dw > sh / dh;
    b.ratio = b.isTooWide ? sh / dh : sw / dw;
    // With the default content of {1, 1} the roomy ratio equals the fitted one, so a minimum has
    // an effect only when the content takes less than the box on the axis that limits it.
    if (minimumRatio > b.ratio) {
        // The floor keeps a content share of 0 from dividing by zero.
        const float cx = std::max(content.x, 1e-3f), cy = std::max(content.y, 1e-3f);
        // The largest ratio at which the content alone still fits. On 1920 x 1080 with content
        // {0.7, 0.75} it is min(3.73, 2.62) = 2.62, so a minimum of 2.5 is granted in full and a
        // minimum of 3 is cut to 2.62.
        const float roomy = std::min(sw / (cx * dw), sh / (cy * dh));
        // The outer max matters when a content share is above 1: the roomy ratio may then lie
        // below the fitted one, and the box must not shrink.
        b.ratio = std::max(b.ratio, std::min(minimumRatio, roomy));
    }
    const float bw = dw * b.ratio, bh = dh * b.ratio;
    // The origin is bottom-left, so only the left and bottom insets shift the box; right and top
    // act through sw and sh. An enlarged box gets a negative offset: at ratio 2.5 on 1080 pixels
    // of height it is 1375 high and starts at -0.137.
    b.rect = {(insets.left + (sw - bw) / 2.0f) / w, (insets.bottom + (sh - bh) / 2.0f) / h, bw / w, bh / h};
    b.safe = {insets.left / w, insets.bottom / h, sw / w, sh / h};
    return b;
}

// The result is a snapshot of the screen at the time of the call, so a caller that must follow a
// resize or rotation has to ask again.
DesignBox DesignBox::current(float minimumRatio, engine::Vector2 content) {
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    return forSafeArea(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
                       sizes->designWidth(), sizes->designHeight(), engine::Screen::safeArea(), minimumRatio, content);
}

// Each axis is judged alone, and only exactly 0.5 counts as centred: (0.9, 0.5) gives High across
// and Fitted up.
BoxHolds DesignBox::edgeHolds(engine::Vector3 p) {
    auto side = [](float v) { return v < 0.5f ? BoxHold::Low : v > 0.5f ? BoxHold::High : BoxHold::Fitted; };
    return {side(p.x), side(p.y)};
}

namespace {

// One axis: design fraction u of a box at [at, at + size] of the screen, whose safe part is
// [safeAt, safeAt + safeSize].
float axisToScreen(float u, float at, float size, float safeAt, float safeSize, BoxHold h) {
    // With a box at 0.124 of width 0.752 on a screen without insets, u = 0.1 lands at 0.199 when
    // Fitted but at 0.075 when Low; u = 0.9 lands at 0.925 when High. Fitted leaves the switch for
    // the common formula below it.
    switch (h) {
    case BoxHold::Low: return safeAt + u * size;
    case BoxHold::High: return safeAt + safeSize - (1.0f - u) * size;
    case BoxHold::Screen: return u;
    case BoxHold::Fitted: break;
    }
    return at + u * size;
}

// Undoes axisToScreen() case by case, so the two must change together and be given the same hold.
// The size must not be 0.
float axisFromScreen(float v, float at, float size, float safeAt, float safeSize, BoxHold h) {
    switch (h) {
    case BoxHold::Low: return (v - safeAt) / size;
    case BoxHold::High: return 1.0f - (safeAt + safeSize - v) / size;
    case BoxHold::Screen: return v;
    case BoxHold::Fitted: break;
    }
    return (v - at) / size;
}

// Low, High and Fitted differ only in where an item sits, so they share one scale; Screen alone
// takes fractions of the whole screen as they are.
float sizeAxis(float s, float size, BoxHold h) { return h == BoxHold::Screen ? s : s * size; }

} // namespace

engine::Vector3 DesignBox::toScreen(engine::Vector3 p, BoxHolds h) const {
    return {axisToScreen(p.x, rect.x, rect.z, safe.x, safe.z, h.x),
            axisToScreen(p.y, rect.y, rect.w, safe.y, safe.w, h.y), p.z};
}

engine::Vector3 DesignBox::fromScreen(engine::Vector3 p, BoxHolds h) const {
    return {axisFromScreen(p.x, rect.x, rect.z, safe.x, safe.z, h.x),
            axisFromScreen(p.y, rect.y, rect.w, safe.y, safe.w, h.y), p.z};
}

engine::Vector2 DesignBox::sizeToScreen(engine::Vector2 s, BoxHolds h) const {
    return {sizeAxis(s.x, rect.z, h.x), sizeAxis(s.y, rect.w, h.y)};
}

// The inverse of sizeToScreen(), true only with the same holds as were used there.
engine::Vector2 DesignBox::sizeFromScreen(engine::Vector2 s, BoxHolds h) const {
    return {h.x == BoxHold::Screen ? s.x : s.x / rect.z, h.y == BoxHold::Screen ? s.y : s.y / rect.w};
}

// ---------------------------------------------------------------- ResizingViewport

void ResizingViewport::describe(engine::Describe<ResizingViewport>& d) {
    d.field("tempRect", &ResizingViewport::tempRect)
        .field("ratio", &ResizingViewport::ratio)
        .field("isTooWide", &ResizingViewport::isTooWide);
}

namespace {
// The camera's viewport fits the whole screen: the picture goes under a notch too.
DesignBox screenBox() {
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    return DesignBox::forScreen(static_cast<float>(engine::Screen::width()),
                                static_cast<float>(engine::Screen::height()), sizes->designWidth(),
                                sizes->designHeight());
}
} // namespace

// Sets the scale at once, so that code which finds the published instance before its first
// update() doesn't read the default ratio of 1. tempRect and the camera wait for update().
void ResizingViewport::start() {
    instance = this;
    const DesignBox b = screenBox();
    ratio = b.ratio;
    isTooWide = b.isTooWide;
}

// Recomputed from the current screen size on each call, which is how a resize or rotation reaches
// the camera and the scaled rectangles.
void ResizingViewport::update() {
    const DesignBox f = screenBox();
    isTooWide = f.isTooWide;
    ratio = f.ratio;
    tempRect = f.rect;
    // The camera is looked up each time and written only when the rectangle differs; without a
    // camera the ratio and tempRect are still kept up to date.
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

// Without a published viewport tempRect keeps its last value. When this runs before the viewport's
// update() in a frame, it uses the ratio of the frame before.
void ResizingGUIText::update() {
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    if (!viewport) return;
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

// Position and size take the same factor, so the rectangle keeps its shape: at ratio 2, (10, 20,
// 100, 50) becomes (20, 40, 200, 100).
void ResizingGUITexture::update() {
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    if (!viewport) return;
    const float r = viewport->ratio;
    tempRect = {pi_X * r, pi_Y * r, pi_Width * r, pi_Height * r};
}

} // namespace gd
