// Command-line parsing: strict, with one clear message for the first problem found.
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "framework/replay/Replay.h"
#include "game/autoplay/AutoPlayer.h"

namespace gd {

// Turns the argument strings into an Options value, or stops at the first problem with a one-line
// message in ParseResult::error. parseOptions first walks the arguments left to right, checking
// and storing each option as it comes. Rules about combinations are tested after that walk,
// because two options may be given in either order. Numbers go through two small helpers that
// accept a text only when it is used up to its last character. The usage text is a plain string
// that repeats limits and defaults by hand, so a changed range has to be changed there as well.
const char* usageText() {
    return "usage: gobbledorf [options]\n"
           "  --headless            no window (offscreen or null rendering)\n"
           "  --render gl|null      gl draws with OpenGL (offscreen when headless); null draws nothing\n"
           "                        and implies --headless (default: gl for a window; headless runs\n"
           "                        use null unless --screenshot asks for a picture)\n"
           "  --size WxH            screen size when headless (default 1280x720)\n"
           "  --safe-area T,R,B,L   pixels at the top, right, bottom and left edges that the controls\n"
           "                        keep clear of, as a phone's notch and corners ask (default none)\n"
           "  --seconds S           stop after S seconds of simulated time\n"
           "  --frames N            stop after N frames\n"
           "  --games N             stop once N games have ended\n"
           "  --dt S                fixed simulated frame time, 0.0001 to 1 s (runs as fast as it can)\n"
           "  --seed N              seed of the random generator (replays a game exactly)\n"
           "  --autoplay            a built-in player swipes the birds\n"
           "  --autoplay-skill NAME the built-in player's skill: novice, casual (default), expert;\n"
           "                        implies --autoplay\n"
           "  --prefs PATH          preference store file (default: the user's data folder)\n"
           "  --settings PATH       settings file overriding content/settings.json\n"
           "  --first-scene NAME    scene to open first (default: the setting firstScene)\n"
           "  --screenshot PATH     write a PNG of the last frame at exit\n"
           "  --log PATH            write the debug log to PATH, line by line\n"
           "  --record PATH         write a replay of this run to PATH (fixed step, fresh preferences;\n"
           "                        headless, it runs as fast as it can)\n"
           "  --replay PATH         play a replay back headless, with the seed, step, size and scene it\n"
           "                        holds (with --record, writes the same run again)\n"
           "  --verify PATH         replay headless; exit 0 if the replay ends in a game over with\n"
           "                        --expect-score, else 3 (a run stopped early never verifies)\n"
           "  --expect-score N      the score the game that ended in a --verify run must have\n"
           "  --max-frames N        refuse a --replay or --verify longer than N frames before it runs\n"
           "                        (default for --verify: 216000, an hour at 60 frames a second)\n"
           "  --run-ticket FILE     with --record: the ranked run (the server's JSON reply to POST\n"
           "                        /v1/runs, plus playerId) whose seed, size and ids the replay takes\n"
           "  --stats PATH          append one JSON line of figures per ended game to PATH\n"
           "  --summary             print one JSON line on exit\n"
           "  --verbose             echo the debug log to stderr\n"
           "  --help                show this text\n"
           "Without a display the game runs headless; with no --frames, --seconds or --games\n"
           "either, it plays a 60 s autoplay demo, saves its last frame and prints the summary.\n"
           "Ctrl-C or SIGTERM ends a run cleanly (exit 0, summary and screenshot still written; a\n"
           "--verify stopped so does not verify: exit 3).\n";
}

namespace {
// The --dt message and the usage text spell this number out, so all three change together.
constexpr double kMinDt = 0.0001; // seconds
// Succeeds only when std::stod used the whole text: "1.5s" stops after 3 of 4 characters and
// fails, while "1e3" gives 1000. std::stod throws on empty text and on values out of range, which
// becomes false here; "inf" and "nan" do parse, so isfinite turns them away. On failure `out` may
// already have been written, so callers use it only after true.
bool parseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// std::from_chars skips no spaces and takes no plus sign, and it reports a value too large for T
// as an error instead of wrapping it. The type sets the range: with an unsigned T, "-1" fails,
// which is how --seed refuses negative numbers. "12x" reads 12 but leaves the pointer at the x, so
// the end check fails it.
template <class T>
bool parseInt(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

// A repeated option overwrites its earlier value, except for --replay and --verify, which share
// one path. --help is just a flag here and does not end the walk, so a mistake elsewhere on the
// line is still reported as an error.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Returns a copy of the whole result, so the options read before the mistake come back along
    // with the message. A caller must look at `error` before using them.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves `i` past it, so the loop does
        // not read it again as an option. "--log --verbose" therefore logs to a file named
        // --verbose and leaves verbose off. `a` still refers to the option's own name afterwards,
        // which the messages rely on.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--summary")
            o.summary = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--render") {
            if (!value(v) || (v != "gl" && v != "null")) return fail("--render: expected gl or null");
            o.render = v == "gl" ? RenderChoice::GL : RenderChoice::Null;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs a value WxH");
            auto x = v.find('x');
            int w = 0, h = 0;
            // The test for a missing 'x' has to come first, since npos + 1 wraps to 0. "800x600"
            // splits at 3 into "800" and "600"; "800x600x2" leaves "600x2" as the height, which
            // parseInt refuses, and "x600" fails on its empty width.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384)
                return fail("--size: expected WxH with each side 16 to 16384, got '" + v + "'");
            o.width = w;
            o.height = h;
            // An explicit 1280x720 equals the default, so this flag is what lets the combination
            // checks below see that --size was typed.
            o.sizeGiven = true;
        } else if (a == "--safe-area") {
            if (!value(v)) return fail("--safe-area needs a value T,R,B,L");
            std::vector<double> sides;
            // Runs once more than there are commas, so an empty piece counts as a side: "1,2,3,"
            // yields four pieces, the last of them bad. The loop ends at the piece with no comma
            // after it.
            for (std::size_t at = 0;;) {
                const std::size_t comma = v.find(',', at);
                double d = 0;
                // A side that is unreadable or out of range is stored as -1, which no accepted
                // value can equal, and splitting goes on. The single test after the loop then
                // covers both a bad side and a wrong number of sides.
                if (!parseDouble(v.substr(at, comma == std::string::npos ? comma : comma - at), d) || d < 0 || d > 4096)
                    sides.push_back(-1);
                else
                    sides.push_back(d);
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
            if (sides.size() != 4 || std::find(sides.begin(), sides.end(), -1.0) != sides.end())
                return fail("--safe-area: expected four pixel counts 0 to 4096 as top,right,bottom,left, got '" + v +
                            "'");
            o.safeArea = engine::ScreenInsets{static_cast<float>(sides[0]), static_cast<float>(sides[1]),
                                              static_cast<float>(sides[2]), static_cast<float>(sides[3])};
        } else if (a == "--seconds") {
            double d = 0;
            // Zero is accepted and means that the main loop runs no frame: Program::running is
            // false from the start. The same holds for --frames 0.
            if (!value(v) || !parseDouble(v, d) || d < 0) return fail("--seconds: expected a number of seconds >= 0");
            o.seconds = d;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v) || !parseInt(v, n) || n < 0) return fail("--frames: expected a whole number >= 0");
            o.frames = n;
        } else if (a == "--games") {
            long long n = 0;
            if (!value(v) || !parseInt(v, n) || n < 1) return fail("--games: expected a whole number >= 1");
            o.games = n;
        } else if (a == "--stats") {
            // The path options write straight into their field. An empty argument is refused
            // because an empty string in these fields stands for "not given" in later tests.
            if (!value(o.statsPath) || o.statsPath.empty()) return fail("--stats needs a path");
        } else if (a == "--dt") {
            double d = 0;
            // A step below the floor would vanish in the engine's float clocks and never end a run.
            if (!value(v) || !parseDouble(v, d) || !(d >= kMinDt) || d > 1)
                return fail("--dt: expected seconds from 0.0001 to 1");
            o.dt = d;
        } else if (a == "--seed") {
            unsigned long long n = 0;
            // The full unsigned 64-bit range is accepted, up to 18446744073709551615; one more
            // overflows and is refused.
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
        } else if (a == "--autoplay-skill") {
            if (!value(o.autoplaySkill) || !findAutoPlaySkill(o.autoplaySkill))
                return fail(std::string("--autoplay-skill: expected one of ") + autoPlaySkillNames());
            // Because of this, --autoplay-skill together with --replay is refused below, under the
            // name --autoplay.
            o.autoplay = true;
        } else if (a == "--record") {
            if (!value(o.recordPath) || o.recordPath.empty()) return fail("--record needs a path");
        } else if (a == "--replay" || a == "--verify") {
            // Tested before the value is read, so the first path is still there to be seen.
            // Without it, "--verify a --replay b" would swap the file and silently turn
            // verification off.
            if (!o.replayPath.empty()) return fail("--replay and --verify take one replay file between them");
            if (!value(o.replayPath) || o.replayPath.empty()) return fail(a + " needs a path");
            o.verify = a == "--verify";
        } else if (a == "--max-frames") {
            long long n = 0;
            if (!value(v) || !parseInt(v, n) || n < 1 || n > kMaxReplayFrames)
                return fail("--max-frames: expected a whole number from 1 to " + std::to_string(kMaxReplayFrames));
            o.maxFrames = n;
        } else if (a == "--run-ticket") {
            if (!value(o.runTicketPath) || o.runTicketPath.empty()) return fail("--run-ticket needs a path");
        } else if (a == "--expect-score") {
            long long n = 0;
            // Negative scores are accepted; the number is only compared with the score the game
            // ended with.
            if (!value(v) || !parseInt(v, n)) return fail("--expect-score: expected a whole number");
            o.expectScore = n;
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Both or neither: the two sides differ exactly when one is given alone. Program::unverified
    // dereferences expectScore without a check and depends on this.
    if (o.verify != o.expectScore.has_value()) return fail("--verify and --expect-score go together");
    if (!o.replayPath.empty()) {
        // A replay brings its own run: anything that would change it is refused.
        for (auto [given, name] : {std::pair{o.seed.has_value(), "--seed"},
                                   {o.dt.has_value(), "--dt"},
                                   {o.autoplay, "--autoplay"},
                                   {!o.firstScene.empty(), "--first-scene"},
                                   {o.sizeGiven, "--size"},
                                   {o.safeArea.has_value(), "--safe-area"},
                                   {o.frames.has_value(), "--frames"},
                                   {o.seconds.has_value(), "--seconds"},
                                   {o.games.has_value(), "--games"},
                                   {!o.prefsPath.empty(), "--prefs"},
                                   {!o.runTicketPath.empty(), "--run-ticket"}})
            if (given)
                return fail(std::string(name) +
                            " cannot be combined with --replay or --verify: the replay file decides it");
    }
    if (!o.recordPath.empty() && o.safeArea)
        return fail("--safe-area cannot be combined with --record: a replay holds no safe area");
    if (o.maxFrames && o.replayPath.empty()) return fail("--max-frames goes with --replay or --verify");
    if (!o.runTicketPath.empty()) {
        // A ticket with --replay has already been refused above, so this concerns runs without
        // one. --dt stays allowed beside a ticket, which supplies just the seed, the size and the
        // ids.
        if (o.recordPath.empty()) return fail("--run-ticket goes with --record");
        for (auto [given, name] : {std::pair{o.seed.has_value(), "--seed"}, {o.sizeGiven, "--size"}})
            if (given) return fail(std::string(name) + " cannot be combined with --run-ticket: the ticket decides it");
    }
    if (!o.recordPath.empty() && !o.prefsPath.empty())
        return fail("--prefs cannot be combined with --record: a recorded run starts from fresh preferences");
    return r;
}

} // namespace gd
