// The online client against the fake game server: registration once, tickets in hand ahead of
// play, the durable queue of ended runs (kept through a lost server and a restart, sent once),
// the statuses a game over shows, hostile and stalled replies, boards, the display name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FakeGameServer.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/prefs/Preferences.h"
#include "framework/online/OnlineClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

using gdtest::FakeGameServer;
using Route = FakeGameServer::Route;
using Fault = FakeGameServer::Fault;
using State = gd::GameStatus::State;

namespace {

// Drives gd::OnlineClient against a local fake server, with both of the client's clocks read from
// fixture fields that the tests move by hand. start() builds a client, and a second call stands in
// for a program restart, because preferences and the data folder outlive the client. settle() then
// runs update() in rounds, letting requests finish and time advance in between. The tests choose
// the server's replies first, then compare the client's state with the requests the server counted
// and the run files left on disk.
constexpr std::int64_t kIssuedAt = 1798934400000 + 3600000; // what the fake server says, 2027-01-03 01:00 UTC
const std::string kContent(64, '0');

class OnlineClientTest : public ::testing::Test {
protected:
    // These time-outs run in real time, unlike the client's own clocks, so a stalled request costs
    // a test about half a second.
    gdtest::TestContext ctx{{.settings = {{"httpConnectTimeoutSeconds", 0.5}, {"httpTotalTimeoutSeconds", 0.5}}}};
    gdtest::TempFolder dir;
    FakeGameServer server;
    // Seconds for steadySeconds; settle() advances it together with `wall`, while some tests move
    // just one of the two.
    double steady = 100;
    // Starts five seconds after the server's issue time, so that a fresh ticket is not dated in
    // the client's future.
    std::int64_t wall = kIssuedAt + 5000;
    std::unique_ptr<gd::OnlineClient> client;

    void TearDown() override {
        // The client goes before the wait, so no update() can start another request while the
        // remaining ones run out.
        client.reset();
        engine::Http::waitIdle(std::chrono::seconds(20));
    }

    gd::OnlineClient::Config config() {
        gd::OnlineClient::Config c;
        c.baseUrl = server.baseUrl();
        c.dataFolder = dir.path() / "online";
        c.deviceId = "0123456789abcdef0123456789abcdef";
        c.program = "0.1.0";
        c.content = kContent;
        // Both clocks capture the fixture and read its fields at each call, so a test changes the
        // client's time by plain assignment.
        c.steadySeconds = [this] { return steady; };
        c.wallMs = [this] { return wall; };
        return c;
    }
    // A new start of the program: a new client on the same preferences and data folder.
    gd::OnlineClient& start(int width = 1280, int height = 720) {
        // The old client must be gone, and its requests finished, before the next one opens the
        // same preferences and folder; otherwise two clients would work on one queue and late
        // requests would blur the server's counts.
        client.reset();
        engine::Http::waitIdle(std::chrono::seconds(20));
        client = std::make_unique<gd::OnlineClient>(config());
        client->setScreenSize(width, height);
        return *client;
    }
    // Rounds of update(), each after the requests in flight have ended and `dt` seconds have
    // passed, until `done` holds; false when it still fails after `rounds`.
    bool settle(const std::function<bool()>& done, int rounds = 40, double dt = 0.25) {
        for (int i = 0; i < rounds; ++i) {
            // update() runs before the check because replies are acted on there. With the
            // defaults, 40 rounds of 0.25 s cover 10 simulated seconds. A condition that stays
            // false turns this into a plain way to let time pass.
            client->update();
            if (done()) return true;
            engine::Http::waitIdle(std::chrono::seconds(20));
            steady += dt;
            wall += static_cast<std::int64_t>(dt * 1000);
        }
        // The last round of the loop ended with a wait, so its replies still need one update()
        // before the final answer.
        client->update();
        return done();
    }
    // Waits for a ticket and takes it out of the client. EXPECT is used because ASSERT cannot
    // return from a function with a result; on failure the caller gets a default ticket and the
    // test goes on, marked as failed.
    gd::RunTicket ticket(gd::RunKind kind = gd::RunKind::Normal) {
        EXPECT_TRUE(settle([&] { return client->hasTicket(kind); }));
        std::optional<gd::RunTicket> t = client->takeTicket(kind);
        EXPECT_TRUE(t.has_value());
        return t.value_or(gd::RunTicket{});
    }
    std::size_t pendingFiles() const {
        std::size_t n = 0;
        // With the error code a missing folder gives an empty range instead of an exception, so
        // the count is 0 before the client has created anything.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "online", ec))
            if (e.path().filename().string().starts_with("run-")) ++n;
        return n;
    }
};

} // namespace

TEST_F(OnlineClientTest, RegistersOnceAndKeepsTheTokenOutOfTheLog) {
    // Capturing starts before the first client, so the lines written during registration are
    // searched too.
    engine::LogCapture log;
    start();
    ASSERT_TRUE(settle([&] { return client->registered(); }));
    EXPECT_EQ(client->playerId(), FakeGameServer::kPlayerId);
    EXPECT_EQ(client->name(), "Player 0042");
    EXPECT_EQ(engine::Preferences::getString("OnlinePlayerToken"), FakeGameServer::kToken);
    const auto players = server.hits();
    ASSERT_FALSE(players.empty());
    // The first request the server saw must carry the device identifier from config().
    EXPECT_NE(players.front().body.find("0123456789abcdef0123456789abcdef"), std::string::npos);

    start();
    // Checked before any update(), so the answer can come only from what the first client stored,
    // not from a new request.
    EXPECT_TRUE(client->registered()) << "from the preference store";
    // Four rounds give the second client time to register again if it were going to; the count of
    // 1 below would then fail.
    settle([] { return false; }, 4);
    EXPECT_EQ(server.count("POST", "/v1/players"), 1) << "an install registers once";
    for (const std::string& line : log.texts()) EXPECT_EQ(line.find(FakeGameServer::kToken), std::string::npos) << line;
}

TEST_F(OnlineClientTest, TicketsAreFetchedAheadPerKindAndSizeAndKeptAcrossARestart) {
    start();
    ASSERT_TRUE(
        settle([&] { return client->hasTicket(gd::RunKind::Normal) && client->hasTicket(gd::RunKind::Daily); }));
    // Dereferencing is fine here because hasTicket() has just held and no time has passed since.
    gd::RunTicket daily = *client->takeTicket(gd::RunKind::Daily);
    EXPECT_EQ(daily.challenge, "2027-01-03");
    EXPECT_EQ(daily.width, 1280);
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Daily)) << "a ticket plays one game";
    ASSERT_TRUE(settle([&] { return client->hasTicket(gd::RunKind::Daily); })) << "the next one comes";

    // A restart finds the tickets it held, and never the one it handed out.
    const auto issued = server.issuedRuns();
    start();
    EXPECT_TRUE(client->hasTicket(gd::RunKind::Normal));
    EXPECT_TRUE(client->hasTicket(gd::RunKind::Daily));
    // The first daily ticket was handed out before the restart. Getting its runId again would let
    // two games be played on one run.
    EXPECT_NE(client->takeTicket(gd::RunKind::Daily)->runId, daily.runId);

    // Another screen size: the held ticket is exchanged once the size has held a moment.
    client->setScreenSize(800, 600);
    // False at once, without an update(): the held ticket is for width 1280 and does not fit a
    // screen of 800.
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Normal));
    ASSERT_TRUE(settle([&] { return client->hasTicket(gd::RunKind::Normal); }));
    EXPECT_EQ(client->takeTicket(gd::RunKind::Normal)->width, 800);
}

// Moves only the wall clock and calls no update() in between, so hasTicket() itself has to compare
// the ticket's times with the clock at each call.
TEST_F(OnlineClientTest, TicketsRunOutBeforeTheServerStopsTakingTheirGames) {
    start();
    ASSERT_TRUE(settle([&] { return client->hasTicket(gd::RunKind::Daily); }));
    server.stop(); // no new ones
    // The daily challenge of 2027-01-03 ends at midnight UTC: its ticket goes a little before.
    wall = kIssuedAt + 22 * 3600000;
    EXPECT_TRUE(client->hasTicket(gd::RunKind::Daily));
    // 23 hours less 4 minutes is 23:56 UTC. The daily ticket is already withheld, while the normal
    // one, which runs to 01:00 the next day, still has over an hour.
    wall = kIssuedAt + 23 * 3600000 - 4 * 60000;
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Daily));
    EXPECT_TRUE(client->hasTicket(gd::RunKind::Normal)) << "a normal run lasts a day";
    // Now 00:01 UTC, 59 minutes before the normal run expires, which is under the hour kept for
    // playing and sending.
    wall = kIssuedAt + 23 * 3600000 + 60000;
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Normal)) << "with an hour left to play and send";
    // One second before the ticket was issued: a time that can only come from a changed clock, so
    // the ticket is withheld although it is far from expiry.
    wall = kIssuedAt - 1000;
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Normal)) << "a clock set back is not trusted";
}

TEST_F(OnlineClientTest, ARankedRunIsOnDiskBeforeItIsSentAndLeavesOnceTaken) {
    start();
    gd::RunTicket t = ticket();
    // The stall keeps the submission unanswered, so the file and the Sent state can be looked at
    // before the server has any say.
    server.setFault(Route::Submission, Fault::Stall);
    client->submit(t, 4200, "gobbledorf-replay 2\n", wall);
    EXPECT_EQ(pendingFiles(), 1u) << "kept before anything is sent";
    EXPECT_EQ(client->lastGame().state, State::Sent);
    client->update();
    EXPECT_EQ(client->lastGame().state, State::Sent) << "update() returns while the server stalls";

    server.setFault(Route::Submission, Fault::None);
    // The stalled request has to time out and the retry delay has to pass first; rounds of 3 s
    // give up to two simulated minutes for that.
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::Checking; }, 40, 3.0));
    EXPECT_EQ(pendingFiles(), 0u);
    EXPECT_EQ(client->lastGame().state, State::Checking);
    server.setRunStatus({{"status", "ranked"}, {"score", 4200}, {"ranks", {{"all", 3}, {"day", 1}}}});
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::Ranked; }, 40, 2.0));
    // The status carries two ranks, 3 for "all" and 1 for "day"; the game over shows the day's.
    EXPECT_EQ(client->lastGame(), (gd::GameStatus{State::Ranked, 1}));
    // One entry although the run was tried more than once: the stalled attempt left no second copy
    // on the server.
    ASSERT_EQ(server.submissions().size(), 1u);
    const auto body = nlohmann::json::parse(server.submissions().begin()->second);
    EXPECT_EQ(body["score"], 4200);
    EXPECT_EQ(body["replay"], "gobbledorf-replay 2\n");
}

TEST_F(OnlineClientTest, ServerDownKeepsRunsAndBacksOffThenSendsEachOnce) {
    start();
    // The tickets must be in hand before the server stops, since none can be fetched afterwards.
    gd::RunTicket a = ticket(), b = ticket(gd::RunKind::Daily);
    server.stop();
    client->submit(a, 100, "replay a\n", wall);
    client->submit(b, 200, "replay b\n", wall + 1);
    // Here the connection itself fails; further down the server is reachable but answers that it
    // is unavailable. Both have to end in Offline with the runs kept.
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::Offline; }));
    EXPECT_EQ(client->lastGame().state, State::Offline);

    // Ten minutes of a dead server: the attempts thin out to one every five minutes at most.
    server.start();
    server.setFault(Route::Submission, Fault::Unavailable);
    // 600 rounds of one second. Trying every second would give hundreds of requests; the lower
    // bound shows that the client does not give up, the upper one that its delays grow.
    settle([] { return false; }, 600, 1.0);
    const int attempts = server.count("POST", "/submission");
    EXPECT_GE(attempts, 4);
    EXPECT_LE(attempts, 12);
    EXPECT_EQ(client->lastGame().state, State::Offline);

    // A restart while the server is still down keeps both; once it is back each is taken once.
    start();
    // Read straight after construction, so both runs come from the files on disk.
    EXPECT_EQ(client->pendingCount(), 2u);
    server.setFault(Route::Submission, Fault::None);
    // 80 rounds of 10 s are 800 s, more than the five-minute longest delay, so even a run that has
    // just failed gets its next turn.
    ASSERT_TRUE(settle([&] { return client->pendingCount() == 0; }, 80, 10.0));
    EXPECT_EQ(server.submissions().size(), 2u);
    EXPECT_EQ(server.count("POST", "/submission") - attempts, 2) << "one send each after the server came back";
    EXPECT_EQ(pendingFiles(), 0u);
}

TEST_F(OnlineClientTest, WithoutADataFolderRunsAreSentFromMemoryAndNothingIsWrittenElsewhere) {
    const auto cwd = std::filesystem::current_path();
    // The working folder becomes the empty temporary one, so a file written to a relative path, as
    // an empty data folder could lead to, would show up in the listing below.
    std::filesystem::current_path(dir.path());
    auto c = config();
    c.dataFolder.clear();
    // Built by hand because start() would use config() with its data folder.
    client = std::make_unique<gd::OnlineClient>(c);
    client->setScreenSize(1280, 720);
    gd::RunTicket t = ticket();
    server.stop();
    client->submit(t, 10, "replay\n", wall);
    // Unsaved instead of Offline: with no file behind it, the run waits in memory and would be
    // lost if the program ended.
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::Unsaved; }));
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) written.push_back(e.path().filename());
    EXPECT_TRUE(written.empty()) << ::testing::PrintToString(written);
    server.start();
    ASSERT_TRUE(settle([&] { return client->pendingCount() == 0; }, 60, 10.0));
    EXPECT_EQ(server.submissions().size(), 1u);
    std::filesystem::current_path(cwd);
}

TEST_F(OnlineClientTest, ARunWhoseAnswerWasLostIsDoneWhenTheServerSaysItHasIt) {
    start();
    gd::RunTicket t = ticket();
    client->submit(t, 300, "replay\n", wall);
    ASSERT_TRUE(settle([&] { return client->pendingCount() == 0; }));
    // As after a kill between the server taking it and the file going: the file is back.
    gd::PendingRuns(dir.path() / "online").add({t.runId, "normal", t.day, 300, "replay\n", wall});
    start();
    EXPECT_EQ(client->pendingCount(), 1u);
    ASSERT_TRUE(settle([&] { return client->pendingCount() == 0; }));
    // Two requests but one stored run: the second send is refused as already held, and the client
    // must count that as delivered. Treating it as a real refusal would show NotRanked for a run
    // that the server is checking.
    EXPECT_EQ(server.count("POST", "/submission"), 2);
    EXPECT_EQ(server.submissions().size(), 1u) << "the server took it once; its refusal of the second is the end";
    EXPECT_EQ(client->statusOf(t.runId).state, State::Checking);
}

TEST_F(OnlineClientTest, RefusalsEndTheRunWithTheirReasonInTheLog) {
    start();
    gd::RunTicket t = ticket();
    engine::LogCapture log;
    server.setCustom(Route::Submission, 422,
                     R"({"error":"refused","reason":"seed: not the seed issued\u0007 for this run"})");
    client->submit(t, 300, "replay\n", wall);
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::NotRanked; }));
    EXPECT_EQ(client->lastGame().state, State::NotRanked);
    EXPECT_EQ(pendingFiles(), 0u) << "a refused run is never sent again";
    EXPECT_TRUE(log.containsPart("seed: not the seed issued? for this run"));

    // Refused after verification: the reason of the status reply.
    server.setFault(Route::Submission, Fault::None);
    server.setRunStatus({{"status", "refused"}, {"reason", "replay does not verify: the final score is 0"}});
    // A new ticket is needed because the first was used up. submit() sets the state to Sent, so
    // the wait below cannot be satisfied by the NotRanked of the run before.
    client->submit(ticket(), 5, "replay\n", wall);
    ASSERT_TRUE(settle([&] { return client->lastGame().state == State::NotRanked; }, 40, 2.0));
    EXPECT_TRUE(log.containsPart("replay does not verify: the final score is 0"));

    // A game without a ticket has nothing to submit; it is reported with a reason alone and still
    // ends as NotRanked.
    client->noteUnranked("played without a run from the server");
    EXPECT_EQ(client->lastGame().state, State::NotRanked);
}

TEST_F(OnlineClientTest, AServerWithOtherContentTurnsRankedPlayOff) {
    // Same program version as config() but other content than kContent, set before start() so that
    // the first ticket reply already carries it.
    server.setIssued("0.1.0", std::string(64, 'f'));
    engine::LogCapture log;
    start();
    ASSERT_TRUE(settle([&] { return !client->rankedPlayOff().empty(); }));
    EXPECT_FALSE(client->hasTicket(gd::RunKind::Normal));
    EXPECT_TRUE(log.containsPart("ranked play is off: the server runs other content or settings"));
    const int asked = server.count("POST", "/v1/runs");
    // 20 rounds of 30 s make ten simulated minutes, long enough for a mere retry delay to end and
    // show as another request.
    settle([] { return false; }, 20, 30.0);
    EXPECT_EQ(server.count("POST", "/v1/runs"), asked) << "not asked again";
}

// Whatever a server answers (errors, nonsense, a huge body, silence) the client goes on: no
// crash, no ticket or board made of it, and update() comes back while a request hangs.
TEST_F(OnlineClientTest, HostileAndStalledRepliesNeverBreakTheClient) {
    // The bodies go from broken JSON to well-formed JSON with wrong values: numbers where text
    // belongs, a path as runId, a negative seed, a score of 1e400 that no double can hold, and
    // 100000 open brackets.
    const std::pair<int, std::string> replies[] = {
        {500, R"({"error":"x"})"},
        {200, "not json"},
        {200, "null"},
        {201, R"({"playerId": 7, "token": ["x"]})"},
        {201, R"({"runId":"../../etc/passwd","seed":"1","step":0.0166,"issuedAt":1,"expiresAt":2,"day":"2027-01-03"})"},
        {201, R"({"runId":"00000000000000aa","seed":"-1","step":0.016666668,"issuedAt":1,"expiresAt":2,"day":"x"})"},
        {200, R"({"board":"all","top":[{"rank":"1","name":5,"score":1e400}]})"},
        {200, std::string(100000, '[')},
    };
    for (const auto& [status, body] : replies) {
        SCOPED_TRACE(body.substr(0, 60));
        // Cleared before start(), because the client takes its registration from the preferences;
        // being registered afterwards could then only come from the bad reply.
        engine::Preferences::setString("OnlinePlayerId", "");
        engine::Preferences::setString("OnlinePlayerToken", "");
        server.setCustom(Route::Any, status, body);
        start();
        settle([] { return false; }, 6, 1.0);
        EXPECT_FALSE(client->registered());
        EXPECT_FALSE(client->hasTicket(gd::RunKind::Normal));
        EXPECT_NE(client->board("all").state, gd::BoardView::State::Ready);
    }
    server.setFault(Route::Any, Fault::Huge);
    start();
    EXPECT_TRUE(settle([&] { return client->board("all").state == gd::BoardView::State::Offline; }))
        << "10 MB is far past the limit";
    EXPECT_FALSE(client->registered());

    server.setFault(Route::Any, Fault::Stall);
    start();
    client->board("day/today");
    // No settle() here: it waits for requests to end and would sit out the stall. Bare update()
    // calls have to return while the requests are still open.
    for (int i = 0; i < 5; ++i) client->update();
    EXPECT_GT(engine::Http::inFlight(), 0) << "the requests hang, update() does not";
    EXPECT_EQ(client->board("day/today").state, gd::BoardView::State::Loading);
    // Now settle() lets the requests reach their time-out, which must turn Loading into Offline.
    ASSERT_TRUE(settle([&] { return client->board("day/today").state == gd::BoardView::State::Offline; }));
}

TEST_F(OnlineClientTest, BoardsAreReadBoundedAndTheirNamesMadeSafe) {
    nlohmann::json top = nlohmann::json::array();
    // 150 entries, above the limit of 100, with ranks rising and scores falling from 999.
    for (int i = 1; i <= 150; ++i) top.push_back({{"rank", i}, {"name", "P" + std::to_string(i)}, {"score", 1000 - i}});
    // Each of the next four entries tests one rule: a name far too long, one with an escape
    // character, a line break and a direction override, one with nothing printable, and an entry
    // without a score.
    top[0]["name"] = std::string(10000, 'W');
    top[1]["name"] = "Ev\x1b[31mil\n\u202eNAME\u0000";
    top[2]["name"] = "\u0007";
    top[3] = {{"rank", 4}, {"name", "no score"}};
    nlohmann::json board = {
        {"board", "day/2027-01-03"},
        {"total", 150},
        {"top", top},
        {"me",
         {{"rank", 57},
          {"score", 12},
          {"name", "Me"},
          {"around", {{{"rank", 56}, {"name", "A"}, {"score", 13}}, {{"rank", 57}, {"name", "Me"}, {"score", 12}}}}}}};
    server.setBoard(board);
    engine::LogCapture log;
    start();
    // Registration comes first so that the board request already carries the token, which is
    // checked further down.
    ASSERT_TRUE(settle([&] { return client->registered(); }));
    ASSERT_TRUE(settle([&] { return client->board("day/today").state == gd::BoardView::State::Ready; }))
        << ::testing::PrintToString(log.texts());
    // A copy, so the checks below do not depend on what later board() calls do to the client's
    // own.
    const gd::Board b = *client->board("day/today").board;
    EXPECT_EQ(b.total, 150);
    ASSERT_EQ(b.top.size(), 99u) << "at most 100 entries read, the one without a score left out";
    // 15 letters and the three bytes of an ellipsis: 16 characters shown out of 10000.
    EXPECT_EQ(b.top[0].name, std::string(15, 'W') + "\xe2\x80\xa6");
    // The control and direction characters are dropped, while the printable rest of the colour
    // sequence, "[31m", stays as harmless text.
    EXPECT_EQ(b.top[1].name, "Ev[31milNAME");
    EXPECT_EQ(b.top[2].name, "?") << "nothing left to show";
    ASSERT_TRUE(b.me.has_value());
    EXPECT_EQ(b.me->rank, 57);
    EXPECT_EQ(b.around.size(), 2u);
    EXPECT_NE(server.hits().back().authorization.find(FakeGameServer::kToken), std::string::npos)
        << "read as the player, so the reply says where it stands";

    const int reads = server.count("GET", "/v1/boards/");
    client->board("day/today");
    EXPECT_EQ(server.count("GET", "/v1/boards/"), reads) << "a fresh copy is not read again";
    // Refused at once without a request: Offline on the first call, where a valid board not yet
    // read would be Loading.
    EXPECT_EQ(client->board("../players").state, gd::BoardView::State::Offline) << "only board names are asked for";

    // Bytes that are not UTF-8 (a broken or hostile server): the reply is not a board; the last
    // good copy stays to be shown.
    std::string text = board.dump();
    // Done on the dumped text, since the JSON library refuses to dump invalid UTF-8. Only the
    // three letters are replaced and the quote stays, so the encoding is the one thing wrong with
    // the reply.
    text.replace(text.find("P10\""), 3, "\xff\xfe\xfd");
    server.setCustom(Route::Board, 200, text);
    // Ages the copy just enough for the next board() call to read again; within that time the
    // changed reply would not be fetched.
    steady += gd::OnlineClient::kBoardFreshSeconds;
    ASSERT_TRUE(settle([&] { return client->board("day/today").state == gd::BoardView::State::Offline; }));
    EXPECT_EQ(client->board("day/today").board->top.size(), 99u);
}

TEST_F(OnlineClientTest, TheNameIsCheckedThenSentAndTheServersAnswerKept) {
    start();
    ASSERT_TRUE(settle([&] { return client->registered(); }));
    EXPECT_FALSE(client->nameAsked());
    // setName() returns the reason for a refusal and an empty string when the name is accepted.
    // These two fail the local check, so neither becomes a request, as the count of 1 below
    // confirms.
    EXPECT_EQ(client->setName("x"), "name: at least 2 characters");
    EXPECT_EQ(client->setName("  Ada  Lovelace"), "name: no two spaces in a row");
    // Outer spaces are trimmed before the check; only double spaces inside the name count against
    // it.
    EXPECT_EQ(client->setName("  Zoë_1  "), "");
    EXPECT_EQ(client->name(), "Zoë_1") << "shown at once";
    ASSERT_TRUE(settle([&] { return server.count("POST", "/v1/players/me") == 1 && engine::Http::inFlight() == 0; }));
    // The reply may have arrived after the last update() in settle(), so one more lets the client
    // act on it before the preference is read.
    client->update();
    EXPECT_EQ(engine::Preferences::getString("OnlinePlayerName"), "Zoë_1");
    client->markNameAsked();
    EXPECT_TRUE(client->nameAsked());

    engine::LogCapture log;
    server.setCustom(Route::Name, 400, R"({"error":"bad_request","reason":"name: taken by the server's own rule"})");
    // Empty because the local rules accept it; the refusal comes later from the server, and the
    // client must then go back to the last name that was confirmed.
    EXPECT_EQ(client->setName("Grace"), "");
    ASSERT_TRUE(settle([&] { return log.containsPart("name: taken by the server's own rule"); }));
    EXPECT_EQ(client->name(), "Zoë_1") << "a refused name is not kept";
}

TEST_F(OnlineClientTest, AServerThatForgotThePlayerIsJoinedAgain) {
    start();
    ASSERT_TRUE(settle([&] { return client->hasTicket(gd::RunKind::Normal); }));
    // A token the server does not know, stored before start() so that the new client takes it for
    // a valid registration.
    engine::Preferences::setString("OnlinePlayerToken", std::string(64, 'e'));
    start();
    ASSERT_TRUE(client->registered());
    // The board and the new screen size make the client send requests with the bad token; tickets
    // kept for the old size would otherwise leave it little to ask for.
    client->board("all");
    client->setScreenSize(640, 480);
    // The second registration has to follow without help from the player, and the wait below shows
    // that the new token works for tickets.
    ASSERT_TRUE(settle([&] { return server.count("POST", "/v1/players") == 2 && client->registered(); }, 60));
    ASSERT_TRUE(settle([&] { return client->hasTicket(gd::RunKind::Normal); }, 60));
}
