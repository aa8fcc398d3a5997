// Replay files: the input of one run with everything needed to simulate it again exactly (see
// docs/replay-format.md). Reading is a pure function of the file's bytes, so it can be fuzzed; the
// program, the game's server and its verifier all read and write replays through this header.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace gd {

// The screen became width x height pixels at the start of `frame` (before that frame's input).
struct ScreenResize {
    int frame = 0;
    int width = 0, height = 0;
};

// A preference a run may start with: the fixed list of keys that change play from a game's start,
// each with the values the game can hold.
struct ReplayPrefKey {
    const char* key;
    std::int32_t min, max;
};
// "SuperFlick": the super-flick stock; "Help": 1 once the tutorial is no longer shown first.
inline constexpr std::array<ReplayPrefKey, 2> kReplayPrefKeys{{{"SuperFlick", 0, 1000}, {"Help", 0, 1}}};

struct ReplayPref {
    std::string key; // one of kReplayPrefKeys, in that list's order
    std::int32_t value = 0;
};

struct Replay {
    static constexpr int kFormatVersion = 2; // what writeReplay writes; version 1 still reads

    int version = kFormatVersion; // the version the file was read as
    std::string program;          // version of the program that recorded it
    std::string contentDigest;    // contentDigest() of the recording run: 64 lowercase hex digits
    std::uint64_t seed = 0;
    float step = 0;            // fixed frame time, seconds (kMinStep <= step <= 1)
    int width = 0, height = 0; // screen size in pixels at the start
    std::string firstScene;
    std::int64_t clockStartMs = 0;          // wall-clock date at the start, ms since 1970 (UTC)
    bool autoplay = false;                  // recorded with the built-in player (its input is in `events`)
    std::string player, run, challenge;     // the ranked run it belongs to; empty for an offline run
    std::vector<ReplayPref> prefs;          // preferences at the start; empty: a fresh install
    std::vector<ScreenResize> resizes;      // frames non-decreasing
    std::vector<engine::InputEvent> events; // in the order applied, frames non-decreasing
    std::int64_t frames = 0;                // frames the run lasted
};

// The game's standard fixed step: the float nearest 1/60 s.
inline constexpr float kStandardStep = 1.0f / 60.0f;
// The shortest step a replay may hold (the program's --dt floor): below it the engine's float
// clocks stop advancing.
inline constexpr float kMinStep = 1e-4f;
// The longest run a replay may hold: a day at the standard step. A verifier sets its own,
// lower limit (--max-frames).
inline constexpr std::int64_t kMaxReplayFrames = 24 * 60 * 60 * 60;
// The latest start date a replay may hold (2199-01-01 UTC): a day of play later is still a date
// the game's date conversions take.
inline constexpr std::int64_t kMaxClockMs = 7226582400000;
// Pointer positions lie within this many pixels of the screen's origin on either axis.
inline constexpr float kMaxPosition = 32768.0f;
// Largest replay file read, in bytes.
constexpr std::size_t kMaxReplayBytes = 256u << 20;

struct ReplayRead {
    std::optional<Replay> replay;
    std::string error; // names the line and what is wrong; empty on success
};

// The file's text for `r` (format 2). Floats are written so that they read back bit for bit.
std::string writeReplay(const Replay& r);
// Parses a replay file's bytes. Never throws; anything malformed, truncated, out of range or
// oversized gives an error. A run longer than `maxFrames` frames is refused.
ReplayRead parseReplay(std::string_view bytes, std::int64_t maxFrames = kMaxReplayFrames);
// Reads and parses a file: a regular file of at most kMaxReplayBytes; errors name the path.
ReplayRead readReplayFile(const std::filesystem::path& path, std::int64_t maxFrames = kMaxReplayFrames);
// Writes the file whole or not at all (engine::Files::writeReplacing). Returns an error
// message naming the path, or "".
std::string writeReplayFile(const std::filesystem::path& path, const Replay& r);

// Whether `text` is a calendar day "YYYY-MM-DD" of the years 2000 to 2199 (a challenge's day).
bool isDay(std::string_view text);

// Whether `name` names a scene of the content under `contentRoot` (a name of
// [A-Za-z0-9_-]{1,64} with a file scenes/NAME.json): a first scene a verifier may load, unlike a
// path to a layout anywhere, which the content digest does not cover.
bool isContentScene(const std::filesystem::path& contentRoot, std::string_view name);

// Whether a setting only says where the network is or how long to wait for it (serverBaseUrl,
// every *Url key, the http* settings): the content digest leaves those out.
bool isNetworkSetting(std::string_view key);
// SHA-256, as hex, of what decides play besides input: every file under `contentRoot` (by
// relative path and bytes) and the settings, less the network settings.
std::string contentDigest(const std::filesystem::path& contentRoot, const nlohmann::json& settings);

} // namespace gd
