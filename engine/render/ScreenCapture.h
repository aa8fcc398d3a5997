// ScreenCapture: the whole screen as an 8-bit RGB picture (no alpha), and PNG encoding and
// writing. Call captureRGB from a routine waiting for WaitEndOfFrame to get the finished frame
// (everything drawn, before it is shown); called between frames it gives the last frame shown.
// Reads the render system of the current engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::ScreenCapture {

// width * height * 3 bytes, top row first. Empty (width = height = 0, with an error line) when
// the current engine has no render system. The null renderer gives black pixels.
std::vector<std::uint8_t> captureRGB(int& width, int& height);

// PNG bytes of an RGB picture (top row first); empty on failure or a size mismatch.
std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb, int width, int height);

// Captures the screen now and writes it to `path` as PNG, replacing the file. Returns false
// (after an error line naming the path) when there is nothing to capture or it cannot be written.
bool writePng(const std::string& path);
// Writes a picture already captured.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);

} // namespace engine::ScreenCapture
