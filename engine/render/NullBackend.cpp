// The GPU-less render backend.
#include "engine/render/NullBackend.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void NullBackend::beginFrame(int width, int height) {
    width_ = width;
    height_ = height;
    passes_.clear();
    quads_.clear();
}

void NullBackend::drawScreenQuads(const std::vector<ScreenQuad>& quads) {
    // Appended, not replaced: several calls within one frame add up until beginFrame clears them.
    quads_.insert(quads_.end(), quads.begin(), quads.end());
}

std::vector<std::uint8_t> NullBackend::readPixelsRGB(int& width, int& height) {
    width = width_;
    height = height_;
    if (!captureLogged_) {
        captureLogged_ = true;
        Log::debug("render: the null renderer captures a black " + std::to_string(width_) + "x" +
                   std::to_string(height_) + " picture (nothing is drawn)");
    }
    // Casting the width first makes the whole product a size_t, so large frames do not overflow
    // int; 1920 x 1080 gives 6220800 zero bytes.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

} // namespace engine
