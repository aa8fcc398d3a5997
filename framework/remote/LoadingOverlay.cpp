// LoadingOverlay: background and spinning indicator of the loading scene.
#include "framework/remote/LoadingOverlay.h"

#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"

namespace gd {

// Draws the background centred at its own size, then the indicator turned about a point 20 units
// above the centre, and advances the angle for the next call.
void LoadingOverlay::describe(engine::Describe<LoadingOverlay>& d) {
    d.field("bg", &LoadingOverlay::bg)
        .field("indicator", &LoadingOverlay::indicator)
        .field("speed", &LoadingOverlay::speed);
}

void LoadingOverlay::onGUI() {
    if (!bg || !indicator) return;
    float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    float bw = static_cast<float>(bg->width()), bh = static_cast<float>(bg->height());
    float iw = static_cast<float>(indicator->width()), ih = static_cast<float>(indicator->height());
    engine::Vector2 pivot{W / 2, H / 2 - 20};
    engine::GUI::drawTexture(engine::Rect(W / 2 - bw / 2, H / 2 - bh / 2, bw, bh), bg);
    // The rotation changes the matrix that later GUI drawing uses, so the old one is kept and put
    // back.
    engine::Matrix4x4 saved = engine::GUI::matrix();
    engine::GUI::rotateAroundPivot(rotAngle, pivot);
    engine::GUI::drawTexture(engine::Rect(pivot.x - iw / 2, pivot.y - ih / 2, iw, ih), indicator);
    engine::GUI::setMatrix(saved);
    // With speed 90, a step of 0.5 s takes 350 to 395, which is stored as 35.
    rotAngle += speed * engine::Time::deltaTime();
    if (rotAngle >= 360) rotAngle -= 360;
}

} // namespace gd
