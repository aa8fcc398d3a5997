// The program as people and scripts drive it: options, exit codes and the summary line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

struct Outcome {
    int code;
    std::string out; // stdout and stderr together
};

Outcome run(const std::string& args) {
    std::string cmd = std::string(GD_PROGRAM) + " " + args + " 2>&1";
    Outcome r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::filesystem::path tempFile(const std::string& name, const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / ("gd_program_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p) << text;
    return p;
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
        {{"--seed", "abc"}, "--seed: expected a whole number"},
        {{"--prefs"}, "--prefs needs a path"},
        {{"--fly"}, "unknown option '--fly'"},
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
}

TEST(Program, HeadlessRunPrintsOneSummaryLine) {
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs_" + std::to_string(::getpid()) + ".db");
    Outcome r = run("--headless --frames 120 --dt 0.0166667 --summary --prefs " + prefs.string());
    ASSERT_EQ(r.code, 0) << r.out;
    auto line = r.out.substr(r.out.rfind('{'));
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["frames"], 120);
    EXPECT_NEAR(j["seconds"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(j["scene"], "Gobbledorf"); // the launch scene moved on after 0.3 s
    std::filesystem::remove(prefs);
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
        {"--headless --frames 1 --settings /nonexistent/settings.json", "/nonexistent/settings.json: cannot read the file"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    for (auto& p : {badLayout, badJson, badSettings}) std::filesystem::remove(p);
}

// Hostile settings files: each is refused with exit 2 and one short line naming the file, and
// none hangs, overflows the stack or reads without end.
TEST(Program, HostileSettingsAreRefusedWithOneShortLine) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("gd_program_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        std::string name;
        std::string text; // the file's contents; empty: the path is given as it is
        std::string path;
        std::string message;
    };
    const std::string huge(20u << 20, 'x');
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
        std::filesystem::path file = c.path.empty() ? tempFile(c.name + ".json", c.text) : std::filesystem::path(c.path);
        Outcome r = run("--headless --frames 5 --dt 0.02 --settings " + file.string());
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_LT(r.out.size(), 400u) << c.name;
        if (c.path.empty()) std::filesystem::remove(file);
    }
    std::filesystem::remove(folder);
}

TEST(Program, AWrongTypedHugeValueIsCutInTheMessage) {
    auto s = tempFile("hugeValue.json", R"({"firstScene": [")" + std::string(1u << 19, 'y') + R"("]})");
    Outcome r = run("--headless --frames 1 --settings " + s.string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("should be like"), std::string::npos) << r.out.substr(0, 400);
    EXPECT_LT(r.out.size(), 400u);
    std::filesystem::remove(s);
}

TEST(Program, ManyUnknownSettingsAreSummarised) {
    std::string text = "{";
    for (int i = 0; i < 60000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    auto s = tempFile("manyKeys.json", text + "}");
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs3_" + std::to_string(::getpid()) + ".db");
    Outcome r = run("--headless --frames 1 --dt 0.02 --settings " + s.string() + " --prefs " + prefs.string());
    EXPECT_EQ(r.code, 0) << r.out.substr(0, 400);
    EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 8) << r.out.substr(0, 800);
    EXPECT_NE(r.out.find("59995 more unknown settings (ignored)"), std::string::npos) << r.out.substr(0, 800);
    std::filesystem::remove(s);
    std::filesystem::remove(prefs);
}

// Hostile layouts given as the first scene: exit 2 with the file named, never a crash.
TEST(Program, HostileLayoutsAreRefusedWithExitTwo) {
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 30000; ++i) deep += R"({"children": [)";
    for (int i = 0; i < 30000; ++i) deep += "]}";
    deep += "]}";
    std::string deepObjects = R"({"objects": [)";
    for (int i = 0; i < 50; ++i) deepObjects += R"({"children": [)";
    for (int i = 0; i < 50; ++i) deepObjects += "]}";
    deepObjects += "]}";
    struct Case {
        std::string name, text, message;
    };
    const Case cases[] = {
        {"overflow", R"({"objects": [ { "position": [0, 1e400, 0] } ]})", "a number out of range"},
        {"deepJson", deep, "nested deeper than 128 levels"},
        {"deepObjects", deepObjects, "objects nested deeper than"},
        {"badPath", R"({"objects": [ { "template": "Bird", "set": [ { "path": 3, "component": "Bird" } ] } ]})",
         "expected a string, got an integer"},
    };
    for (const Case& c : cases) {
        auto file = tempFile(c.name + ".json", c.text);
        Outcome r = run("--headless --frames 1 --first-scene " + file.string());
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(file.string()), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out.substr(0, 400);
        std::filesystem::remove(file);
    }
}

TEST(Program, UnknownSettingIsReportedButNotFatal) {
    auto s = tempFile("extra.json", R"({"colour": "blue"})");
    auto prefs = std::filesystem::temp_directory_path() / ("gd_program_prefs2_" + std::to_string(::getpid()) + ".db");
    Outcome r = run("--headless --frames 2 --dt 0.02 --settings " + s.string() + " --prefs " + prefs.string());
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
        auto store = engine::SqlitePreferenceStore::open(prefs.string());
        store->setInt("firstOpen", 1);
        store->setInt("SuperFlick", 0);
    }
    Outcome r = run("--headless --autoplay --seed 5 --dt 0.0166667 --seconds 200 --summary --prefs " +
                    prefs.string() + " --log " + log.string());
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t offered = text.find("Revive offered\n");
    ASSERT_NE(offered, std::string::npos) << text;
    std::size_t asked = text.find("Show_Video_Ads 1\n", offered);
    std::size_t watched = text.find("stand-in ads: rewarded video watched\n", offered);
    std::size_t superFlick = text.find("number of session attempts", watched);
    EXPECT_NE(asked, std::string::npos);
    ASSERT_NE(watched, std::string::npos);
    EXPECT_NE(superFlick, std::string::npos) << "the reward starts a super flick";
    EXPECT_EQ(text.find("\nerror: "), std::string::npos) << text;
    auto summary = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    EXPECT_EQ(summary["scene"], "Gobbledorf");
    EXPECT_GE(summary["games"].get<int>(), 1); // the game went on to its end after the video
    std::filesystem::remove_all(dir);
}
