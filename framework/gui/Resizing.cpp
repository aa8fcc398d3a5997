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

void ResizingDefaultSizes::awake() { instance = this; }

ResizingDefaultSizes* ResizingDefaultSizes::Instance() {
    if (ResizingDefaultSizes* existing = instance.get()) return existing;
    engine::GameObject* obj = engine::Engine::current().createGameObject("ResizingDefaultSizes");
    auto* sizes = obj->addComponent<ResizingDefaultSizes>();
    instance = sizes; // awake published it already unless the object was made inactive
    obj->dontDestroyOnLoad();
    return sizes;
}

float ResizingDefaultSizes::checked(float value, float fallback, const char* field) const {
    if (value > 0) return value;
    if (!mbWarned) {
        mbWarned = true;
        engine::Log::warning("ResizingDefaultSizes '" + gameObject().name() + "': " + field + " " +
                             std::to_string(value) + " is not above 0; " + std::to_string(fallback) + " is used");
    }
    return fallback;
}

float ResizingDefaultSizes::designWidth() const { return checked(DefaultResolutionWidth, 735.0f, "DefaultResolutionWidth"); }
float ResizingDefaultSizes::designHeight() const { return checked(DefaultResolutionHeight, 550.0f, "DefaultResolutionHeight"); }

// ---------------------------------------------------------------- ResizingViewport

void ResizingViewport::describe(engine::Describe<ResizingViewport>& d) {
    d.field("tempRect", &ResizingViewport::tempRect)
        .field("ratio", &ResizingViewport::ratio)
        .field("isTooWide", &ResizingViewport::isTooWide);
}

ResizingViewport::Fit ResizingViewport::fit(float w, float h, float dw, float dh) {
    Fit f{};
    if (w / dw > h / dh) {
        // Relatively wider than the design: full height, bars left and right.
        f.isTooWide = true;
        f.ratio = h / dh;
        const float width = dw * f.ratio / w;
        f.rect = {(1.0f - width) / 2.0f, 0.0f, width, 1.0f};
    } else {
        // Equal aspect included: full width, bars top and bottom.
        f.isTooWide = false;
        f.ratio = w / dw;
        const float height = dh * f.ratio / h;
        f.rect = {0.0f, (1.0f - height) / 2.0f, 1.0f, height};
    }
    return f;
}

void ResizingViewport::start() {
    instance = this;
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    const float dw = sizes->designWidth(), dh = sizes->designHeight();
    ratio = w / dw;
    isTooWide = false;
    if (w / dw > h / dh) {
        isTooWide = true;
        ratio = h / dh;
    }
}

void ResizingViewport::update() {
    const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
    const Fit f = fit(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
                      sizes->designWidth(), sizes->designHeight());
    isTooWide = f.isTooWide;
    ratio = f.ratio;
    tempRect = f.rect;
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

void ResizingGUITexture::update() {
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    if (!viewport) return;
    const float r = viewport->ratio;
    tempRect = {pi_X * r, pi_Y * r, pi_Width * r, pi_Height * r};
}

} // namespace gd
