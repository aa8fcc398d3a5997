// Screen: the size in pixels of what the current engine renders into — the window's drawable
// size (not its size in window units on high-DPI displays) or the headless size. The render
// system keeps it current; before any render system exists it is 1280 x 720. Each engine has its
// own (engine/core/ScreenSize.h holds it; input reads the same value).
#pragma once

#include "engine/core/ScreenSize.h"

namespace engine::Screen {

int width();
int height();
// Set by the render system when it is created and when the window is resized; tests that use
// cameras without a render system set it themselves. Sizes below 1 are taken as 1.
void setSize(int width, int height);

// The insets of the safe area, pixels: where a notch, rounded corners or the system's bars cover
// the screen (the browser page's env(safe-area-inset-*), or --safe-area); none by default. Each is
// kept between 0 and the screen's side, and two opposite ones leave at least a pixel between.
ScreenInsets safeArea();
void setSafeArea(ScreenInsets insets);
// Drawable pixels per point (per CSS pixel in the browser, per window unit on a high-DPI desktop):
// what a size given in points, such as the smallest touch target, comes to. 1 by default.
float pixelsPerPoint();
void setPixelsPerPoint(float pixels);

} // namespace engine::Screen
