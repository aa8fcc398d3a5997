// Screen: the size in pixels of what the current engine renders into — the window's drawable
// size (not its size in window units on high-DPI displays) or the headless size. The render
// system keeps it current; before any render system exists it is 1280 x 720. Each engine has its
// own (engine/core/ScreenSize.h holds it; input reads the same value).
#pragma once

namespace engine::Screen {

int width();
int height();
// Set by the render system when it is created and when the window is resized; tests that use
// cameras without a render system set it themselves. Sizes below 1 are taken as 1.
void setSize(int width, int height);

} // namespace engine::Screen
