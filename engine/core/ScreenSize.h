// The one home of the screen size: the size in pixels of what the current engine renders into,
// its safe area and its pixels per point, kept in its context. Read it through engine::Screen (engine/render/Screen.h);
// the input module scales touches and flips mouse positions with the same value.
#pragma once

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {

// Pixels at each edge of the screen that a notch, rounded corners or the system's bars cover: the
// controls keep clear of them (the picture still fills the whole screen).
struct ScreenInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct ScreenSize {
    int width = 1280;
    int height = 720;
    ScreenInsets safeArea;    // pixels; none on the desktop's window
    float pixelsPerPoint = 1; // drawable pixels per point (a CSS pixel in the browser)

    // The current context's size (1280 x 720 until a render system or a test sets it).
    static ScreenSize& current() { return Context::current().get<ScreenSize>(); }
    // Sizes below 1 are taken as 1.
    void set(int w, int h) {
        width = std::max(1, w);
        height = std::max(1, h);
    }
};

} // namespace engine
