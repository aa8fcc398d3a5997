// Online play end to end: the real program against the real gobbledorf-server on a loopback port
// (tests/server/support): autoplay games recorded in the game and verified by the server's
// workers appear on the day and all-time boards and on the leaderboard card; with the server
// down games play on and their runs wait on disk until it is back, then are ranked once; a server
// that stalls or sends nonsense never holds the program; a kill right after a game over loses
// nothing and sends nothing twice.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include <SDL.h>

#include "FakeGameServer.h"
#include "ServerHarness.h"
#include "app/Options.h"
#include "app/Program.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/Window.h"
#include "game/session/StatusOfGame.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using gdtest::Process;
using gdtest::Server;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The installed game of one test: its data folder, preferences and settings file.
struct Install {
    gdtest::TempFolder dir;
    std::string size = "1280x720"; // the screen the runs are asked for
    explicit Install(const std::string& serverUrl, nlohmann::json more = nlohmann::json::object()) {
        more["serverBaseUrl"] = serverUrl;
        std::ofstream(dir.file("online.json")) << more.dump();
    }
    fs::path data() const { return dir.path() / "home"; }
    fs::path online() const { return data() / "gobbledorf" / "online"; }
    std::map<std::string, std::string> env() const { return {{"XDG_DATA_HOME", data().string()}}; }
    // The built-in player for `games` games (or `frames` frames), headless, as fast as it goes.
    std::vector<std::string> args(const std::string& limit, const std::string& count,
                                  const std::string& seconds = "3600") const {
        return {"--headless", "--autoplay",
                "--dt",       "0.0166667",
                limit,        count,
                "--seconds",  seconds,
                "--size",     size,
                "--settings", dir.file("online.json"),
                "--prefs",    dir.file("prefs.db"),
                "--log",      dir.file("game.log")};
    }
    int play(const std::string& limit, const std::string& count) const {
        Process game(GD_PROGRAM, args(limit, count), dir.file("game.out"), env());
        return game.wait();
    }
    std::string pref(const std::string& key) const {
        auto store = engine::SqlitePreferenceStore::open(dir.file("prefs.db"));
        return store ? store->getString(key, "") : "";
    }
    std::size_t pendingRuns() const {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(online(), ec))
            if (e.path().filename().string().starts_with("run-")) ++n;
        return n;
    }
    std::string log() const { return readAll(dir.file("game.log")); }
    // Short starts until the install has registered and holds a run (the requests go on while
    // the frames run far ahead of them); true once it has.
    bool registerAndTakeRuns() const {
        for (int i = 0; i < 50; ++i) {
            if (play("--frames", "30") != 0) return false;
            if (!pref("OnlinePlayerToken").empty() &&
                readAll(online() / "tickets.json").find("\"normal\"") != std::string::npos)
                return true;
        }
        return false;
    }
};

// The run ids the game says it began on ("online: a normal game begins on run ID").
std::vector<std::string> runsBegun(const std::string& log) {
    static const std::regex line("game begins on run ([0-9a-f]{16})");
    std::vector<std::string> ids;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) ids.push_back((*it)[1]);
    return ids;
}

// Polls the run's status as its player until it is no longer waiting for verification.
nlohmann::json finalStatus(const Server& s, const std::string& runId, const std::string& token) {
    nlohmann::json body;
    for (int i = 0; i < 600; ++i) {
        body = s.get("/v1/runs/" + runId, token).body;
        const std::string status = body.value("status", "");
        if (status == "ranked" || status == "refused" || status == "issued" || !body.contains("status")) return body;
        poll(nullptr, 0, 100);
    }
    return body;
}

// How many submissions of the run the server took (202) and refused as seen before (409).
std::pair<int, int> submissionsOf(const Server& s, const std::string& runId) {
    const std::string log = s.log(), path = "POST /v1/runs/" + runId + "/submission ";
    int taken = 0, again = 0;
    for (std::size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) {
        const std::string code = log.substr(at + path.size(), 3);
        taken += code == "202";
        again += code == "409";
    }
    return {taken, again};
}

} // namespace

TEST(OnlineEndToEnd, AutoplayGamesAreRecordedVerifiedAndRankedOnTheDayAndAllTimeBoards) {
    gdtest::TempFolder serverDir;
    Server s(serverDir.path() / "data", serverDir.file("scores.db"), {"--workers", "2"});
    Install game(s.url());
    ASSERT_TRUE(game.registerAndTakeRuns()) << game.log();
    ASSERT_EQ(game.play("--games", "3"), 0) << readAll(game.dir.file("game.out"));
    const std::string player = game.pref("OnlinePlayerId"), token = game.pref("OnlinePlayerToken");
    ASSERT_EQ(player.size(), 16u) << game.log();
    const std::vector<std::string> runs = runsBegun(game.log());
    ASSERT_GE(runs.size(), 2u) << "games on the server's runs\n" << game.log();

    long long best = -1;
    for (const std::string& id : runs) {
        const nlohmann::json status = finalStatus(s, id, token);
        EXPECT_EQ(status.value("status", ""), "ranked") << id << ": " << status.dump();
        best = std::max(best, status.value("score", -1LL));
    }
    EXPECT_EQ(game.pendingRuns(), 0u) << "every run went before the program ended";
    for (const char* board : {"/v1/boards/day/today?player=", "/v1/boards/all?player="}) {
        const nlohmann::json b = s.get(board + player).body;
        ASSERT_TRUE(b.contains("me")) << board << b.dump();
        EXPECT_EQ(b["me"]["score"], best) << "one best score per player";
        EXPECT_EQ(b["me"]["rank"], 1);
        EXPECT_EQ(b["total"], 1);
    }
    EXPECT_NE(game.log().find("queued by the server"), std::string::npos) << game.log();
}

TEST(OnlineEndToEnd, WithTheServerDownGamesPlayOnAndTheirRunsAreRankedOnceItIsBack) {
    gdtest::TempFolder serverDir;
    auto s = std::make_unique<Server>(serverDir.path() / "data", serverDir.file("scores.db"),
                                      std::vector<std::string>{"--workers", "2"});
    const std::string url = s->url(), port = url.substr(url.rfind(':') + 1);
    Install game(url);
    // A start with the server there: the install registers and takes runs in hand.
    ASSERT_TRUE(game.registerAndTakeRuns()) << game.log();
    const std::string token = game.pref("OnlinePlayerToken");
    s.reset();

    // Down: the games play, the one on the run in hand waits on disk, the next has none.
    ASSERT_EQ(game.play("--games", "2"), 0) << readAll(game.dir.file("game.out"));
    const std::vector<std::string> runs = runsBegun(game.log());
    ASSERT_EQ(runs.size(), 1u) << game.log();
    EXPECT_EQ(game.pendingRuns(), 1u);
    EXPECT_NE(game.log().find("not ranked: played without a run from the server"), std::string::npos);

    // Back on the same address: the next start sends it, the workers rank it, once.
    s = std::make_unique<Server>(serverDir.path() / "data", serverDir.file("scores.db"),
                                 std::vector<std::string>{"--workers", "2", "--port", port});
    ASSERT_EQ(s->url(), url);
    ASSERT_EQ(game.play("--frames", "120"), 0);
    EXPECT_EQ(game.pendingRuns(), 0u) << game.log();
    const nlohmann::json status = finalStatus(*s, runs[0], token);
    EXPECT_EQ(status.value("status", ""), "ranked") << status.dump();
    EXPECT_EQ(submissionsOf(*s, runs[0]), std::make_pair(1, 0));
    ASSERT_EQ(game.play("--frames", "60"), 0);
    EXPECT_EQ(submissionsOf(*s, runs[0]), std::make_pair(1, 0)) << "never sent again";
}

TEST(OnlineEndToEnd, AKillRightAfterAGameOverLosesNothingAndSendsNothingTwice) {
    gdtest::TempFolder serverDir;
    Server s(serverDir.path() / "data", serverDir.file("scores.db"), {"--workers", "1"});
    Install game(s.url());
    ASSERT_TRUE(game.registerAndTakeRuns()) << game.log();
    const std::string token = game.pref("OnlinePlayerToken");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The program with its log on stderr; SIGKILL as soon as a ranked game's run is kept.
        std::vector<std::string> args = game.args("--games", "5");
        args.push_back("--verbose");
        const std::string out = game.dir.file("kill.out");
        {
            Process run(GD_PROGRAM, args, out, game.env());
            bool killed = false;
            for (int i = 0; i < 6000 && run.running(); ++i) {
                const std::string text = readAll(out);
                if (text.find("; kept until the server has it") != std::string::npos) {
                    run.stop(SIGKILL);
                    killed = true;
                    break;
                }
                poll(nullptr, 0, 5);
            }
            ASSERT_TRUE(killed) << readAll(out);
        }
        const std::vector<std::string> runs = runsBegun(readAll(out));
        ASSERT_FALSE(runs.empty());
        const std::string id = runs.front();
        // The restart sends what the kill left, if anything.
        ASSERT_EQ(game.play("--frames", "120"), 0);
        EXPECT_EQ(game.pendingRuns(), 0u);
        const nlohmann::json status = finalStatus(s, id, token);
        EXPECT_EQ(status.value("status", ""), "ranked") << id << ": " << status.dump() << "\n" << game.log();
        EXPECT_EQ(submissionsOf(s, id).first, 1) << "taken exactly once";
    }
}

// A server that stalls every request, or answers each with a hostile reply, never holds a frame:
// the games are played to their end and the program ends (its last sends bounded in time).
TEST(OnlineEndToEnd, AStalledOrHostileServerNeverHoldsThePlay) {
    using Fault = gdtest::FakeGameServer::Fault;
    using Route = gdtest::FakeGameServer::Route;
    struct Case {
        const char* name;
        std::function<void(gdtest::FakeGameServer&)> set;
    };
    const Case cases[] = {
        {"stall", [](auto& f) { f.setFault(Route::Any, Fault::Stall); }},
        {"10 MB", [](auto& f) { f.setFault(Route::Any, Fault::Huge); }},
        {"500", [](auto& f) { f.setCustom(Route::Any, 500, R"({"error":"x"})"); }},
        {"not JSON", [](auto& f) { f.setCustom(Route::Any, 200, "<html>"); }},
        {"wrong types", [](auto& f) { f.setCustom(Route::Any, 201, R"({"playerId":[1],"token":{},"runId":7})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdtest::FakeGameServer fake;
        c.set(fake);
        Install game(fake.baseUrl(), {{"httpTotalTimeoutSeconds", 0.3}});
        // Simulated time runs far ahead of the clock requests time out by: the run is given
        // plenty of it, so its games are played whatever the wait for the ad status costs.
        std::vector<std::string> args = game.args("--games", "2", "360000");
        args.push_back("--summary");
        Process run(GD_PROGRAM, args, game.dir.file("game.out"), game.env());
        EXPECT_EQ(run.wait(), 0) << readAll(game.dir.file("game.out"));
        const std::string out = readAll(game.dir.file("game.out"));
        const auto at = out.rfind("{\"best\"");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(nlohmann::json::parse(out.substr(at), nullptr, false).value("games", 0), 2);
        EXPECT_NE(game.log().find("not ranked: played without a run from the server"), std::string::npos);
    }
}

// A window resized while a ranked game is played, and left for a moment: the replay holds the new
// size from the frame that first saw it and the pause, and the server's verifier plays it to the
// same score. The program runs in
// this process, in a real window, so the test can resize it; the run waits on disk while the
// server is down, where the test reads it.
TEST(OnlineEndToEnd, AWindowResizedDuringARankedGameIsInItsReplayAndVerifies) {
    if (!engine::Window::displayAvailable()) GTEST_SKIP() << "no display for a window";
    gdtest::TempFolder serverDir;
    auto s = std::make_unique<Server>(serverDir.path() / "data", serverDir.file("scores.db"),
                                      std::vector<std::string>{"--workers", "1"});
    const std::string url = s->url(), port = url.substr(url.rfind(':') + 1);
    Install game(url);
    game.size = "160x120";
    ASSERT_TRUE(game.registerAndTakeRuns()) << game.log();
    const std::string token = game.pref("OnlinePlayerToken");
    s.reset();

    ::setenv("XDG_DATA_HOME", game.data().c_str(), 1);
    gd::ParseResult parsed = gd::parseOptions({"--autoplay-skill", "novice", "--size", "160x120", "--games", "1",
                                               "--settings", game.dir.file("online.json"), "--prefs",
                                               game.dir.file("prefs.db"), "--log", game.dir.file("window.log")});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    int code = 0;
    std::unique_ptr<gd::Program> program = gd::Program::start(parsed.options, code);
    ASSERT_TRUE(program) << code;
    ASSERT_NE(program->window(), nullptr);
    bool resized = false, left = false;
    for (long long frame = 0, at = 0; program->running() && frame < 200000; ++frame) {
        program->step(1.0f / 60.0f);
        const bool playing = gd::StatusOfGame::instance && gd::StatusOfGame::instance->running();
        if (!resized && playing &&
            readAll(game.dir.file("window.log")).find("game begins on run") != std::string::npos) {
            SDL_SetWindowSize(program->window()->sdlWindow(), 200, 150);
            resized = true;
            at = frame;
        }
        // A moment later the player leaves the window: the game pauses (the built-in player
        // resumes it), and that is in the replay too.
        if (resized && !left && playing && frame > at + 120) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SDL_GetWindowID(program->window()->sdlWindow());
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
            left = true;
        }
    }
    EXPECT_EQ(program->finish(), 0);
    program.reset();
    ::unsetenv("XDG_DATA_HOME");
    const std::string windowLog = readAll(game.dir.file("window.log"));
    ASSERT_TRUE(resized && left) << windowLog.substr(0, 3000);
    EXPECT_NE(windowLog.find("the player left: the game pauses through the back key"), std::string::npos);

    std::string replay;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(game.online(), ec))
        if (e.path().filename().string().starts_with("run-"))
            replay = nlohmann::json::parse(readAll(e.path()), nullptr, false).value("replay", "");
    ASSERT_FALSE(replay.empty()) << readAll(game.dir.file("window.log"));
    EXPECT_NE(replay.find("\nsize 160 120\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(replay, std::regex("\ns [0-9]+ 200 150\n"))) << "the resize is in the replay";

    s = std::make_unique<Server>(serverDir.path() / "data", serverDir.file("scores.db"),
                                 std::vector<std::string>{"--workers", "1", "--port", port});
    ASSERT_EQ(game.play("--frames", "30"), 0);
    const std::vector<std::string> runs = runsBegun(readAll(game.dir.file("window.log")));
    ASSERT_EQ(runs.size(), 1u);
    const nlohmann::json status = finalStatus(*s, runs[0], token);
    EXPECT_EQ(status.value("status", ""), "ranked") << status.dump();
}
