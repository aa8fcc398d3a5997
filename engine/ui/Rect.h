// Rect: an axis-aligned rectangle in pixels (x, y of one corner, then width and height), used by
// the canvas (origin bottom-left, +y up) and the immediate GUI (origin top-left, +y down).
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool empty() const { return !(width > 0 && height > 0); }
    // Edges at x and y are inside, the far edges are not, so adjoining rectangles never share
    // a pixel.
    constexpr bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

} // namespace engine
