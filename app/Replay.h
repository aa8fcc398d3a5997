// Replay files: the input of one run with everything needed to simulate it again exactly (see
// docs/replay-format.md). Reading is a pure function of the file's bytes, so it can be fuzzed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace gd {

struct Replay {
    static constexpr int kFormatVersion = 1;

    std::string program;       // version of the program that recorded it
    std::string contentDigest; // contentDigest() of the recording run: 64 lowercase hex digits
    std::uint64_t seed = 0;
    float step = 0;            // fixed frame time, seconds (0 < step <= 1)
    int width = 0, height = 0; // screen size in pixels at the start
    std::string firstScene;
    std::int64_t clockStartMs = 0;          // wall-clock date at the start, ms since 1970 (UTC)
    bool autoplay = false;                  // recorded with the built-in player (its input is in `events`)
    std::vector<engine::InputEvent> events; // in the order applied, frames non-decreasing
    std::int64_t frames = 0;                // frames the run lasted
};

struct ReplayRead {
    std::optional<Replay> replay;
    std::string error; // names the line and what is wrong; empty on success
};

// The file's text for `r`. Floats are written so that they read back bit for bit.
std::string writeReplay(const Replay& r);
// Parses a replay file's bytes. Never throws; anything malformed, truncated, out of range or
// oversized gives an error.
ReplayRead parseReplay(std::string_view bytes);
// Reads and parses a file (at most kMaxReplayBytes); errors name the path.
constexpr std::size_t kMaxReplayBytes = 256u << 20;
ReplayRead readReplayFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so a failed write never leaves half a replay.
// Returns an error message, or "".
std::string writeReplayFile(const std::filesystem::path& path, const Replay& r);

// SHA-256, as hex, of what decides play besides input: every file under `contentRoot` (by
// relative path and bytes) and the effective settings.
std::string contentDigest(const std::filesystem::path& contentRoot, const nlohmann::json& settings);

} // namespace gd
