// The asset generator as a library: reads the texture and sound recipes of a folder, makes every
// PNG (textures, and the application icon at each of its sizes) and Ogg Vorbis sound in memory, writes only
// the files whose bytes changed, and draws a contact sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace assetgen {

inline constexpr const char* kTextureRecipeFile = "textures.json";
inline constexpr const char* kSoundRecipeFile = "sounds.json";

struct GeneratedFile {
    // relative to the output folder: "textures/NAME.png", "icons/NAME_SIZE.png" or "sounds/NAME.ogg"
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Every output of the recipes in recipesDir, sorted by path. Throws RecipeError for a bad
// recipe. The same recipes always give the same bytes.
std::vector<GeneratedFile> generateAssets(const std::filesystem::path& recipesDir);

struct WriteReport {
    int written = 0;   // new or changed files
    int unchanged = 0; // already held the same bytes; left untouched
    int removed = 0;   // stale .png / .ogg (and former .wav) files no recipe makes any more
};

// Writes the files under outDir, leaving identical files alone and removing stale generated
// files from outDir/textures, outDir/icons and outDir/sounds. Throws std::runtime_error on an I/O failure.
WriteReport writeAssets(const std::vector<GeneratedFile>& files, const std::filesystem::path& outDir);

// A PNG showing every texture (and state) of the recipes on a checkerboard, each labelled.
std::vector<std::uint8_t> makeContactSheet(const std::filesystem::path& recipesDir);

// The command line of gd_assetgen. Returns the exit code: 0 done, 2 bad command line or recipe,
// 1 any other failure. Messages go to err, one line each.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace assetgen
