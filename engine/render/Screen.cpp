// The current engine's screen size, kept by the render system (stored in the context).
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ScreenSize.h"

namespace engine::Screen {

int width() { return ScreenSize::current().width; }
int height() { return ScreenSize::current().height; }
void setSize(int width, int height) { ScreenSize::current().set(width, height); }

ScreenInsets safeArea() {
    const ScreenSize& s = ScreenSize::current();
    // Kept within the screen as it is now, which may have shrunk since the insets were set.
    auto side = [](float a, float b, float length) {
        a = std::isfinite(a) ? std::clamp(a, 0.0f, length) : 0.0f;
        b = std::isfinite(b) ? std::clamp(b, 0.0f, length) : 0.0f;
        const float room = length - 1.0f;
        if (a + b > room) {
            const float k = room > 0 ? room / (a + b) : 0.0f;
            a *= k;
            b *= k;
        }
        return std::pair{a, b};
    };
    const auto [top, bottom] = side(s.safeArea.top, s.safeArea.bottom, static_cast<float>(s.height));
    const auto [left, right] = side(s.safeArea.left, s.safeArea.right, static_cast<float>(s.width));
    return {top, right, bottom, left};
}

void setSafeArea(ScreenInsets insets) { ScreenSize::current().safeArea = insets; }

float pixelsPerPoint() { return ScreenSize::current().pixelsPerPoint; }

void setPixelsPerPoint(float pixels) {
    ScreenSize::current().pixelsPerPoint = std::isfinite(pixels) && pixels > 0 ? std::clamp(pixels, 0.25f, 8.0f) : 1.0f;
}

} // namespace engine::Screen
