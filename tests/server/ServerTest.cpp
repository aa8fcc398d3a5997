// The game's server as clients and operators meet it: the real gobbledorf-server process on a
// loopback port, on SQLite and on a throw-away PostgreSQL cluster, with the game's own program
// recording ranked runs and verifying them in the server's workers.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>

#include "ServerHarness.h"
#include "tests/support/TempFolder.h"

namespace {

using gdtest::Recording;
using gdtest::Reply;
using gdtest::Server;
using gdtest::TestPlayer;

const std::string kDevice = "0123456789abcdef0123456789abcdef";
const std::string kOtherDevice = "fedcba9876543210fedcba9876543210";

// One test on one database: SQLite in the test's folder, or a database of a cluster made for
// the test process.
class ServerTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            db_ = (dir_.path() / "scores.db").string();
            return;
        }
        std::string why;
        static std::unique_ptr<gdtest::PostgresCluster> cluster = gdtest::PostgresCluster::start(why);
        if (!cluster) GTEST_SKIP() << why;
        db_ = cluster->newDatabase();
    }

    std::unique_ptr<Server> start(std::vector<std::string> args = {"--workers", "0"}) {
        return std::make_unique<Server>(dir_.path() / "data", db_, args);
    }
    // Verifies everything queued, in a worker process that ends when the queue is empty.
    void verifyQueued() {
        auto worker = gdtest::startWorker(dir_.path() / "data", db_, {"--once"}, dir_.file("worker.out"));
        ASSERT_EQ(worker->wait(), 0);
    }
    Reply submit(const Server& s, const TestPlayer& p, const std::string& runId, long long score,
                 const std::string& replay) {
        return s.post("/v1/runs/" + runId + "/submission", {{"score", score}, {"replay", replay}}, p.token);
    }
    // Polls the run until its status is `status` (a worker is at work meanwhile).
    nlohmann::json waitFor(const Server& s, const TestPlayer& p, const std::string& runId, const std::string& status) {
        nlohmann::json last;
        for (int i = 0; i < 60000; ++i) {
            last = s.get("/v1/runs/" + runId, p.token).body;
            if (last.value("status", "") == status) return last;
            poll(nullptr, 0, 10);
        }
        ADD_FAILURE() << "run " << runId << " never reached " << status << ": " << last;
        return last;
    }

    gdtest::TempFolder dir_;
    std::string db_;
};

INSTANTIATE_TEST_SUITE_P(Databases, ServerTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

// ---------------------------------------------------------------- documents

TEST_P(ServerTest, TheDocumentStoreKeepsItsSemanticsAndItsAccessRules) {
    auto server = start();
    const Server& s = *server;
    const std::string op = s.operatorToken();
    ASSERT_EQ(op.size(), 64u);

    // Nothing stored: the text null, for anyone on a published document.
    Reply empty = s.get("/v1/docs/ads/status.json");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.text, "null");
    EXPECT_EQ(empty.headers["Access-Control-Allow-Origin"], "*");

    // The operator writes; anyone reads the published documents.
    EXPECT_EQ(s.request("PUT", "/v1/docs/ads/status.json", R"({"ads": true, "x": 1})", op).status, 200);
    EXPECT_EQ(s.get("/v1/docs/ads/status.json").body, (nlohmann::json{{"ads", true}, {"x", 1}}));
    // A patch merges; a member set to null goes.
    Reply merged =
        s.request("POST", "/v1/docs/ads/status.json?x-http-method-override=PATCH", R"({"x": null, "y": 2})", op);
    EXPECT_EQ(merged.status, 200);
    EXPECT_EQ(merged.body, (nlohmann::json{{"ads", true}, {"y", 2}}));
    EXPECT_EQ(s.get("/v1/docs/ads/status.json").body, merged.body);

    // The operator's own documents are the operator's, to read and to write.
    EXPECT_EQ(s.request("PUT", "/v1/docs/secret/plan.json", R"({"a": 1})", op).status, 200);
    struct Refusal {
        const char* what;
        std::string method, path, body, token;
        int status;
        const char* error;
    };
    const std::string record = "/v1/docs/response/" + kDevice + "/gobbledorf.json";
    const Refusal refusals[] = {
        {"read an operator's document", "GET", "/v1/docs/secret/plan.json", "", "", 401, "unauthorized"},
        {"with a wrong token", "GET", "/v1/docs/secret/plan.json", "", std::string(64, 'a'), 401, "unauthorized"},
        {"write a published document", "PUT", "/v1/docs/ads/status.json", "{}", "", 401, "unauthorized"},
        {"patch a published document", "PATCH", "/v1/docs/ads/status.json", R"({"installed": true})", "", 403,
         "forbidden"},
        {"delete", "DELETE", "/v1/docs/ads/status.json", "", "", 401, "unauthorized"},
        {"patch another key of a record", "PATCH", record, R"({"installed": true, "clicked": true})", "", 403,
         "forbidden"},
        {"patch a record with a number", "PATCH", record, R"({"installed": 1})", "", 403, "forbidden"},
        {"patch above a record", "PATCH", "/v1/docs/response/" + kDevice + ".json", R"({"installed": true})", "", 401,
         "unauthorized"},
        {"a record patch above 1 KiB", "PATCH", record,
         R"({"installed": true, "pad": ")" + std::string(1100, 'x') + "\"}", "", 413, "too_large"},
        {"a path with a dot segment", "GET", "/v1/docs/ads/../secret/plan.json", "", op, 400, "bad_request"},
        {"a POST without the override", "POST", record, R"({"installed": true})", "", 400, "bad_request"},
        {"a patch that is not an object", "PATCH", record, "[1]", "", 400, "bad_request"},
        {"a body that is not JSON", "PUT", "/v1/docs/secret/plan.json", "{nope", op, 400, "bad_request"},
    };
    for (const Refusal& r : refusals) {
        Reply got = s.request(r.method, r.path, r.body, r.token);
        EXPECT_EQ(got.status, r.status) << r.what << ": " << got.text;
        EXPECT_EQ(got.body.value("error", ""), r.error) << r.what << ": " << got.text;
        EXPECT_LE(got.body.value("reason", "").size(), 200u) << r.what;
    }
    EXPECT_EQ(s.get("/v1/docs/secret/plan.json", op).body, (nlohmann::json{{"a", 1}}));

    // A device record: made when its device registers, then the device's own to confirm.
    EXPECT_EQ(s.get(record).text, "null");
    gdtest::registerPlayer(s, kDevice);
    EXPECT_EQ(s.get(record).body, (nlohmann::json{{"clicked", false}, {"installed", false}}));
    Reply confirmed = s.request("POST", record.substr(0) + "?x-http-method-override=PATCH", R"({"installed": true})");
    EXPECT_EQ(confirmed.status, 200) << confirmed.text;
    EXPECT_EQ(s.get(record).body, (nlohmann::json{{"clicked", false}, {"installed", true}}));

    // The operator deletes; the browser build may call everything.
    EXPECT_EQ(s.request("DELETE", "/v1/docs/secret/plan.json", "", op).text, "null");
    EXPECT_EQ(s.get("/v1/docs/secret/plan.json", op).text, "null");
    Reply preflight = s.request("OPTIONS", "/v1/runs");
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.headers["Access-Control-Allow-Headers"], "Authorization, Content-Type");
    EXPECT_NE(preflight.headers["Access-Control-Allow-Methods"].find("PATCH"), std::string::npos);

    // The operator's commands reach the same database; the token is in no log line.
    std::ofstream(dir_.file("config.json")) << R"({"Time": 59, "SingularAdCount": 0})";
    const std::string data = (dir_.path() / "data").string();
    EXPECT_EQ(gdtest::runServerCommand(
                  {"docs", "set", "config/gobbledorf", dir_.file("config.json"), "--data", data, "--db", db_})
                  .first,
              0);
    auto [code, printed] = gdtest::runServerCommand({"docs", "get", "config/gobbledorf", "--data", data, "--db", db_});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nlohmann::json::parse(printed), (nlohmann::json{{"Time", 59}, {"SingularAdCount", 0}}));
    EXPECT_EQ(s.get("/v1/docs/config/gobbledorf.json").body["Time"], 59);
    EXPECT_EQ(s.log().find(op), std::string::npos);
}

// ---------------------------------------------------------------- players

TEST_P(ServerTest, PlayersRegisterOnceAndKeepCheckedNames) {
    auto server = start();
    const Server& s = *server;
    TestPlayer ada = gdtest::registerPlayer(s, kDevice, "  Ada  ");
    EXPECT_EQ(ada.name, "Ada");
    EXPECT_EQ(ada.id.size(), 16u);
    EXPECT_EQ(ada.token.size(), 64u);
    TestPlayer anon = gdtest::registerPlayer(s, kOtherDevice);
    EXPECT_EQ(anon.name.rfind("Player ", 0), 0u);
    EXPECT_EQ(anon.name.size(), 11u);

    EXPECT_EQ(s.get("/v1/players/me", ada.token).body, (nlohmann::json{{"playerId", ada.id}, {"name", "Ada"}}));
    Reply renamed = s.request("PATCH", "/v1/players/me", R"({"name": "Zoë_B-2.0"})", ada.token);
    EXPECT_EQ(renamed.status, 200) << renamed.text;
    EXPECT_EQ(renamed.body["name"], "Zoë_B-2.0");
    for (const char* bad : {"A", "ABCDEFGHIJKLMNOPQ", "two  spaces", "semi;colon", "<b>", "emoji \xF0\x9F\x98\x80",
                            "\xC3\x97times", "nul\x01"}) {
        Reply r = s.request("PATCH", "/v1/players/me", nlohmann::json{{"name", bad}}.dump(), ada.token);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.body.value("reason", "").rfind("name: ", 0), 0u) << bad << ": " << r.text;
    }
    EXPECT_EQ(s.post("/v1/players", {{"deviceId", "not-hex"}}).status, 400);
    // Only the token's hash is kept: a token is good for its player alone.
    EXPECT_EQ(s.get("/v1/players/me", std::string(64, '0')).status, 401);
    EXPECT_EQ(s.get("/v1/players/me").status, 401);
    EXPECT_EQ(s.get("/v1/players/me", anon.token).body["playerId"], anon.id);
}

// ---------------------------------------------------------------- submissions

TEST_P(ServerTest, AGameAppearsOnTheBoardsOnlyOnceItIsVerified) {
    auto server = start();
    const Server& s = *server;
    TestPlayer ada = gdtest::registerPlayer(s, kDevice, "Ada");
    Recording game = gdtest::recordRun(s, ada, "normal");
    ASSERT_GT(game.score, 0);
    EXPECT_EQ(game.run["step"], 0.016666668);
    EXPECT_EQ(game.run["challenge"], nullptr);
    EXPECT_EQ(s.get("/v1/runs/" + game.runId, ada.token).body["status"], "issued");

    Reply queued = submit(s, ada, game.runId, game.score, game.replay);
    ASSERT_EQ(queued.status, 202) << queued.text;
    EXPECT_EQ(queued.body, (nlohmann::json{{"runId", game.runId}, {"status", "queued"}}));
    // Queued is not ranked: nothing on a board yet.
    EXPECT_EQ(s.get("/v1/runs/" + game.runId, ada.token).body["status"], "queued");
    EXPECT_EQ(s.get("/v1/boards/all").body["total"], 0);

    verifyQueued();
    nlohmann::json status = s.get("/v1/runs/" + game.runId, ada.token).body;
    EXPECT_EQ(status["status"], "ranked") << status;
    EXPECT_EQ(status["score"], game.score);
    EXPECT_EQ(status["ranks"], (nlohmann::json{{"all", 1}, {"day", 1}}));
    nlohmann::json board = s.get("/v1/boards/all").body;
    EXPECT_EQ(board["total"], 1);
    EXPECT_EQ(board["top"],
              (nlohmann::json::array({{{"rank", 1}, {"name", "Ada"}, {"score", game.score}, {"playerId", ada.id}}})));
    EXPECT_EQ(s.get("/v1/boards/day/today").body["total"], 1);
    // Another player's status is not for this one.
    TestPlayer bob = gdtest::registerPlayer(s, kOtherDevice, "Bob");
    EXPECT_EQ(s.get("/v1/runs/" + game.runId, bob.token).status, 404);
}

// Every forged or hostile submission of the list is refused with its reason: most before
// anything is queued, the rest by the verifier, none on a board.
TEST_P(ServerTest, ForgedAndHostileSubmissionsAreRefusedWithTheirReasons) {
    auto server = start();
    const Server& s = *server;
    TestPlayer ada = gdtest::registerPlayer(s, kDevice, "Ada");
    TestPlayer bob = gdtest::registerPlayer(s, kOtherDevice, "Bob");

    // Refused before anything is queued: each on a fresh run, recorded for a few frames.
    struct Case {
        const char* what;
        std::string kind;
        std::function<std::string(const Recording&)> edit;
        long long score;
        int status;
        std::string reason;
    };
    const Case early[] = {
        {"a seed the server did not issue", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "seed", "seed 12345"); }, 0, 422,
         "seed: not the seed issued for this run"},
        {"an edited step", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "step", "step 0.0166667"); }, 0, 422,
         "step: not the standard step"},
        {"a step of 1e-45", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "step", "step 1e-45"); }, 0, 422,
         "replay: line 5: expected \"step"},
        {"an edited size", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "size", "size 1281 720"); }, 0, 422,
         "size: not the size the run was issued for"},
        {"a first scene given as a path", "normal",
         [](const Recording& r) {
             return gdtest::withLine(r.replay, "scene", "scene " GD_CONTENT_DIR "/scenes/Loading.json");
         },
         0, 422, "scene: not a scene of the game's content"},
        {"another day's challenge", "daily",
         [](const Recording& r) { return gdtest::withLine(r.replay, "challenge", "challenge 2026-12-31"); }, 0, 422,
         "challenge: not this run's challenge"},
        {"a normal run claimed as a challenge", "normal",
         [](const Recording& r) {
             return gdtest::withLine(r.replay, "run", "run " + r.runId + "\nchallenge 2026-12-31");
         },
         0, 422, "challenge: not this run's challenge"},
        {"padded to 10^8 frames", "normal", [](const Recording& r) { return gdtest::endingAt(r.replay, 100000000); }, 0,
         422, "frames: longer than any real game"},
        {"other content", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "content", "content " + std::string(64, 'f')); }, 0,
         422, "content: other content or settings"},
        {"another program", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "program", "program 9.9.9"); }, 0, 422,
         "program: other version"},
        {"another run's replay", "normal",
         [](const Recording& r) { return gdtest::withLine(r.replay, "run", "run 00000000000000ff"); }, 0, 422,
         "run: the replay belongs to another run"},
        {"a negative score", "normal", [](const Recording& r) { return r.replay; }, -5, 422, "score: negative"},
        {"not a replay", "normal", [](const Recording&) { return std::string("rm -rf /\n"); }, 0, 422,
         "replay: line 1: not a replay file"},
    };
    // One short recording, bound to each case's own run: these checks do not simulate.
    const std::string blank = gdtest::recordRun(s, ada, "normal", 10).replay;
    for (const Case& c : early) {
        Recording rec = gdtest::rebound(s, ada, c.kind, blank);
        Reply r = submit(s, ada, rec.runId, c.score, c.edit(rec));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
        EXPECT_EQ(r.body.value("error", ""), "refused") << c.what;
        EXPECT_EQ(r.body.value("reason", "").rfind(c.reason, 0), 0u) << c.what << ": " << r.text;
        // A refusal before the queue leaves the run to be played.
        EXPECT_EQ(s.get("/v1/runs/" + rec.runId, ada.token).body["status"], "issued") << c.what;
    }
    // A run that is not the player's, or none at all.
    Recording bobs = gdtest::rebound(s, bob, "normal", blank);
    EXPECT_EQ(submit(s, ada, bobs.runId, 0, bobs.replay).body.value("reason", ""), "run: unknown run");
    EXPECT_EQ(submit(s, ada, "0123456789abcdef", 0, bobs.replay).body.value("reason", ""), "run: unknown run");
    EXPECT_EQ(submit(s, ada, "../../x", 0, bobs.replay).status, 404);
    EXPECT_EQ(s.post("/v1/runs/" + bobs.runId + "/submission", {{"score", 0}, {"replay", bobs.replay}}).status, 401);

    // Queued, then refused by the verifier: a forged score, and a game stopped before its end.
    Recording honest = gdtest::recordRun(s, ada, "normal");
    // Its first 600 frames on another seed: in the first game, long before its end.
    Recording stopped = gdtest::rebound(s, ada, "normal", gdtest::endingAt(honest.replay, 600));
    ASSERT_EQ(submit(s, ada, honest.runId, honest.score + 100, honest.replay).status, 202);
    ASSERT_EQ(submit(s, ada, stopped.runId, 0, stopped.replay).status, 202);
    // The same run twice: refused whatever became of the first.
    Reply twice = submit(s, ada, honest.runId, honest.score, honest.replay);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body, (nlohmann::json{{"error", "conflict"}, {"reason", "run: already submitted"}}));
    verifyQueued();
    nlohmann::json forged = s.get("/v1/runs/" + honest.runId, ada.token).body;
    EXPECT_EQ(forged["status"], "refused");
    EXPECT_EQ(forged["reason"], "replay does not verify: game 1 ended with score " + std::to_string(honest.score) +
                                    ", not " + std::to_string(honest.score + 100));
    nlohmann::json cut = s.get("/v1/runs/" + stopped.runId, ada.token).body;
    EXPECT_EQ(cut["status"], "refused");
    EXPECT_EQ(cut["reason"], "replay does not verify: no game ended in the replay");
    EXPECT_EQ(submit(s, ada, honest.runId, honest.score, honest.replay).status, 409);
    EXPECT_EQ(s.get("/v1/boards/all").body["total"], 0);
}

// ---------------------------------------------------------------- boards

TEST_P(ServerTest, BoardsKeepEachPlayersBestAndShowTheirNeighbours) {
    auto server = start();
    const Server& s = *server;
    std::vector<TestPlayer> players;
    for (int i = 0; i < 3; ++i) {
        std::string device = kDevice;
        device[0] = static_cast<char>('a' + i);
        players.push_back(gdtest::registerPlayer(s, device, "P" + std::to_string(i)));
    }
    // Two games for the first, one for the others; the last on the day's challenge.
    std::vector<std::pair<int, Recording>> games;
    for (int i = 0; i < 3; ++i) games.emplace_back(i, gdtest::recordRun(s, players[i], i == 2 ? "daily" : "normal"));
    games.emplace_back(0, gdtest::recordRun(s, players[0], "normal"));
    std::map<int, long long> best;
    for (auto& [who, rec] : games) {
        ASSERT_EQ(submit(s, players[who], rec.runId, rec.score, rec.replay).status, 202);
        best[who] = std::max(best[who], rec.score);
    }
    verifyQueued();
    nlohmann::json all = s.get("/v1/boards/all?limit=100", players[1].token).body;
    ASSERT_EQ(all["total"], 3) << all;
    std::vector<long long> shown;
    for (auto& e : all["top"]) shown.push_back(e["score"]);
    ASSERT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << all;
    for (auto& e : all["top"]) {
        int who = e["name"].get<std::string>()[1] - '0';
        EXPECT_EQ(e["score"], best[who]) << "one best score per player: " << all;
        // Equal scores share the rank of the first of them.
        long long higher = std::count_if(shown.begin(), shown.end(), [&](long long v) { return v > e["score"]; });
        EXPECT_EQ(e["rank"], higher + 1) << all;
    }
    // The player's own place and those around it (up to two either side).
    // The player's own place and those around it (up to two either side): here the whole board.
    nlohmann::json me = all["me"];
    EXPECT_EQ(me["score"], best[1]);
    EXPECT_EQ(me["around"], all["top"]) << me;
    for (auto& e : me["around"]) {
        if (e["playerId"] == players[1].id) {
            EXPECT_EQ(e["rank"], me["rank"]);
        }
    }
    EXPECT_EQ(s.get("/v1/boards/all?limit=2&player=" + players[1].id).body["me"], me);
    EXPECT_EQ(s.get("/v1/boards/all?limit=2").body["top"].size(), 2u);
    EXPECT_FALSE(s.get("/v1/boards/all").body.contains("me"));
    nlohmann::json challenge = s.get("/v1/boards/challenge/today").body;
    EXPECT_EQ(challenge["total"], 1);
    EXPECT_EQ(challenge["top"][0]["playerId"], players[2].id);
    EXPECT_EQ(challenge["board"], "challenge/" + games[2].second.run["day"].get<std::string>());
    // Every daily run of a day plays the same seed.
    Recording again = gdtest::rebound(s, players[1], "daily", games[2].second.replay);
    EXPECT_EQ(again.run["seed"], games[2].second.run["seed"]);
    EXPECT_EQ(s.get("/v1/challenge/today").body["day"], games[2].second.run["day"]);
    for (const char* bad : {"/v1/boards/week", "/v1/boards/day/2027-13-01", "/v1/boards/all?limit=0",
                            "/v1/boards/all?limit=101", "/v1/boards/all?limit=x"})
        EXPECT_GE(s.get(bad).status, 400) << bad;
}

// ---------------------------------------------------------------- failures

// A submission once accepted is verified in the end, whatever is killed; nothing unverified is
// ever on a board.
TEST_P(ServerTest, KilledServersAndWorkersLoseNoAcceptedSubmission) {
    TestPlayer ada, bob;
    Recording first, second;
    {
        auto server = start();
        ada = gdtest::registerPlayer(*server, kDevice, "Ada");
        bob = gdtest::registerPlayer(*server, kOtherDevice, "Bob");
        // Played on past the game over, so verifying takes a while.
        auto longer = [](const std::string& replay) {
            const long long frames = std::stoll(replay.substr(replay.rfind("\nend ") + 5));
            return gdtest::endingAt(replay, 5 * frames);
        };
        first = gdtest::recordRun(*server, ada, "normal");
        first.replay = longer(first.replay);
        second = gdtest::recordRun(*server, bob, "normal");
        second.replay = longer(second.replay);
        ASSERT_EQ(submit(*server, ada, first.runId, first.score, first.replay).status, 202);
        // Killed right after accepting it, before any worker saw it.
        server->process().stop(SIGKILL);
    }
    {
        // A server and its worker killed in the middle of the verification.
        auto server = start({"--workers", "1"});
        waitFor(*server, ada, first.runId, "verifying");
        EXPECT_EQ(server->get("/v1/boards/all").body["total"], 0);
        server->process().stop(SIGKILL);
    }
    {
        auto server = start();
        // The worker went with its server and gave the claim back.
        nlohmann::json left = waitFor(*server, ada, first.runId, "queued");
        EXPECT_EQ(server->get("/v1/boards/all").body["total"], 0);
        ASSERT_EQ(submit(*server, bob, second.runId, second.score, second.replay).status, 202);

        // A worker killed on its own: its claim runs out and another worker takes it.
        const std::string data = (dir_.path() / "data").string();
        auto worker = gdtest::startWorker(dir_.path() / "data", db_, {"--claim-seconds", "2"}, dir_.file("w1.out"));
        waitFor(*server, ada, first.runId, "verifying");
        worker->stop(SIGKILL);
        EXPECT_EQ(server->get("/v1/runs/" + first.runId, ada.token).body["status"], "verifying");
        EXPECT_EQ(server->get("/v1/boards/all").body["total"], 0);
        auto next = gdtest::startWorker(dir_.path() / "data", db_, {"--claim-seconds", "2"}, dir_.file("w2.out"));
        nlohmann::json ranked = waitFor(*server, ada, first.runId, "ranked");
        EXPECT_EQ(ranked["score"], first.score);
        waitFor(*server, bob, second.runId, "ranked");
        EXPECT_EQ(server->get("/v1/boards/all").body["total"], 2);
        next->stop(SIGTERM);
    }
}

} // namespace

// ---------------------------------------------------------------- the game pointed at the server

// The game, pointed at the server by one settings file (its base address), reads the ad status
// and the attribution settings from it and confirms its install there; the server's own log and
// records show it.
TEST(ServerAndGame, TheGameReadsItsDocumentsAndRegistersItsInstall) {
    gdtest::TempFolder dir;
    Server s(dir.path() / "data", dir.file("scores.db"), {"--workers", "0"});
    const std::string op = s.operatorToken();
    ASSERT_EQ(s.request("PUT", "/v1/docs/ads/status.json", R"({"ads": true})", op).status, 200);
    ASSERT_EQ(s.request("PUT", "/v1/docs/config/gobbledorf.json",
                        R"({"SingularAPIKey": "k-1", "SingularSecretKey": "s-2", "Time": 59, "SingularAdCount": 0,
                            "AdjustTime": 59, "AdjustAdCount": 0, "AdjustId": "adj"})",
                        op)
                  .status,
              200);
    // The install has its identifier already (its first start made it) and registers a player.
    std::filesystem::create_directories(dir.path() / "home" / "gobbledorf");
    std::ofstream(dir.path() / "home" / "gobbledorf" / "device-id") << kDevice << "\n";
    gdtest::registerPlayer(s, kDevice);
    const std::string record = "/v1/docs/response/" + kDevice + "/gobbledorf.json";
    ASSERT_EQ(s.get(record).body["installed"], false);

    // The one setting that points the game at the server: the three documents' addresses follow.
    std::ofstream(dir.file("online.json")) << nlohmann::json{{"serverBaseUrl", s.url()}}.dump();
    // The game plays on its own clock, as for a player, until the server has seen its install
    // confirmed (or a minute has passed); its requests run beside its frames.
    gdtest::Process game(GD_PROGRAM,
                         {"--headless", "--autoplay", "--settings", dir.file("online.json"), "--prefs",
                          dir.file("prefs.db"), "--log", dir.file("game.log")},
                         dir.file("game.out"), {{"XDG_DATA_HOME", (dir.path() / "home").string()}});
    const std::string confirmed = "POST /v1/docs/response/" + kDevice + "/gobbledorf.json 200";
    for (int i = 0; i < 6000 && s.log().find(confirmed) == std::string::npos && game.running(); ++i)
        poll(nullptr, 0, 10);
    EXPECT_EQ(WEXITSTATUS(game.stop(SIGTERM)), 0);
    EXPECT_EQ(s.get(record).body, (nlohmann::json{{"clicked", false}, {"installed", true}}));
    const std::string log = s.log();
    EXPECT_NE(log.find("GET /v1/docs/ads/status.json 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /v1/docs/config/gobbledorf.json 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /v1/docs/response/" + kDevice + "/gobbledorf.json 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /v1/docs/response/" + kDevice + "/gobbledorf.json 200"), std::string::npos) << log;
}

// ---------------------------------------------------------------- the verifier's limits

// A replay that makes its verifier hang, spin or crash costs only that verifier: the worker
// kills it at its limit, refuses the submission with the reason, and goes on with the queue.
TEST(ServerWorker, AVerifierThatHangsSpinsOrCrashesIsStoppedAtItsLimit) {
    gdtest::TempFolder dir;
    const std::string db = dir.file("scores.db");
    Server s(dir.path() / "data", db, {"--workers", "0"});
    TestPlayer ada = gdtest::registerPlayer(s, kDevice, "Ada");
    const std::string blank = gdtest::recordRun(s, ada, "normal", 10).replay;
    struct Case {
        const char* what;
        const char* script; // stands in for the game's program
        std::vector<std::string> limits;
        const char* reason;
    };
    const Case cases[] = {
        {"hangs", "exec sleep 600", {"--verify-wall-seconds", "1"}, "verification: over the time limit of 1 s"},
        {"spins", "while :; do :; done", {"--verify-cpu-seconds", "1"}, "verification: over the CPU-time limit of 1 s"},
        {"crashes", "kill -SEGV $$", {}, "verification: the verifier crashed (signal 11)"},
        {"says nothing", "exit 0", {}, "verification: the verifier said nothing the worker understands"},
        {"plays on to a second game",
         "echo 'gobbledorf: replay verified: game 2 ended with score 0'",
         {},
         "replay: more than one game in the run"},
    };
    for (const Case& c : cases) {
        const std::string game = dir.file("game.sh");
        std::ofstream(game) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(game, std::filesystem::perms::owner_all);
        Recording rec = gdtest::rebound(s, ada, "normal", blank);
        ASSERT_EQ(
            s.post("/v1/runs/" + rec.runId + "/submission", {{"score", 0}, {"replay", rec.replay}}, ada.token).status,
            202);
        std::vector<std::string> args{"--once", "--game", game};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        auto worker = gdtest::startWorker(dir.path() / "data", db, args, dir.file("worker.out"));
        EXPECT_EQ(worker->wait(), 0) << c.what;
        nlohmann::json status = s.get("/v1/runs/" + rec.runId, ada.token).body;
        EXPECT_EQ(status["status"], "refused") << c.what;
        EXPECT_EQ(status["reason"], c.reason) << c.what;
    }
    EXPECT_EQ(s.get("/v1/boards/all").body["total"], 0);
}
