// The one home of the screen size: the size in pixels of what the current engine renders into,
// kept in its context. Read it through engine::Screen (engine/render/Screen.h); the input module
// scales touches and flips mouse positions with the same value.
#pragma once

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {

struct ScreenSize {
    int width = 1280;
    int height = 720;

    // The current context's size (1280 x 720 until a render system or a test sets it).
    static ScreenSize& current() { return Context::current().get<ScreenSize>(); }
    // Sizes below 1 are taken as 1.
    void set(int w, int h) {
        width = std::max(1, w);
        height = std::max(1, h);
    }
};

} // namespace engine
