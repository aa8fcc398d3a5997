// Texture: an RGBA8 picture, loaded by name from the generated assets (textures/NAME.png) or made
// in code. The pixels stay on the CPU; a GPU backend uploads them on first use and again when
// version() changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace engine {

class Texture final : public Asset {
public:
    Texture();
    // `rgba` holds width * height * 4 bytes, top row first; throws std::invalid_argument if not.
    Texture(int width, int height, std::vector<std::uint8_t> rgba);
    Texture(const Texture&) = delete; // the id names one picture
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8, top row first (as in the image file). Texture coordinate v = 0 is the bottom row.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Same size rule as the constructor. Bumps version().
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // The pixel at column x, row y counted from the top; clamped to the picture.
    Color pixel(int x, int y) const;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // Decodes a PNG file. Returns nullptr and sets `error` (naming the file) on failure.
    static std::shared_ptr<Texture> loadPng(const std::filesystem::path& file, std::string& error);

    // The asset loader of kind "texture": Assets::generatedRoot()/textures/NAME.png.
    static std::shared_ptr<Asset> loadByName(const std::string& name, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

// True for a name an asset loader may turn into a path: not empty, relative, without "..".
bool isSafeAssetName(const std::string& name);

} // namespace engine
