// The program as people and scripts drive it: options, exit codes and the summary line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Program.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace {

// Tests the built program from outside: it is run as a child process, then its exit code, its
// output and the files it wrote are checked. run goes through the shell and waits, while
// runAndSignal forks, so that it can stop a run that has no end of its own. Both return an Outcome
// whose code stays -1 when no normal exit was seen. The tests search its text for messages or
// parse the JSON summary at its end. The Options test calls the parser directly instead.
struct Outcome {
    int code;
    std::string out; // stdout and stderr together
};

// Runs `program` with `args` from the shell; `env` (like "env -u DISPLAY") goes in front of it.
Outcome runAt(const std::string& program, const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + program + " " + args + " 2>&1";
    Outcome r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs the built program with `args`.
Outcome run(const std::string& args, const std::string& env = "") { return runAt(GD_PROGRAM, args, env); }

// Starts the program with `args` (its stdout and stderr into one pipe); once a line containing
// `marker` has come out, sends it `sig`, then reads the rest and waits for the exit.
Outcome runAndSignal(const std::vector<std::string>& args, const std::string& marker, int sig) {
    Outcome r{-1, {}};
    int fds[2];
    if (pipe(fds) != 0) return r;
    // fork and not popen, because the signal has to reach the program itself and popen gives no
    // pid.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // execv wants the program name first and a null pointer last. The casts are there for its
        // parameter type, and the pointers borrow from `args`, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(GD_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(GD_PROGRAM, argv.data());
        // Reached if execv failed. _exit ends the child at once, without running the exit handlers
        // it inherited from the test process or going on with the tests.
        _exit(127);
    }
    // The parent must give up its write end, or read would never report the end of the output
    // after the program has exited.
    close(fds[1]);
    bool sent = false;
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) {
        r.out.append(buf.data(), static_cast<std::size_t>(n));
        // Searches all the text so far and not just the last block, so a marker split over two
        // reads is still found.
        if (!sent && r.out.find(marker) != std::string::npos) {
            kill(pid, sig);
            sent = true;
        }
    }
    close(fds[0]);
    if (!sent) kill(pid, SIGKILL); // the marker never came: do not leave the program running
    int status = 0;
    waitpid(pid, &status, 0);
    // A run in which the marker never came counts as failed, even if the program ended by itself
    // with code 0.
    r.code = sent && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id in the name keeps test processes running side by side apart. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before a program
// is started on it. The caller removes the file.
std::filesystem::path tempFile(const std::string& name, const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / ("gd_program_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p) << text;
    return p;
}

// Starts at the last opening brace, so log lines before the summary do not matter; this works as
// long as the summary holds no nested object. Without a brace the result is null, and text that
// does not parse gives a discarded value instead of an exception.
nlohmann::json lastSummary(const Outcome& r) {
    auto at = r.out.rfind('{');
    return at == std::string::npos ? nlohmann::json() : nlohmann::json::parse(r.out.substr(at), nullptr, false);
}

// Read as binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts line ends, so a last line without one is not counted.
long long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Records a short game to its game over (the novice misses often) at the standard step.
Outcome recordShortGame(const std::string& path) {
    return run("--headless --autoplay-skill novice --seed 3 --dt 0.016666668 --games 1 --summary --record " + path);
}

// Replay events of the mouse pressing Play, Next and Start on the menus, then sweeping the field.
std::string menuClicksAndSweeps() {
    std::string events;
    auto click = [&](int frame, const char* xy) {
        events += "p " + std::to_string(frame) + " m d " + xy + "\n";
        events += "p " + std::to_string(frame + 1) + " m u " + xy + "\n";
    };
    click(33, "640 251.35");
    click(69, "640 126.65");
    click(106, "640 126.65");
    for (int k = 0; k < 60; ++k) {
        int f = 200 + 20 * k;
        std::string y = std::to_string(540 + 40 * (k % 3));
        events += "p " + std::to_string(f) + " m d 300 " + y + "\n";
        events += "p " + std::to_string(f + 1) + " m m 700 " + y + "\n";
        events += "p " + std::to_string(f + 2) + " m m 1000 " + y + "\n";
        events += "p " + std::to_string(f + 3) + " m u 1000 " + y + "\n";
    }
    return events;
}

} // namespace

TEST(Options, BadValuesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--frames"}, "--frames: expected a whole number"},
        {{"--frames", "-3"}, "--frames: expected a whole number"},
        {{"--frames", "12x"}, "--frames: expected a whole number"},
        {{"--dt", "0"}, "--dt: expected seconds from 0.0001 to 1"},
        {{"--dt", "1e-50"}, "--dt: expected seconds from 0.0001 to 1"},
        {{"--dt", "nan"}, "--dt: expected seconds from 0.0001 to 1"},
        {{"--seconds", "-1"}, "--seconds: expected a number"},
        {{"--size", "1280"}, "--size: expected WxH"},
        {{"--size", "10x10"}, "--size: expected WxH"},
        {{"--safe-area", "47,0,0"}, "--safe-area: expected four pixel counts"},
        {{"--safe-area", "47,0,0,0,0"}, "--safe-area: expected four pixel counts"},
        {{"--safe-area", "47,-1,0,0"}, "--safe-area: expected four pixel counts"},
        {{"--safe-area", "47,,0,0"}, "--safe-area: expected four pixel counts"},
        {{"--safe-area", "1e9,0,0,0"}, "--safe-area: expected four pixel counts"},
        {{"--replay", "x", "--safe-area", "47,0,0,0"}, "--safe-area cannot be combined with --replay"},
        {{"--record", "x", "--safe-area", "47,0,0,0"}, "--safe-area cannot be combined with --record"},
        {{"--seed", "abc"}, "--seed: expected a whole number"},
        {{"--prefs"}, "--prefs needs a path"},
        {{"--fly"}, "unknown option '--fly'"},
        {{"--autoplay-skill", "godlike"}, "--autoplay-skill: expected one of novice, casual, expert"},
        {{"--verify", "x.replay"}, "--verify and --expect-score go together"},
        {{"--expect-score", "5"}, "--verify and --expect-score go together"},
        {{"--verify", "x", "--expect-score", "1e3"}, "--expect-score: expected a whole number"},
        {{"--replay", "x", "--verify", "y", "--expect-score", "1"}, "take one replay file between them"},
        {{"--replay", "x", "--seed", "3"}, "--seed cannot be combined with --replay"},
        {{"--verify", "x", "--expect-score", "1", "--max-frames", "0"}, "--max-frames: expected a whole number from 1"},
        {{"--verify", "x", "--expect-score", "1", "--max-frames", "5184001"}, "--max-frames: expected a whole number"},
        {{"--max-frames", "10"}, "--max-frames goes with --replay or --verify"},
        {{"--run-ticket", "t.json"}, "--run-ticket goes with --record"},
        {{"--record", "x", "--run-ticket", "t.json", "--seed", "4"}, "--seed cannot be combined with --run-ticket"},
        {{"--replay", "x", "--record", "y", "--run-ticket", "t"}, "--run-ticket cannot be combined with --replay"},
        {{"--replay", "x", "--autoplay"}, "--autoplay cannot be combined with --replay"},
        {{"--replay", "x", "--size", "800x600"}, "--size cannot be combined with --replay"},
        {{"--record", "x", "--prefs", "p.db"}, "--prefs cannot be combined with --record"},
        {{"--render"}, "--render: expected gl or null"},
        {{"--render", "vulkan"}, "--render: expected gl or null"},
    };
    for (const Case& c : cases) {
        gd::ParseResult r = gd::parseOptions(c.args);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args[0] << ": " << r.error;
    }
    gd::ParseResult ok = gd::parseOptions({"--headless", "--size", "800x1280", "--dt", "0.0166667", "--seed", "5"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.width, 800);
    EXPECT_EQ(ok.options.height, 1280);
    EXPECT_EQ(*ok.options.seed, 5u);
    EXPECT_EQ(ok.options.render, gd::RenderChoice::Auto);
    EXPECT_FALSE(ok.options.safeArea);
    const auto inset = gd::parseOptions({"--safe-area", "47,0,34.5,12"}).options.safeArea;
    ASSERT_TRUE(inset);
    EXPECT_EQ((engine::ScreenInsets{47, 0, 34.5f, 12}), *inset);
    EXPECT_EQ(gd::parseOptions({"--render", "gl"}).options.render, gd::RenderChoice::GL);
    EXPECT_EQ(gd::parseOptions({"--render", "null"}).options.render, gd::RenderChoice::Null);
}

// A player at a window plays in real time; a fixed step, or a headless recording (its step is
// fixed anyway and no one plays it by hand), runs as fast as the machine goes.
TEST(Program, FramesFollowTheClockOnlyForAPlayerAtAWindow) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
        bool paced;
    };
    const Case cases[] = {
        {{}, false, true},
        {{}, true, true},
        {{"--dt", "0.02"}, false, false},
        {{"--record", "r.replay"}, false, true},
        {{"--record", "r.replay"}, true, false},
        {{"--record", "r.replay", "--dt", "0.02"}, true, false},
    };
    for (const Case& c : cases) {
        gd::ParseResult r = gd::parseOptions(c.args);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(gd::framesFollowTheClock(r.options, c.headless), c.paced)
            << testing::PrintToString(c.args) << (c.headless ? " headless" : " at a window");
    }
}

TEST(Program, HeadlessRunPrintsOneSummaryLine) {
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs_" + std::to_string(::getpid()) + ".db");
    Outcome r = run("--headless --frames 120 --dt 0.0166667 --summary --prefs " + prefs.string());
    ASSERT_EQ(r.code, 0) << r.out;
    auto line = r.out.substr(r.out.rfind('{'));
    // parse throws on text after the closing brace other than white space, so this also checks
    // that the summary comes last.
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["frames"], 120);
    // 120 frames of 0.0166667 s make 2.000004 s, well inside the tolerance.
    EXPECT_NEAR(j["seconds"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(j["scene"], "Gobbledorf"); // the launch scene moved on after 0.3 s
    std::filesystem::remove(prefs);
}

// Installed, the program takes its content and assets from the data folder beside its own
// (../share/games/gobbledorf), whatever the working folder; a copy with no data folder there
// uses the trees it was built from.
TEST(Program, InstalledItReadsTheDataFolderBesideItself) {
    namespace fs = std::filesystem;
    gdtest::TempFolder root;
    fs::create_directories(root.path() / "games");
    fs::copy_file(GD_PROGRAM, root.path() / "games" / "gobbledorf");
    const std::string program = (root.path() / "games" / "gobbledorf").string();
    const std::string args = " --headless --render null --frames 2 --summary --prefs " + root.file("prefs.db");
    auto sceneOf = [](const Outcome& r) { return nlohmann::json::parse(r.out.substr(r.out.rfind('{')))["scene"]; };

    Outcome built = runAt(program, args, "cd / &&");
    ASSERT_EQ(built.code, 0) << built.out;
    EXPECT_EQ(sceneOf(built), "Gobbledorf");

    const fs::path data = root.path() / "share" / "games" / "gobbledorf";
    fs::create_directories(data);
    fs::copy(GD_CONTENT_DIR, data / "content", fs::copy_options::recursive);
    fs::create_directory_symlink(GD_ASSETS_DIR, data / "assets");
    auto settings = nlohmann::json::parse(std::ifstream(data / "content" / "settings.json"));
    settings["firstScene"] = "WorldDemo";
    std::ofstream(data / "content" / "settings.json") << settings.dump();
    Outcome installed = runAt(program, args + " --verbose", "cd / &&");
    ASSERT_EQ(installed.code, 0) << installed.out;
    EXPECT_EQ(sceneOf(installed), "WorldDemo");
    EXPECT_NE(installed.out.find("data: content from " + (data / "content").string()), std::string::npos)
        << installed.out;
}

TEST(Program, ASeedPlaysTheSameUnderEitherBackend) {
    // The null backend skips only the drawing: camera rays, canvas hit tests and the screens'
    // flow are the same, so the autoplay's game ends the same way.
    auto dir = std::filesystem::temp_directory_path() / ("gd_program_backends_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string common = "--headless --autoplay --seed 5 --dt 0.0166667 --seconds 20 --summary";
    std::string summaries[2];
    const char* backends[2] = {"gl", "null"};
    for (int i = 0; i < 2; ++i) {
        auto log = dir / (std::string(backends[i]) + ".log");
        // Each backend gets its own preference file; with a shared one the second run would start
        // from what the first had stored.
        Outcome r = run(common + " --render " + backends[i] + " --prefs " +
                        (dir / (std::string(backends[i]) + ".db")).string() + " --log " + log.string());
        ASSERT_EQ(r.code, 0) << r.out;
        summaries[i] = r.out.substr(r.out.rfind('{'));
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The log proves which backend was in use. Had both runs ended up on the same one, the
        // comparison below would pass without testing anything.
        EXPECT_NE(text.find(i == 0 ? "render: OpenGL" : "render: null"), std::string::npos) << text.substr(0, 2000);
    }
    auto gl = nlohmann::json::parse(summaries[0]);
    // Two runs in which nothing happened would agree as well, so at least one flick is required.
    EXPECT_GT(gl["flicks"].get<int>(), 0) << "the autoplay played";
    // Compares the text and not the parsed values, so the order and the formatting of the figures
    // have to match too.
    EXPECT_EQ(summaries[0], summaries[1]);
    std::filesystem::remove_all(dir);
}

TEST(Program, AHeadlessScreenshotDrawsOnlyTheLastFrameYetShowsTheSame) {
    // Headless, only the last frame is drawn for --screenshot; --render gl draws every frame.
    gdtest::TempFolder dir;
    const std::string common =
        "--headless --first-scene Gobbledorf --autoplay --seed 3 --dt 0.0166667 --frames 120 --log " + dir.file("log");
    // The two runs differ in --render and in the files they write. Seed, step and frame count are
    // shared, so both end on the same moment of the same game, 2 s in.
    Outcome lastOnly = run(common + " --prefs " + dir.file("a.db") + " --screenshot " + dir.file("a.png"));
    Outcome every = run(common + " --render gl --prefs " + dir.file("b.db") + " --screenshot " + dir.file("b.png"));
    ASSERT_EQ(lastOnly.code, 0) << lastOnly.out;
    ASSERT_EQ(every.code, 0) << every.out;
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string a = bytes(dir.file("a.png"));
    // Two empty pictures would be equal, so the size first shows that something was drawn.
    EXPECT_GT(a.size(), 10000u);
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print the bytes of both pictures on a
    // failure.
    EXPECT_TRUE(a == bytes(dir.file("b.png"))) << "the two pictures differ";
}

TEST(Program, WithoutADisplayOrALimitItPlaysADemoAndEnds) {
    gdtest::TempFolder home;
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + home.path().string();
    Outcome r = run("--seed 5", noDisplay);
    ASSERT_EQ(r.code, 0) << r.out;
    // One line says what happens instead of a window.
    EXPECT_NE(r.out.find("no display found; playing a 60 s autoplay demo headless"), std::string::npos) << r.out;
    auto shot = home.path() / "gobbledorf" / "demo.png";
    EXPECT_NE(r.out.find("last frame is in " + shot.string()), std::string::npos) << r.out;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u) << "a drawn picture, not a black one";
    auto j = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    EXPECT_NEAR(j["seconds"].get<double>(), 60.0, 0.05);
    EXPECT_GT(j["flicks"].get<int>(), 0) << "the autoplay played";
    // The robot's games stay out of the player's store.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "gobbledorf" / "prefs.db"));

    // A limit given on the command line wins over the demo.
    Outcome limited = run("--frames 30 --dt 0.02 --summary --prefs " + home.file("p.db"), noDisplay);
    ASSERT_EQ(limited.code, 0) << limited.out;
    EXPECT_NE(limited.out.find("no display found; running headless"), std::string::npos) << limited.out;
    EXPECT_EQ(nlohmann::json::parse(limited.out.substr(limited.out.rfind('{')))["frames"], 30);

    // So does a number of games: the run ends with the first game, past the demo's 60 s.
    Outcome games = run("--autoplay-skill novice --games 1 --dt 0.05 --summary --stats " + home.file("games.jsonl") +
                            " --prefs " + home.file("g.db"),
                        noDisplay);
    ASSERT_EQ(games.code, 0) << games.out;
    EXPECT_NE(games.out.find("no display found; running headless"), std::string::npos) << games.out;
    nlohmann::json g = lastSummary(games);
    EXPECT_EQ(g["games"], 1) << games.out;
    EXPECT_GT(g["seconds"].get<double>(), 60.5) << "not the demo's length";
    EXPECT_EQ(lineCount(readText(home.file("games.jsonl"))), 1);
}

TEST(Program, ASignalEndsTheRunCleanly) {
    // An endless headless game: the signal comes once the autoplay has pressed a button.
    for (int sig : {SIGTERM, SIGINT}) {
        gdtest::TempFolder dir;
        // No --frames or --seconds is given, so the signal is what has to end the run.
        Outcome r = runAndSignal({"--headless", "--autoplay", "--dt", "0.0166667", "--verbose", "--summary", "--prefs",
                                  dir.file("prefs.db"), "--screenshot", dir.file("shot.png")},
                                 "click: ", sig);
        // Dying from the signal would give -1. Code 0 shows that the program caught it and left by
        // its normal way out.
        ASSERT_EQ(r.code, 0) << strsignal(sig) << "\n" << r.out;
        EXPECT_NE(r.out.find(sig == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos);
        auto j = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
        EXPECT_GT(j["frames"].get<int>(), 0);
        EXPECT_GT(std::filesystem::file_size(dir.file("shot.png")), 10000u) << "the frame where it stopped, drawn";
        // What the game stored is there to read.
        auto store = engine::SqlitePreferenceStore::open(dir.file("prefs.db"));
        // The store is opened after the program has gone, so the value was really written to disk.
        // The default of 0 makes a missing key fail the check.
        EXPECT_EQ(store->getInt("firstOpen", 0), 1);
    }
}

TEST(Program, BadInputExitsWithTwoAndOneLine) {
    auto badLayout = tempFile("bad.json", R"({"objects": [ { "components": [ { "type": "Nope" } ] } ]})");
    auto badJson = tempFile("garbage.json", "{ nope");
    auto badSettings = tempFile("settings.json", R"({"firstScene": 3})");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--frames x", "gobbledorf: --frames: expected a whole number"},
        {"--bogus", "gobbledorf: unknown option '--bogus'"},
        {"--headless --frames 1 --first-scene " + badLayout.string(), "unknown component type 'Nope'"},
        {"--headless --frames 1 --first-scene " + badJson.string(), "not valid JSON"},
        {"--headless --frames 1 --first-scene NoSuchScene", "NoSuchScene.json: cannot read the file"},
        {"--headless --frames 1 --settings " + badSettings.string(), "setting 'firstScene' should be like"},
        {"--headless --frames 1 --settings /nonexistent/settings.json",
         "/nonexistent/settings.json: cannot read the file"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    for (auto& p : {badLayout, badJson, badSettings}) std::filesystem::remove(p);
    // A bad command line: its line, and where the usage is, not the usage itself.
    Outcome bad = run("--frames x");
    EXPECT_EQ(bad.out, "gobbledorf: --frames: expected a whole number >= 0\nTry 'gobbledorf --help'.\n");
}

// Hostile settings files: each is refused with exit 2 and one short line naming the file, and
// none hangs, overflows the stack or reads without end.
TEST(Program, HostileSettingsAreRefusedWithOneShortLine) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gd_program_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        std::string name;
        std::string text; // the file's contents; empty: the path is given as it is
        std::string path;
        std::string message;
    };
    // 20 << 20 is 20971520 characters, or 20 MiB.
    const std::string huge(20u << 20, 'x');
    // Reading /dev/zero to its end would never finish, so it has to be refused by its kind. 1e400
    // is beyond the largest double, about 1.8e308. \"deepValue\" nests 61 levels, its object and
    // 60 arrays, which is under the limit of 64, so it has to get past the depth check and be
    // refused for its type.
    const Case cases[] = {
        {"device", "", "/dev/zero", "/dev/zero: not a regular file"},
        {"folder", "", folder.string(), "not a regular file"},
        {"overflow", R"({"httpMaxRedirects": 1e400})", "", "a number out of range"},
        {"deep", std::string(100000, '[') + std::string(100000, ']'), "", "nested deeper than 64 levels"},
        {"deepValue", R"({"firstScene": )" + std::string(60, '[') + std::string(60, ']') + "}", "",
         "setting 'firstScene' should be like"},
        {"tooLarge", R"({"firstScene": ")" + huge + R"("})", "", "larger than"},
        {"tinyTimeout", R"({"httpTotalTimeoutSeconds": 0.0001})", "", "'httpTotalTimeoutSeconds' should be between"},
        {"hugeTimeout", R"({"httpConnectTimeoutSeconds": 1e30})", "", "'httpConnectTimeoutSeconds' should be between"},
        {"emptyBuildList", R"({"buildScenes": []})", "", "'buildScenes' needs at least 2 scenes"},
        {"numbersBuildList", R"({"buildScenes": [1, 2, 3]})", "", "setting 'buildScenes' should be like"},
        {"unknownBuildScene", R"({"buildScenes": ["Launch", "NoSuchScene"]})", "", "no scene named 'NoSuchScene'"},
    };
    for (const Case& c : cases) {
        std::filesystem::path file =
            c.path.empty() ? tempFile(c.name + ".json", c.text) : std::filesystem::path(c.path);
        Outcome r = run("--headless --frames 5 --dt 0.02 --settings " + file.string());
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        // The bound keeps the message from quoting the input, which in one case is 20 MiB long.
        EXPECT_LT(r.out.size(), 400u) << c.name;
        // Removes just what tempFile made; for the other cases `file` is the device or the folder
        // itself.
        if (c.path.empty()) std::filesystem::remove(file);
    }
    // Deletes the folder only if it is empty, which it is, as no case writes into it.
    std::filesystem::remove(folder);
}

TEST(Program, AWrongTypedHugeValueIsCutInTheMessage) {
    // The array makes the type wrong, and its one string has 524288 characters, so quoting the
    // value whole would break the size limit checked below.
    auto s = tempFile("hugeValue.json", R"({"firstScene": [")" + std::string(1u << 19, 'y') + R"("]})");
    Outcome r = run("--headless --frames 1 --settings " + s.string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("should be like"), std::string::npos) << r.out.substr(0, 400);
    EXPECT_LT(r.out.size(), 400u);
    std::filesystem::remove(s);
}

// A path quoted in a message is cut like any other quoted value, keeping its start and its file
// name; the run fails or goes on as it would with a short path.
TEST(Program, LongPathsAreCutInMessages) {
    const std::string name(100000, 'a');
    const std::string missing = "/nonexistent/" + name;
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"--first-scene " + name, 2, ".json: cannot read the file"},
        {"--settings " + missing, 2, ": cannot read the file"},
        {"--log " + missing, 2, "cannot write the log file '/nonexistent/aaa"},
        {"--stats " + missing, 2, "cannot write the stats file '/nonexistent/aaa"},
        {"--screenshot " + missing, 1, "could not write the screenshot '/nonexistent/aaa"},
        {"--prefs /proc/" + name, 0, "cannot keep preferences in /proc/aaa"},
        {"--record " + missing, 1, ": cannot write the replay file"},
    };
    for (const Case& c : cases) {
        Outcome r = run("--headless --frames 2 --dt 0.02 " + c.args);
        const std::string what = c.args.substr(0, c.args.find(' '));
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << what << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find("..."), std::string::npos) << what;
        EXPECT_LT(r.out.size(), 600u) << what;
    }
    Outcome replay = run("--replay " + missing);
    EXPECT_EQ(replay.code, 2) << replay.out.substr(0, 400);
    EXPECT_NE(replay.out.find(": cannot read the replay file"), std::string::npos) << replay.out.substr(0, 400);
    EXPECT_LT(replay.out.size(), 600u);
}

TEST(Program, ManyUnknownSettingsAreSummarised) {
    std::string text = "{";
    // Builds the keys k0 to k59999, with a comma before all but the first, since JSON allows none
    // after the last.
    for (int i = 0; i < 60000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    auto s = tempFile("manyKeys.json", text + "}");
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs3_" + std::to_string(::getpid()) + ".db");
    Outcome r = run("--headless --frames 1 --dt 0.02 --settings " + s.string() + " --prefs " + prefs.string());
    EXPECT_EQ(r.code, 0) << r.out.substr(0, 400);
    // One line per key would give 60000 lines; 8 leaves room for the few named ones, the summary
    // and a little else.
    EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 8) << r.out.substr(0, 800);
    // 60000 keys less the 59995 counted here leaves 5 that are not part of the count.
    EXPECT_NE(r.out.find("59995 more unknown settings (ignored)"), std::string::npos) << r.out.substr(0, 800);
    std::filesystem::remove(s);
    std::filesystem::remove(prefs);
}

// Hostile layouts given as the first scene: exit 2 with the file named, never a crash.
TEST(Program, HostileLayoutsAreRefusedWithExitTwo) {
    // Each of the 30000 levels opens an object and an array, so the text nests about 60000 deep,
    // far over the JSON limit of 128.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 30000; ++i) deep += R"({"children": [)";
    for (int i = 0; i < 30000; ++i) deep += "]}";
    deep += "]}";
    // 50 levels of children make 102 levels of JSON with the outer object and array. That is under
    // 128, so the file parses and the separate limit on nested objects has to catch it.
    std::string deepObjects = R"({"objects": [)";
    for (int i = 0; i < 50; ++i) deepObjects += R"({"children": [)";
    for (int i = 0; i < 50; ++i) deepObjects += "]}";
    deepObjects += "]}";
    struct Case {
        std::string name, text, message;
    };
    // The last two cases put a name of 100000 characters where the message quotes it, so they
    // depend on the size bound in the loop. The expected texts hold just the first few letters and
    // no closing quote, as the rest is cut off.
    const Case cases[] = {
        {"overflow", R"({"objects": [ { "position": [0, 1e400, 0] } ]})", "a number out of range"},
        {"deepJson", deep, "nested deeper than 128 levels"},
        {"deepObjects", deepObjects, "objects nested deeper than"},
        {"badPath", R"({"objects": [ { "template": "Bird", "set": [ { "path": 3, "component": "Bird" } ] } ]})",
         "expected a string, got an integer"},
        {"longKey", R"({"objects": [ { ")" + std::string(100000, 'k') + R"(": 1 } ]})", "unknown key 'kkkk"},
        {"longType", R"({"objects": [ { "components": [ { "type": ")" + std::string(100000, 't') + R"(" } ] } ]})",
         "unknown component type 'tttt"},
    };
    for (const Case& c : cases) {
        auto file = tempFile(c.name + ".json", c.text);
        Outcome r = run("--headless --frames 1 --first-scene " + file.string());
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out.substr(0, 400);
        // The file's path has to appear as well as the reason, so a user can tell which layout to
        // correct.
        EXPECT_NE(r.out.find(file.string()), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_LT(r.out.size(), 1000u) << c.name << ": values in the message are cut";
        std::filesystem::remove(file);
    }
}

// A stats or log file that cannot take the lines (a full device): one line each on stderr and
// exit 1 at the end, the rest of the run as usual.
TEST(Program, AFullDeviceForStatsOrLogIsOneLineAndExitOne) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    gdtest::TempFolder dir;
    struct Case {
        std::string option, message;
    };
    const Case cases[] = {
        {"--stats /dev/full", "gobbledorf: could not write the stats file '/dev/full' (No space left on device)"},
        {"--log /dev/full", "gobbledorf: could not write the log file '/dev/full' (No space left on device)"},
    };
    for (const Case& c : cases) {
        // 20 s: the built-in player has started a game, whose line is written at the end.
        Outcome r =
            run("--headless --autoplay --frames 400 --dt 0.05 --summary --prefs " + dir.file("p.db") + " " + c.option);
        EXPECT_EQ(r.code, 1) << c.option << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.option << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << "that line and the summary\n" << r.out;
        EXPECT_EQ(lastSummary(r)["frames"], 400) << r.out;
    }
}

// The scene has one slow-motion icon, shown from 30 s into its first game on; the figures of a
// later game in the same scene do not count that earlier icon as theirs.
TEST(Program, AGamesIconFigureIsItsOwnIcon) {
    gdtest::TempFolder dir;
    Outcome r = run("--headless --autoplay-skill novice --games 2 --dt 0.05 --prefs " + dir.file("p.db") + " --stats " +
                    dir.file("games.jsonl"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(dir.file("games.jsonl"));
    std::vector<nlohmann::json> games;
    for (std::string line; std::getline(in, line);) games.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(games.size(), 2u);
    ASSERT_GT(games[0]["seconds"].get<double>(), 31.0) << "long enough for the icon";
    EXPECT_GE(games[0]["powerUpIcon"].get<double>(), 30.0);
    EXPECT_TRUE(games[1]["powerUpIcon"].is_null()) << games[1].dump();
}

TEST(Program, UnknownSettingIsReportedButNotFatal) {
    auto s = tempFile("extra.json", R"({"colour": "blue"})");
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs2_" + std::to_string(::getpid()) + ".db");
    // The store is named so that the run, which goes ahead here, does not touch the user's own
    // preferences.
    Outcome r = run("--headless --frames 2 --dt 0.02 --settings " + s.string() + " --prefs " + prefs.string());
    // An unknown name is let through with a message, unlike a known name with a wrong value, which
    // ends with code 2 in the tests above.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("unknown setting 'colour'"), std::string::npos) << r.out;
    std::filesystem::remove(s);
    std::filesystem::remove(prefs);
}

TEST(Program, ReviveScreenPlaysTheStandInVideoAndTheGameGoesOn) {
    // An installation that has used its first super flick: with the last egg in danger the
    // revive screen is offered, the autoplay takes the free video, and the reward starts a
    // super flick at once.
    auto dir = std::filesystem::temp_directory_path() / ("gd_program_revive_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto prefs = dir / "prefs.db";
    auto log = dir / "run.log";
    {
        // The inner block closes the store before the program opens the same file.
        auto store = engine::SqlitePreferenceStore::open(prefs.string());
        store->setInt("firstOpen", 1);
        store->setInt("SuperFlick", 0);
    }
    // 200 s at this step are about 12000 frames, enough for this seed to reach the revive offer
    // and then the end of the game.
    Outcome r = run("--headless --autoplay --seed 5 --dt 0.0166667 --seconds 200 --summary --prefs " + prefs.string() +
                    " --log " + log.string());
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t offered = text.find("Revive offered\n");
    ASSERT_NE(offered, std::string::npos) << text;
    // These searches start from an earlier find, so a line that came before the offer does not
    // count. \"asked\" and \"watched\" both start at the offer, so their order between themselves
    // is not checked; the super flick has to follow the video.
    std::size_t asked = text.find("Show_Video_Ads 1\n", offered);
    std::size_t watched = text.find("stand-in ads: rewarded video watched\n", offered);
    std::size_t superFlick = text.find("number of session attempts", watched);
    EXPECT_NE(asked, std::string::npos);
    ASSERT_NE(watched, std::string::npos);
    EXPECT_NE(superFlick, std::string::npos) << "the reward starts a super flick";
    // The leading line break ties the match to the start of a line, so the word inside another
    // message does not count.
    EXPECT_EQ(text.find("\nerror: "), std::string::npos) << text;
    auto summary = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    EXPECT_EQ(summary["scene"], "Gobbledorf");
    EXPECT_GE(summary["games"].get<int>(), 1); // the game went on to its end after the video
    std::filesystem::remove_all(dir);
}

// Replays: a game played by the built-in player and one made of hand-written mouse input both
// play back to the same summary; a claimed score is checked by playing the game again.
TEST(Replay, AnAutoplayGameReplaysToTheSameSummaryAndVerifiesOnlyItsOwnScore) {
    gdtest::TempFolder dir;
    const std::string rec = dir.file("auto.replay");
    Outcome played = recordShortGame(rec);
    ASSERT_EQ(played.code, 0) << played.out;
    const nlohmann::json summary = lastSummary(played);
    ASSERT_GT(summary["flicks"].get<int>(), 0) << summary;
    ASSERT_EQ(summary["games"], 1) << summary;
    const long long score = summary["score"].get<long long>();
    ASSERT_GT(score, 0) << summary;

    Outcome replayed = run("--replay " + rec + " --summary");
    ASSERT_EQ(replayed.code, 0) << replayed.out;
    EXPECT_EQ(lastSummary(replayed), summary);

    Outcome verified = run("--verify " + rec + " --expect-score " + std::to_string(score));
    EXPECT_EQ(verified.code, 0) << verified.out;
    EXPECT_EQ(verified.out, "gobbledorf: replay verified: game 1 ended with score " + std::to_string(score) + "\n");

    Outcome tampered = run("--verify " + rec + " --expect-score " + std::to_string(score + 100));
    EXPECT_EQ(tampered.code, 3) << tampered.out;
    EXPECT_EQ(tampered.out, "gobbledorf: replay does not verify: game 1 ended with score " + std::to_string(score) +
                                ", not " + std::to_string(score + 100) + "\n");

    // The same input against another level of content: refused before it runs.
    const std::string other = dir.file("other.json");
    std::ofstream(other) << R"({"adStandInAutoClose": 0.75})";
    Outcome otherContent = run("--verify " + rec + " --expect-score " + std::to_string(score) + " --settings " + other);
    EXPECT_EQ(otherContent.code, 3) << otherContent.out;
    EXPECT_EQ(otherContent.out, "gobbledorf: replay does not verify: it was recorded with other content or settings\n");

    // A file whose digest was edited to dodge that check is refused the same way.
    std::string text = readText(rec);
    text.replace(text.find("content ") + 8, 4, "ffff");
    std::ofstream(dir.file("edited.replay")) << text;
    EXPECT_EQ(run("--verify " + dir.file("edited.replay") + " --expect-score 0").code, 3);

    // A damaged file is bad input, with one line naming it.
    const std::string whole = readText(rec);
    std::ofstream(dir.file("cut.replay")) << whole.substr(0, whole.find("\np ") + 5);
    Outcome cut = run("--replay " + dir.file("cut.replay"));
    EXPECT_EQ(cut.code, 2) << cut.out;
    EXPECT_EQ(lineCount(cut.out), 1) << cut.out;
    EXPECT_NE(cut.out.find("cut.replay: not a valid replay: the file is cut off after line"), std::string::npos)
        << cut.out;
}

// What a server needs of --verify: a run that does not end in a game over, ends early, is too
// long or starts from a layout outside the content never verifies, each with one line.
TEST(Replay, OnlyAWholeGameOfTheGamesOwnScenesVerifies) {
    gdtest::TempFolder dir;
    const std::string rec = dir.file("game.replay");
    Outcome played = recordShortGame(rec);
    ASSERT_EQ(played.code, 0) << played.out;
    const std::string score = std::to_string(lastSummary(played)["score"].get<long long>());
    const std::string text = readText(rec);
    auto edited = [&](const std::string& name, std::string body) {
        std::ofstream(dir.file(name)) << body;
        return dir.file(name);
    };
    // The same run, ending at `frames` (its later events dropped).
    auto endingAt = [&](long long frames) {
        std::string out = text.substr(0, text.find("\np ") + 1);
        std::istringstream lines(text.substr(out.size()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("end ", 0) != 0 && std::stoll(line.substr(2)) <= frames) out += line + "\n";
        return out + "end " + std::to_string(frames) + "\n";
    };
    const long long gameOver = std::stoll(text.substr(text.rfind("end ") + 4));
    struct Case {
        const char* what;
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        {"no game over yet", edited("early.replay", endingAt(gameOver / 2)), "no game ended in the replay"},
        {"longer than --max-frames", edited("long.replay", endingAt(216001)),
         "it lasts 216001 frames, more than --max-frames 216000"},
        {"a layout by path",
         edited("path.replay", std::regex_replace(text, std::regex("\nscene Loading\n"),
                                                  "\nscene " GD_CONTENT_DIR "/scenes/Loading.json\n")),
         "its first scene '" GD_CONTENT_DIR "/scenes/Loading.json' is not a scene of the game's content"},
    };
    for (const Case& c : cases) {
        Outcome r = run("--verify " + c.path + " --expect-score " + score);
        EXPECT_EQ(r.code, 3) << c.what << ": " << r.out;
        EXPECT_EQ(r.out, "gobbledorf: replay does not verify: " + c.line + "\n") << c.what;
    }
    // A whole day of frames is refused by the format itself; --max-frames lowers the verifier's limit.
    Outcome huge = run("--verify " + edited("huge.replay", endingAt(100000000)) + " --expect-score " + score);
    EXPECT_EQ(huge.code, 2) << huge.out;
    EXPECT_NE(huge.out.find("more than the limit of 5184000"), std::string::npos) << huge.out;
    Outcome lowered = run("--verify " + rec + " --expect-score " + score + " --max-frames 1000");
    EXPECT_EQ(lowered.code, 3) << lowered.out;

    // The game over followed by idle frames verifies; a signal stops it part way.
    const std::string padded = edited("padded.replay", endingAt(40000));
    EXPECT_EQ(run("--verify " + padded + " --expect-score " + score).code, 0);
    for (int sig : {SIGTERM, SIGINT}) {
        Outcome r = runAndSignal({"--verify", padded, "--expect-score", score, "--verbose"}, "Game over: ", sig);
        EXPECT_EQ(r.code, 3) << r.out;
        const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(r.out.find("gobbledorf: replay does not verify: stopped by " + name + " at frame "),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(" of 40000\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("replay verified"), std::string::npos) << r.out;
    }

    // A new game started after the game over and cut off: the replay stops mid-game.
    const std::string two = dir.file("two.replay");
    ASSERT_EQ(run("--headless --autoplay-skill novice --seed 3 --dt 0.016666668 --seconds 90 --record " + two).code, 0);
    Outcome midGame = run("--verify " + two + " --expect-score " + score);
    EXPECT_EQ(midGame.code, 3) << midGame.out;
    EXPECT_EQ(midGame.out, "gobbledorf: replay does not verify: it stops in the middle of game 2\n");
}

// A run issued by a server: the ticket's seed and size play, its ids go in the replay.
TEST(Replay, ARunTicketBindsTheRecordingToTheIssuedRun) {
    gdtest::TempFolder dir;
    const std::string ticket = dir.file("ticket.json"), rec = dir.file("ranked.replay");
    std::ofstream(ticket)
        << R"({"runId": "00000000000000aa", "playerId": "0123456789abcdef", "seed": "18446744073709551615",
        "step": 0.016666668, "width": 800, "height": 600, "challenge": "2027-01-03", "day": "2027-01-03"})";
    Outcome r = run("--headless --frames 10 --dt 0.016666668 --record " + rec + " --run-ticket " + ticket);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string text = readText(rec);
    for (const char* line : {"\nseed 18446744073709551615\n", "\nstep 0.016666668\n", "\nsize 800 600\n",
                             "\nautoplay 0\nplayer 0123456789abcdef\nrun 00000000000000aa\nchallenge 2027-01-03\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    std::ofstream(ticket)
        << R"({"runId": "00000000000000aa", "playerId": "nope", "seed": "1", "width": 800, "height": 600})";
    Outcome bad = run("--headless --frames 10 --record " + rec + " --run-ticket " + ticket);
    EXPECT_EQ(bad.code, 2) << bad.out;
    EXPECT_NE(bad.out.find("\"playerId\" is not 16 hex digits"), std::string::npos) << bad.out;
}

TEST(Replay, HandWrittenInputPlaysBackAndRecordsAgainUnchanged) {
    gdtest::TempFolder dir;
    // A run with no input gives the header this program writes for the shipped content.
    const std::string blank = dir.file("blank.replay");
    ASSERT_EQ(run("--headless --frames 1 --seed 21 --dt 0.0166667 --record " + blank).code, 0);
    std::string header = readText(blank);
    header = header.substr(0, header.find("end "));

    const std::string events = menuClicksAndSweeps();
    const std::string hand = dir.file("hand.replay");
    std::ofstream(hand) << header << events << "end 1500\n";

    const std::string again = dir.file("again.replay");
    Outcome first = run("--replay " + hand + " --summary --record " + again);
    ASSERT_EQ(first.code, 0) << first.out;
    const nlohmann::json summary = lastSummary(first);
    EXPECT_EQ(summary["state"], 1) << "the presses started a game: " << summary;
    EXPECT_GT(summary["birdsThrown"].get<int>(), 0) << summary;
    EXPECT_EQ(summary["frames"], 1500);

    Outcome second = run("--replay " + again + " --summary");
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(lastSummary(second), summary);
    std::string rerecorded = readText(again);
    EXPECT_EQ(rerecorded.substr(rerecorded.find("\np ") + 1), events + "end 1500\n");
}

// A screen resize and the preferences a run starts with are part of the run: played back where
// the file says, and written again by a recording of the playback.
TEST(Replay, ScreenResizesAndStartingPreferencesPlayBackAndRecordAgain) {
    gdtest::TempFolder dir;
    const std::string blank = dir.file("blank.replay");
    ASSERT_EQ(run("--headless --frames 1 --seed 21 --dt 0.0166667 --record " + blank).code, 0);
    std::string header = readText(blank);
    header = header.substr(0, header.find("end "));
    ASSERT_EQ(header.rfind("gobbledorf-replay 2\n", 0), 0u) << header;
    const std::string events = menuClicksAndSweeps();
    struct Played {
        nlohmann::json summary;
        std::string replay, log;
    };
    auto play = [&](const std::string& name, const std::string& extraHeader, const std::string& body) {
        const std::string path = dir.file(name + ".replay"), again = dir.file(name + ".again.replay");
        const std::string log = dir.file(name + ".log");
        std::ofstream(path) << header << extraHeader << body << "end 1500\n";
        Outcome first = run("--replay " + path + " --summary --log " + log + " --record " + again);
        EXPECT_EQ(first.code, 0) << name << ": " << first.out;
        Outcome second = run("--replay " + again + " --summary");
        EXPECT_EQ(lastSummary(second), lastSummary(first)) << name;
        return Played{lastSummary(first), readText(again), readText(log)};
    };
    const Played plain = play("plain", "", events);
    // Half the size from frame 150 on: the same pixels now sweep another part of the field.
    const std::string resized =
        events.substr(0, events.find("p 200 ")) + "s 150 640 360\n" + events.substr(events.find("p 200 "));
    const Played small = play("resized", "", resized);
    EXPECT_NE(small.summary, plain.summary);
    EXPECT_EQ(small.replay.substr(small.replay.find("\np ") + 1), resized + "end 1500\n");
    // With the tutorial seen, Play starts the game at once: the clicks that turn the tutorial's
    // pages in the plain run land in the game instead.
    const Played seen = play("prefs", "pref SuperFlick 3\npref Help 1\n", events);
    const std::string tutorialClick = "click: /Canvas/TutorialPage1(Clone)/NextPage";
    EXPECT_NE(plain.log.find(tutorialClick), std::string::npos) << plain.log;
    EXPECT_EQ(seen.log.find(tutorialClick), std::string::npos) << seen.log;
    EXPECT_NE(seen.replay.find("autoplay 0\npref SuperFlick 3\npref Help 1\np "), std::string::npos) << seen.replay;
}

// A level table from the settings replaces the scene's, and the per-game figures follow it.
TEST(Program, TheLevelTableSettingIsCheckedAndPlayed) {
    gdtest::TempFolder dir;
    // Wraps the rows as the one setting of a new file and returns its path. Using a name again
    // overwrites the earlier file, as the bad tables do.
    auto settings = [&](const std::string& name, const nlohmann::json& rows) {
        std::string path = dir.file(name);
        std::ofstream(path) << nlohmann::json{{"levelTable", rows}}.dump();
        return path;
    };
    auto row = [](const char* name, double lo, double hi, double duration) {
        return nlohmann::json{{"_name", name}, {"_minimumDelay", lo}, {"_maximumDelay", hi}, {"_duration", duration}};
    };
    struct Case {
        nlohmann::json rows;
        const char* message;
    };
    // The number in the message is the row's place counted from 0, so a fault in row \"c\" is
    // reported at /2. The last table also has too few rows, yet its unknown field is what is
    // expected in the message.
    const Case bad[] = {
        {nlohmann::json::array({row("a", 1, 2, 5), row("b", 1, 2, 5), row("c", 1, 2, 5)}),
         "at /: expected at least five rows, got 3"},
        {nlohmann::json::array(
             {row("a", 1, 2, 5), row("b", 1, 2, 5), row("c", 3, 2, 5), row("d", 1, 2, 5), row("e", 1, 2, 5)}),
         "at /2: expected 0 < _minimumDelay <= _maximumDelay"},
        {nlohmann::json::array(
             {row("a", 1, 2, 5), row("b", 1, 2, 0), row("c", 1, 2, 5), row("d", 1, 2, 5), row("e", 1, 2, 5)}),
         "at /1: expected _duration above 0"},
        {nlohmann::json::array({row("a", 1, 2, 5), 7, row("c", 1, 2, 5), row("d", 1, 2, 5), row("e", 1, 2, 5)}),
         "at /1: expected an object"},
        {nlohmann::json::array({{{"_pause", 1}}}), "at /0/_pause: unknown field '_pause'"},
    };
    for (const Case& c : bad) {
        Outcome r = run("--headless --frames 1 --settings " + settings("bad.json", c.rows));
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find("gobbledorf: setting 'levelTable': " + std::string(c.message)), std::string::npos)
            << r.out;
    }

    // Five quick rows: a novice game runs through them, and its figures name them.
    nlohmann::json rows = nlohmann::json::array();
    // Five rows of 2 s make 10 s of play, short enough for a novice game to last into the final
    // row.
    for (const char* n : {"R0", "R1", "R2", "R3", "R4"}) rows.push_back(row(n, 0.5, 0.8, 2));
    const std::string stats = dir.file("stats.jsonl");
    // --games 1 is meant to end the run; the 600 s are a ceiling in case the game does not finish.
    Outcome r =
        run("--headless --autoplay-skill novice --seed 3 --dt 0.0166667 --games 1 --seconds 600 --summary --prefs " +
            dir.file("prefs.db") + " --stats " + stats + " --settings " + settings("quick.json", rows));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastSummary(r)["games"], 1) << "it stops once the game has ended";
    std::string line = readText(stats);
    // The file holds one line for each game, so a single line also confirms that no second game
    // was written.
    ASSERT_EQ(lineCount(line), 1) << line;
    nlohmann::json game = nlohmann::json::parse(line);
    EXPECT_TRUE(game["ended"].get<bool>());
    EXPECT_EQ(game["score"], lastSummary(r)["score"]);
    ASSERT_EQ(game["levels"].size(), 5u);
    // Added up over the rows and compared with the game's own total, so a throw left out of the
    // rows or counted in two of them shows as a difference.
    int thrown = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(game["levels"][i]["name"], "R" + std::to_string(i));
        thrown += game["levels"][i]["thrown"].get<int>();
    }
    EXPECT_EQ(thrown, game["birdsThrown"].get<int>()) << "every throw counts in the row it came in";
    EXPECT_EQ(game["eggsLost"], 5);
    EXPECT_GT(game["levels"][4]["seconds"].get<double>(), 0.0) << "the short rows were all played";
}
