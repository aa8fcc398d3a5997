// Screen capture through the render system, and PNG encoding with stb_image_write.
#include "engine/render/ScreenCapture.h"

#include <fstream>

#include <stb/stb_image_write.h>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine::ScreenCapture {

std::vector<std::uint8_t> captureRGB(int& width, int& height) {
    width = height = 0;
    // Engine::current() is asked only once hasCurrent() has said yes; no engine and an engine
    // without a render system end in the same error.
    RenderSystem* rs = Engine::hasCurrent() ? Engine::current().system<RenderSystem>() : nullptr;
    if (!rs) {
        Log::error("screen capture: no render system is running");
        return {};
    }
    return rs->captureRGB(width, height);
}

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb, int width, int height) {
    // The encoder reads width * height * 3 bytes without knowing the vector's length, so the size
    // must match exactly: 2x2 needs 12 bytes. The cast comes first so the product is not computed
    // in int.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) return {};
    std::vector<std::uint8_t> out;
    // stb takes a plain function pointer, so the lambda captures nothing and receives `out`
    // through context.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(
            static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3)) return {};
    return out;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
    // Encoding comes before the file is opened, so a picture that cannot be encoded leaves an
    // existing file untouched.
    std::vector<std::uint8_t> png = encodePng(rgb, width, height);
    if (png.empty()) {
        Log::error("screen capture: cannot encode a " + std::to_string(width) + "x" + std::to_string(height) +
                   " picture for " + Json::briefPath(path));
        return false;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, and a failure there sets the stream's state too, so the
    // one test after it covers opening, writing and closing.
    f.close();
    if (!f) {
        Log::error("screen capture: cannot write " + Json::briefPath(path));
        return false;
    }
    Log::debug("screen capture: wrote " + std::to_string(width) + "x" + std::to_string(height) + " " +
               Json::briefPath(path));
    return true;
}

bool writePng(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb = captureRGB(w, h);
    // Without a render system captureRGB has already logged the cause; this line adds the path.
    if (rgb.empty()) {
        Log::error("screen capture: nothing to write to " + Json::briefPath(path));
        return false;
    }
    return writePng(path, rgb, w, h);
}

} // namespace engine::ScreenCapture
