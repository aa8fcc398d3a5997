// Texture: an RGBA8 picture, loaded by name from the generated assets (textures/NAME.png) or made
// in code. The pixels stay on the CPU; a GPU backend uploads them on first use and again when
// version() changes. A picture loaded from a file, or a text's, is made when its pixels are
// first asked for, so a run that draws nothing (the null renderer) never decodes or renders it.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Makes the pixels when first needed: width * height * 4 bytes, or anything else with
    // `error` set (the picture is then transparent, with an error line). It may be called again
    // after releaseDecodedPixels.
    using PixelSource = std::function<std::vector<std::uint8_t>(std::string& error)>;
    Texture(int width, int height, PixelSource source);
    Texture(const Texture&) = delete; // the id names one picture
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8, top row first (as in the image file). Texture coordinate v = 0 is the bottom row.
    const std::vector<std::uint8_t>& pixels() const;
    // Same size rule as the constructor. Bumps version().
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Lets the pixels of a picture with a PixelSource (a file, a text) go; they are made again
    // on next use. Does nothing to a picture given its pixels.
    void releaseDecodedPixels() const;
    // Whether the pixels are in memory: false for a picture with a PixelSource until its first
    // use, and again after releaseDecodedPixels.
    bool pixelsInMemory() const { return !undecoded_; }
    // The pixel at column x, row y counted from the top; clamped to the picture.
    Color pixel(int x, int y) const;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // A PNG file's picture: its size is read now, its pixels on first use. Returns nullptr and
    // sets `error` (naming the file) when the file is not a readable PNG. Should the file be
    // unreadable by the time the pixels are needed, they are transparent, with an error line.
    static std::shared_ptr<Texture> loadPng(const std::filesystem::path& file, std::string& error);

    // The asset loader of kind "texture": Assets::generatedRoot()/textures/NAME.png.
    static std::shared_ptr<Asset> loadByName(const std::string& name, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    mutable std::vector<std::uint8_t> pixels_;
    PixelSource source_;             // what makes the pixels, or empty
    mutable bool undecoded_ = false; // pixels_ still to make with source_
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

// True for a name an asset loader may turn into a path: not empty, relative, without "..".
bool isSafeAssetName(const std::string& name);

} // namespace engine
