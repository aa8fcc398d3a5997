// LoadingOverlay: when and where the loading scene's picture shows, and how its indicator turns.
#include "framework/ads/LoadingOverlay.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "framework/host/LoadingSpinner.h"

namespace gd {

// Draws the loading picture and its turning indicator in immediate mode. Each onGUI call works out
// both rectangles from the current screen size, hands them to a LoadingSpinner and then advances
// the angle for the next draw.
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
    LoadingSpinner spinner{engine::Rect(W / 2 - bw / 2, H / 2 - bh / 2, bw, bh),
                           engine::Rect(pivot.x - iw / 2, pivot.y - ih / 2, iw, ih), pivot};
    spinner.draw(bg, indicator, rotAngle);
    rotAngle += speed * engine::Time::deltaTime();
    // Keeps the angle small: 350 plus a step of 20 gives 370, stored as 10. One subtraction is
    // enough while a step stays below 360 degrees.
    if (rotAngle >= 360) rotAngle -= 360;
}

} // namespace gd
