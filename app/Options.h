// The program's command line: parsed into Options, or a one-line error for the usage text.
#pragma once

#include "engine/core/ScreenSize.h"

#include <optional>
#include <string>
#include <vector>

namespace gd {

// Which backend draws: Auto picks gl for a window, and for a headless run only when a screenshot
// asks for pictures (null otherwise).
enum class RenderChoice { Auto, GL, Null };

struct Options {
    bool headless = false;
    RenderChoice render = RenderChoice::Auto;
    int width = 1280, height = 720; // screen size when headless
    bool sizeGiven = false;
    // --safe-area: pixels a notch or rounded corners cover at the top, right, bottom and left
    std::optional<engine::ScreenInsets> safeArea;
    std::optional<double> seconds; // stop after this much simulated (real-clock) time
    std::optional<long long> frames;
    std::optional<long long> games; // stop once this many games have ended
    std::optional<double> dt;       // fixed simulated frame time
    std::optional<unsigned long long> seed;
    bool autoplay = false;
    std::string autoplaySkill = "casual"; // a preset of game/autoplay
    std::string prefsPath, settingsPath, firstScene, screenshotPath, logPath;
    std::string statsPath;  // --stats: one JSON line per ended game
    std::string recordPath; // --record: write a replay of this run
    std::string replayPath; // --replay or --verify: play a replay file back
    bool verify = false;    // --verify: headless, and the final score must be expectScore
    std::optional<long long> expectScore;
    bool summary = false;
    bool help = false;
    bool verbose = false;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is good
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* usageText();

} // namespace gd
