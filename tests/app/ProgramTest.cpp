// The program as people and scripts drive it: options, exit codes and the summary line.
#include <gtest/gtest.h>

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
        {{"--dt", "0"}, "--dt: expected seconds above 0"},
        {{"--dt", "nan"}, "--dt: expected seconds above 0"},
        {{"--seconds", "-1"}, "--seconds: expected a number"},
        {{"--size", "1280"}, "--size: expected WxH"},
        {{"--size", "10x10"}, "--size: expected WxH"},
        {{"--seed", "abc"}, "--seed: expected a whole number"},
        {{"--prefs"}, "--prefs needs a path"},
        {{"--fly"}, "unknown option '--fly'"},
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
    EXPECT_EQ(gd::parseOptions({"--render", "gl"}).options.render, gd::RenderChoice::GL);
    EXPECT_EQ(gd::parseOptions({"--render", "null"}).options.render, gd::RenderChoice::Null);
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
        Outcome r = run(common + " --render " + backends[i] + " --prefs " + (dir / (std::string(backends[i]) + ".db")).string() +
                        " --log " + log.string());
        ASSERT_EQ(r.code, 0) << r.out;
        summaries[i] = r.out.substr(r.out.rfind('{'));
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(i == 0 ? "render: OpenGL" : "render: null"), std::string::npos) << text.substr(0, 2000);
    }
    auto gl = nlohmann::json::parse(summaries[0]);
    EXPECT_GT(gl["flicks"].get<int>(), 0) << "the autoplay played";
    EXPECT_EQ(summaries[0], summaries[1]);
    std::filesystem::remove_all(dir);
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
        {"--headless --frames 1 --settings /nonexistent/settings.json", "cannot read the settings file"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    for (auto& p : {badLayout, badJson, badSettings}) std::filesystem::remove(p);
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
