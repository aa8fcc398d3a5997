// Command-line parsing: strict, with one clear message for the first problem found.
#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace gd {

const char* usageText() {
    return "usage: gobbledorf [options]\n"
           "  --headless            no window (offscreen or null rendering)\n"
           "  --render gl|null      gl draws with OpenGL (offscreen when headless); null draws nothing\n"
           "                        and implies --headless (default: gl for a window; headless runs\n"
           "                        use null unless --screenshot asks for a picture)\n"
           "  --size WxH            screen size when headless (default 1280x720)\n"
           "  --seconds S           stop after S seconds of simulated time\n"
           "  --frames N            stop after N frames\n"
           "  --dt S                fixed simulated frame time, 0.0001 to 1 s (runs as fast as it can)\n"
           "  --seed N              seed of the random generator (replays a game exactly)\n"
           "  --autoplay            a built-in player swipes the birds\n"
           "  --prefs PATH          preference store file (default: the user's data folder)\n"
           "  --settings PATH       settings file overriding content/settings.json\n"
           "  --first-scene NAME    scene to open first (default: the setting firstScene)\n"
           "  --screenshot PATH     write a PNG of the last frame at exit\n"
           "  --log PATH            write the debug log to PATH, line by line\n"
           "  --summary             print one JSON line on exit\n"
           "  --verbose             echo the debug log to stderr\n"
           "  --help                show this text\n";
}

namespace {
constexpr double kMinDt = 0.0001; // seconds
bool parseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

template <class T>
bool parseInt(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--summary") o.summary = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--render") {
            if (!value(v) || (v != "gl" && v != "null")) return fail("--render: expected gl or null");
            o.render = v == "gl" ? RenderChoice::GL : RenderChoice::Null;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs a value WxH");
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384)
                return fail("--size: expected WxH with each side 16 to 16384, got '" + v + "'");
            o.width = w;
            o.height = h;
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v) || !parseDouble(v, d) || d < 0) return fail("--seconds: expected a number of seconds >= 0");
            o.seconds = d;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v) || !parseInt(v, n) || n < 0) return fail("--frames: expected a whole number >= 0");
            o.frames = n;
        } else if (a == "--dt") {
            double d = 0;
            // A step below the floor would vanish in the engine's float clocks and never end a run.
            if (!value(v) || !parseDouble(v, d) || !(d >= kMinDt) || d > 1)
                return fail("--dt: expected seconds from 0.0001 to 1");
            o.dt = d;
        } else if (a == "--seed") {
            unsigned long long n = 0;
            if (!value(v) || !parseInt(v, n)) return fail("--seed: expected a whole number >= 0");
            o.seed = n;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath) || o.prefsPath.empty()) return fail("--prefs needs a path");
        } else if (a == "--settings") {
            if (!value(o.settingsPath) || o.settingsPath.empty()) return fail("--settings needs a path");
        } else if (a == "--first-scene") {
            if (!value(o.firstScene) || o.firstScene.empty()) return fail("--first-scene needs a scene name");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath) || o.screenshotPath.empty()) return fail("--screenshot needs a path");
        } else if (a == "--log") {
            if (!value(o.logPath) || o.logPath.empty()) return fail("--log needs a path");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    return r;
}

} // namespace gd
