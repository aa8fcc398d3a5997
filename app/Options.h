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
    bool verify = false;    // --verify: headless, and the game that ended must have expectScore
    std::optional<long long> expectScore;
    std::optional<long long> maxFrames; // --max-frames: longer replays are refused before they run
    std::string runTicketPath;          // --run-ticket: the ranked run a --record belongs to
    // The ids the ticket names, for the recorded replay (set by runProgram from the ticket).
    std::string runPlayer, runId, runChallenge;
    bool summary = false;
    bool help = false;
    bool verbose = false;
};

// --verify refuses replays longer than this many frames unless --max-frames says otherwise: an
// hour at the standard step, far above the longest real game.
constexpr long long kDefaultVerifyMaxFrames = 216000;

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is good
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* usageText();

} // namespace gd
