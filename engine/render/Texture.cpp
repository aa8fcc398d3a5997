// Texture pixels, PNG decoding (stb_image) and the by-name texture loader.
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <system_error>

#include <stb/stb_image.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Ids start at 1 and rise by one per texture built, whichever constructor makes it.
std::uint64_t nextTextureId() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1);
}

// Negative sides are refused before the casts, which would turn them into huge values. 2x3 needs
// 24 bytes; 0x0 with no bytes passes.
void checkSize(int width, int height, std::size_t bytes) {
    if (width < 0 || height < 0 || bytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("texture: " + std::to_string(bytes) + " bytes do not make a " +
                                    std::to_string(width) + "x" + std::to_string(height) + " RGBA picture");
}
} // namespace

Texture::Texture() : id_(nextTextureId()) {}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba) : id_(nextTextureId()) {
    setPixels(width, height, std::move(rgba));
}

Texture::Texture(int width, int height, PixelSource source)
    : width_(std::max(0, width)), height_(std::max(0, height)), source_(std::move(source)), undecoded_(true),
      id_(nextTextureId()) {}

void Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // Checked before any member changes, so a throw leaves the old picture whole.
    checkSize(width, height, rgba.size());
    // Without a source, releaseDecodedPixels leaves the new pixels alone; they could not be made
    // again.
    source_ = nullptr;
    undecoded_ = false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!undecoded_) return pixels_;
    // Cleared before the source runs, so a failed picture is logged once and not retried on every
    // call, only after releaseDecodedPixels.
    undecoded_ = false;
    const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    std::string error;
    pixels_ = source_(error);
    // The byte count alone decides failure; the error text only words the log line.
    if (pixels_.size() != bytes) {
        Log::error("texture: " + (error.empty() ? std::string("the picture came out the wrong size") : error) +
                   "; drawn transparent");
        // Zeros at the full size keep the indexing in pixel() within the vector.
        pixels_.assign(bytes, 0);
    }
    return pixels_;
}

void Texture::releaseDecodedPixels() const {
    if (!source_) return;
    pixels_ = std::vector<std::uint8_t>(); // frees the memory, unlike clear()
    // version_ stays as it is, since the picture has not changed. Pointers into the vector from
    // pixels() are invalid from here on.
    undecoded_ = true;
}

Color Texture::pixel(int x, int y) const {
    // An empty picture must leave here: the clamps below would get an upper bound of -1.
    if (width_ == 0 || height_ == 0) return Color::clear();
    const std::vector<std::uint8_t>& px = pixels();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Four bytes a pixel, row by row: at width 4, x = 1 and y = 2 start at byte (2 * 4 + 1) * 4 =
    // 36.
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Texture> Texture::loadPng(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Reads the size from the file's header without decoding the pixels.
    if (!stbi_info(Files::utf8(file).c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = "cannot decode the picture " + Files::utf8(file) + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    return std::make_shared<Texture>(w, h, [file, w, h](std::string& why) {
        std::vector<std::uint8_t> rgba;
        int dw = 0, dh = 0, fileChannels = 0;
        // The final 4 asks for RGBA whatever channels the file has, matching the byte count
        // pixels() expects.
        stbi_uc* data = stbi_load(Files::utf8(file).c_str(), &dw, &dh, &fileChannels, 4);
        if (data && dw == w && dh == h)
            rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
        else
            why = "cannot decode the picture " + Files::utf8(file) + ": " +
                  (data                    ? "its size changed"
                   : stbi_failure_reason() ? stbi_failure_reason()
                                           : "unknown error");
        // Runs on both paths, as freeing null does nothing; the pixels were copied into rgba
        // before.
        stbi_image_free(data);
        return rgba;
    });
}

std::shared_ptr<Asset> Texture::loadByName(const std::string& name, std::string& error) {
    if (!isSafeAssetName(name)) {
        error = "bad texture name '" + name + "'";
        return nullptr;
    }
    std::filesystem::path file = Assets::generatedRoot() / "textures" / (name + ".png");
    // With an error code, is_regular_file reports a failed lookup as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no texture named '" + name + "' (looked for " + Files::utf8(file) + ")";
        return nullptr;
    }
    std::string why;
    auto t = loadPng(file, why);
    if (!t) error = "texture '" + name + "': " + why;
    return t;
}

bool isSafeAssetName(const std::string& name) {
    // Joining a path that begins with a slash would discard the folders before it.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // Two dots are refused anywhere, so "a..b" fails too, while "ui/button" passes. A null
    // character would cut the path short where it is handed on as a C string.
    if (name.find("..") != std::string::npos || name.find('\0') != std::string::npos) return false;
    return true;
}

} // namespace engine
