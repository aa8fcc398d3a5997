// The program's command line: parsed into Options, or a one-line error for the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gd {

struct Options {
    bool headless = false;
    int width = 1280, height = 720; // screen size when headless
    std::optional<double> seconds;  // stop after this much simulated (real-clock) time
    std::optional<long long> frames;
    std::optional<double> dt;       // fixed simulated frame time
    std::optional<unsigned long long> seed;
    bool autoplay = false;
    std::string autoplaySkill = "good"; // a name of AutoPlayer::skills()
    std::string prefsPath, settingsPath, firstScene, screenshotPath, logPath;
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
