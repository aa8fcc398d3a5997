// OnlineClient: the game's side of its server (docs/server-api.md). It registers the install as a
// player once, keeps a run ticket of each kind in hand (fetched ahead, so starting a game never
// waits for the network), submits the replays of ranked games in the background from a durable
// queue (PendingRuns) with back-off, follows each submission until it is ranked or refused, reads
// the boards, and changes the display name.
//
// Everything happens on the main thread in update(), called once a frame: a request is started
// there and its reply handled there in a later frame, so no call ever waits for the network.
// Every reply is bounded in size and checked before it is used; a server that stalls, refuses or
// answers nonsense only delays what depends on it. The player's token goes only into the
// Authorization header of its requests, never into the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "framework/online/PendingRuns.h"

namespace gd {

enum class RunKind { Normal, Daily };
const char* runKindName(RunKind kind); // "normal", "daily"

// A run the server issued: a ranked game is played on it, with its seed, and submitted once.
struct RunTicket {
    RunKind kind = RunKind::Normal;
    std::string runId;
    std::uint64_t seed = 0;
    float step = 0;
    std::string program, content;
    std::string day;                              // the UTC day it was issued on
    std::string challenge;                        // the day of the daily challenge it plays; empty for a normal run
    std::int64_t issuedAtMs = 0, expiresAtMs = 0; // the server's clock
    int width = 0, height = 0;
    std::int64_t receivedAtMs = 0; // the local wall clock when it arrived
};

// Where a game's score stands, as the game-over screen says it.
struct GameStatus {
    enum class State {
        None,      // no game has ended this launch, or no server is set
        Sent,      // on its way to the server
        Checking,  // the server has it and is verifying it
        Ranked,    // verified and on the boards; `rank` is its rank on today's board
        Offline,   // the server could not be reached; kept and sent later
        Unsaved,   // the server could not be reached and the run could not be kept either
        NotRanked, // refused by the server, or played without a run from it
    };
    State state = State::None;
    int rank = 0;
    bool operator==(const GameStatus&) const = default;
};

struct BoardEntry {
    int rank = 0;
    std::string name; // made safe for display (DisplayName::forDisplay)
    std::int64_t score = 0;
    std::string playerId;
};

struct Board {
    std::string board; // as the server names it ("day/2027-01-03")
    std::int64_t total = 0;
    std::vector<BoardEntry> top;
    std::optional<BoardEntry> me;   // the player's own entry, when it has one
    std::vector<BoardEntry> around; // entries around the player's own
};

struct BoardView {
    enum class State { Loading, Ready, Offline };
    State state = State::Loading;
    std::optional<Board> board; // the last copy read, kept while a new one loads or fails
};

class OnlineClient {
public:
    struct Config {
        std::string baseUrl;              // the server, e.g. "http://127.0.0.1:8787" (no trailing '/')
        std::filesystem::path dataFolder; // where the pending runs and held tickets are kept ("": nowhere)
        std::string deviceId;             // sent once, at registration
        std::string program;              // this program's version
        std::string content;              // this program's content digest
        // The local clocks: seconds of a steady clock (back-off, polling) and the wall clock in
        // ms since 1970 (ticket validity, dates). The system's clocks when empty.
        std::function<double()> steadySeconds;
        std::function<std::int64_t()> wallMs;
    };

    // Reply size limits: boards and small replies, and the largest submission sent.
    static constexpr std::size_t kMaxReplyBytes = 256u << 10;
    static constexpr std::size_t kMaxSubmissionBytes = 8u << 20;
    // Back-off after a failed request: from kFirstRetrySeconds doubling up to kMaxRetrySeconds.
    static constexpr double kFirstRetrySeconds = 2, kMaxRetrySeconds = 300;
    // A board read again only after this many seconds.
    static constexpr double kBoardFreshSeconds = 15;

    explicit OnlineClient(Config config);
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // The process's client, or nullptr when the game plays offline (no server set).
    static OnlineClient* instance();
    static void install(std::unique_ptr<OnlineClient> client);

    // Handles the replies that arrived and starts the requests that are due. Main thread, once a
    // frame; it never blocks.
    void update();

    // --- The player
    bool registered() const { return !playerId_.empty() && !token_.empty(); }
    const std::string& playerId() const { return playerId_; }
    // The display name: the one being sent, else the server's, else "".
    std::string name() const;
    // Checks the name (DisplayName::check) and sends it in the background; "" or why not.
    std::string setName(const std::string& name);
    // Whether the player has been asked for a name yet (asked once, when a score first goes online).
    bool nameAsked() const;
    void markNameAsked();

    // --- Runs
    // The screen size the next game will start at: a ticket held for another size is exchanged
    // for one of this size once the size has held for a second.
    void setScreenSize(int width, int height);
    // Whether a ticket of `kind` for the current screen size is in hand.
    bool hasTicket(RunKind kind) const;
    // Hands over the ticket of `kind` for the current size, and forgets it (a ticket plays one
    // game). Nothing when none is in hand; another is fetched.
    std::optional<RunTicket> takeTicket(RunKind kind);
    // Why ranked play is off for good this launch ("" while it is on): the server runs other
    // content or another version of the game.
    const std::string& rankedPlayOff() const { return rankedOff_; }
    // Whether the last request that ended reached the server.
    bool reachable() const { return reachable_; }

    // A ranked game ended: its run goes to the queue on disk, then to the server in the
    // background. Its status is lastGame().
    void submit(const RunTicket& ticket, std::int64_t score, std::string replay, std::int64_t endedAtMs);
    // A game ended that no run was issued for; `reason` goes to the log.
    void noteUnranked(const std::string& reason);
    // Where the last game's score stands.
    GameStatus lastGame() const;
    GameStatus statusOf(const std::string& runId) const;
    // Runs still waiting to reach the server (on disk or, failing that, in memory).
    std::size_t pendingCount() const { return queue_.size(); }
    // At exit: lets the requests whose answers are kept (the registration, the runs asked for, the
    // submissions and the next ones due) end, blocking for at most `timeout`, so a game that ended
    // just before the player quit reaches a server that answers now rather than at the next start.
    // Stops at the first failure (the rest stay on disk).
    void flush(std::chrono::milliseconds timeout);

    // --- Boards: "all", "day/today", "challenge/today", ...
    // Asks for the board (read again once older than kBoardFreshSeconds) and says what is known.
    BoardView board(const std::string& name);

private:
    struct Backoff {
        double nextAt = 0, delay = 0;
        bool due(double now) const { return now >= nextAt; }
        void failed(double now);
        void succeeded() { nextAt = delay = 0; }
    };
    struct TicketSlot {
        std::optional<RunTicket> held;
        std::optional<engine::HttpRequest> request;
        int requestWidth = 0, requestHeight = 0;
        Backoff backoff;
    };
    struct Tracked {
        GameStatus status;
        RunKind kind = RunKind::Normal;
        std::optional<engine::HttpRequest> poll;
        double pollAt = 0, pollDelay = 1;
        int polls = 0;
    };
    struct BoardSlot {
        std::optional<Board> board;
        std::optional<engine::HttpRequest> request;
        double readAt = -1e9;
        bool failed = false;
    };
    struct Queued {
        PendingRun run;
        bool onDisk = true;
    };

    double now() const;
    std::int64_t wallNow() const;
    engine::HttpOptions options(std::size_t maxBody = kMaxReplyBytes) const;
    std::string url(const std::string& path) const;
    // Records whether a finished request reached the server; true when it did.
    bool noteReach(const engine::HttpResult& r);

    void stepRegistration();
    void stepName();
    void stepTickets();
    void stepSubmission();
    void stepPolls();
    void stepBoards();

    bool ticketUsable(const RunTicket& t) const;
    void saveTickets() const;
    void loadTickets();
    std::optional<RunTicket> parseTicket(const std::string& body, RunKind kind) const;
    void handleSubmitReply(const engine::HttpResult& r);
    void track(const std::string& runId, RunKind kind, GameStatus::State state);
    void finishTracked(const std::string& runId, const engine::HttpResult& r);
    void forgetCredentials(const std::string& why);

    Config config_;
    PendingRuns pending_;
    std::string playerId_, token_, serverName_;
    bool reachable_ = false;
    std::string rankedOff_;

    std::optional<engine::HttpRequest> registerRequest_;
    Backoff registerBackoff_;
    std::string nameSending_; // the name whose request is in flight, or waiting to go
    std::optional<engine::HttpRequest> nameRequest_;
    Backoff nameBackoff_;

    int width_ = 0, height_ = 0;
    double sizeSince_ = 0;
    std::map<RunKind, TicketSlot> tickets_;

    std::vector<Queued> queue_; // oldest first
    std::optional<engine::HttpRequest> submitRequest_;
    std::string submitting_; // the run id of submitRequest_
    Backoff submitBackoff_;
    std::map<std::string, Tracked> tracked_;
    std::string lastRunId_;
    GameStatus lastGame_;

    std::map<std::string, BoardSlot> boards_;
};

} // namespace gd
