// The game's client of its server.
#include "framework/online/OnlineClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "framework/online/DisplayName.h"
#include "framework/remote/RemoteText.h"

namespace gd {

namespace {

// These keys and the file name are where an earlier start left its player and tickets. Renaming
// the id or token key makes the game register again.
constexpr const char* kPlayerIdKey = "OnlinePlayerId";
constexpr const char* kTokenKey = "OnlinePlayerToken";
constexpr const char* kNameKey = "OnlinePlayerName";
constexpr const char* kNameAskedKey = "OnlineNameAsked";
constexpr const char* kTicketsFile = "tickets.json";
constexpr const char* kLog = "online: ";

// The game's standard step, which every ranked run is played at.
constexpr float kStandardStep = 1.0f / 60.0f;
// A ticket is handed out only while this much of its time is left, so the game it starts can be
// played and submitted before the server stops taking it.
constexpr std::int64_t kTicketMarginMs = 60 * 60 * 1000;
// A daily ticket is handed out only until this long before its challenge's day ends.
constexpr std::int64_t kDailyMarginMs = 5 * 60 * 1000;
// The size a screen has to keep before the tickets are exchanged for its size.
constexpr double kSizeSettleSeconds = 1.0;
// Status reads of one submission: the first after a second, doubling up to this, this many in all.
constexpr double kMaxPollDelay = 15;
// With waits of 1, 2, 4, 8 and then 15 seconds, the 80th read comes after about 1155 seconds of
// waiting, some 19 minutes, plus the time the answers take.
constexpr int kMaxPolls = 80;

// A static inside the function is made at the first call, so other static objects can use it
// whatever the order they are initialised in.
std::unique_ptr<OnlineClient>& installed() {
    static std::unique_ptr<OnlineClient> client;
    return client;
}

// Lowercase digits only, and the exact length. The same test guards ids and tokens from the server
// and from the preferences, so what registration stores is accepted at the next start.
bool isHex(const std::string& s, std::size_t length) {
    return s.size() == length &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The member `key` of `j` when it is a string, else "".
std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The member `key` of `j` when it is an integer that fits, else nothing.
std::optional<std::int64_t> integer(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(it->get<std::uint64_t>());
    return std::nullopt;
}

// Reads a whole 64-bit number from text; signs, spaces and empty text give nothing. The largest
// value, 18446744073709551615, has 20 digits, hence the length limit.
std::optional<std::uint64_t> decimalU64(const std::string& s) {
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With v = 1844674407370955161 a last digit of
        // 5 still fits, while 6 makes the bound one smaller than v and is refused.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Milliseconds since 1970 at the start of the UTC day "YYYY-MM-DD", or nothing.
std::optional<std::int64_t> dayStartMs(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    // With every position known to be a digit, the std::stoi calls below cannot throw.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return std::nullopt;
    const int y = std::stoi(day.substr(0, 4)), m = std::stoi(day.substr(5, 2)), d = std::stoi(day.substr(8, 2));
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const auto days = std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) /
                                            std::chrono::day(static_cast<unsigned>(d)));
    // For example, "1970-01-02" gives 86400000. parseTicket also calls this function just to test
    // whether a text is a day.
    return std::chrono::duration_cast<std::chrono::milliseconds>(days.time_since_epoch()).count();
}

// The one-line reason of an error reply, made safe for the log; the status when there is none.
std::string reasonOf(const engine::HttpResult& r) {
    std::optional<nlohmann::json> j = engine::Json::parse(r.body);
    std::string reason = j && j->is_object() ? text(*j, "reason") : std::string();
    // Covers a body that is not JSON, one that is no object and one without a reason: the
    // transport's own error text is used instead.
    if (reason.empty()) return r.error;
    return RemoteText::forLog(reason.substr(0, 200));
}

// An entry without a usable rank and score is dropped whole, while a missing name only becomes
// "?". The upper bound on rank makes the cast to int exact.
std::optional<BoardEntry> parseEntry(const nlohmann::json& e) {
    if (!e.is_object()) return std::nullopt;
    std::optional<std::int64_t> rank = integer(e, "rank"), score = integer(e, "score");
    if (!rank || !score || *rank < 1 || *rank > std::numeric_limits<int>::max()) return std::nullopt;
    BoardEntry out;
    out.rank = static_cast<int>(*rank);
    out.score = *score;
    out.name = DisplayName::forDisplay(text(e, "name"));
    if (out.name.empty()) out.name = "?";
    std::string id = text(e, "playerId");
    // A malformed id is left out but the entry stays, so the row can still be shown.
    if (isHex(id, 16)) out.playerId = id;
    return out;
}

// A board reply, bounded: at most 100 entries on top and 10 around the player.
std::optional<Board> parseBoard(const std::string& body) {
    std::optional<nlohmann::json> j = engine::Json::parse(body, nullptr, 8);
    if (!j || !j->is_object()) return std::nullopt;
    Board b;
    b.board = DisplayName::forDisplay(text(*j, "board"), 40);
    // A missing or negative total counts as 0.
    b.total = std::max<std::int64_t>(0, integer(*j, "total").value_or(0));
    auto top = j->find("top");
    // The top list is what makes a reply a board: without it the whole reply is refused. An empty
    // list is accepted.
    if (top == j->end() || !top->is_array()) return std::nullopt;
    std::size_t read = 0;
    for (const auto& e : *top) {
        // Counts the entries looked at, not those kept, so a long list of bad entries ends the
        // loop as well.
        if (++read > 100) break;
        if (auto entry = parseEntry(e)) b.top.push_back(*entry);
    }
    if (auto me = j->find("me"); me != j->end() && me->is_object()) {
        // The neighbours are read only when the player's own entry was good, so around is never
        // filled without me.
        if (auto own = parseEntry(*me)) b.me = own;
        if (auto around = me->find("around"); b.me && around != me->end() && around->is_array())
            for (std::size_t i = 0; i < around->size() && i < 10; ++i)
                if (auto entry = parseEntry((*around)[i])) b.around.push_back(*entry);
    }
    return b;
}

// board() puts the name into the request path unescaped, so only characters that mean nothing
// special there are let through. "daily/2024-05-01" passes; a name with '?', '&', '.' or a capital
// does not.
bool validBoardName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'; });
}

} // namespace

// These words go to the server and into the saved tickets and runs. Reading them back compares
// with "daily" and takes anything else as normal, so a change here would turn stored daily runs
// into normal ones.
const char* runKindName(RunKind kind) { return kind == RunKind::Daily ? "daily" : "normal"; }

// Doubles the wait with each failure in a row, from the first retry delay up to the maximum. A
// delay of 0 means that no failure is outstanding, which submit() relies on.
void OnlineClient::Backoff::failed(double now) {
    delay = delay <= 0 ? kFirstRetrySeconds : std::min(delay * 2, kMaxRetrySeconds);
    nextAt = now + delay;
}

OnlineClient* OnlineClient::instance() { return installed().get(); }
// Replaces the client and destroys the one before it, so pointers from an earlier instance() call
// must not be kept across this. Installing null leaves the game without a client.
void OnlineClient::install(std::unique_ptr<OnlineClient> client) { installed() = std::move(client); }

// Restores what the last run left behind. The player comes before the tickets, because loadTickets
// keeps only those issued to playerId_.
OnlineClient::OnlineClient(Config config) : config_(std::move(config)), pending_(config_.dataFolder) {
    // Creates both slots up front: hasTicket and takeTicket use at(), which throws on a missing
    // kind, and stepTickets visits just the slots that exist.
    tickets_[RunKind::Normal];
    tickets_[RunKind::Daily];
    const std::string id = engine::Preferences::getString(kPlayerIdKey, "");
    const std::string token = engine::Preferences::getString(kTokenKey, "");
    // Id and token are taken only as a pair. If either is malformed neither is used, and
    // stepRegistration asks for a new player.
    if (isHex(id, 16) && isHex(token, 64)) {
        playerId_ = id;
        token_ = token;
        serverName_ = DisplayName::forDisplay(engine::Preferences::getString(kNameKey, ""));
    } else if (!id.empty() || !token.empty()) {
        engine::Log::warning(std::string(kLog) + "the stored player is not one the server issues; registering anew");
    }
    // Ended runs from earlier starts go back into the queue in the order they were loaded.
    // tracked_ is filled first, because run is moved from in the last statement.
    for (PendingRun& run : pending_.load()) {
        tracked_[run.runId].status.state = GameStatus::State::Offline;
        tracked_[run.runId].kind = run.kind == "daily" ? RunKind::Daily : RunKind::Normal;
        queue_.push_back({std::move(run), true});
    }
    if (!queue_.empty())
        engine::Log::debug(std::string(kLog) + std::to_string(queue_.size()) + " ended run(s) waiting to be sent");
    loadTickets();
}

OnlineClient::~OnlineClient() = default;

// Retry delays, polls and freshness use this steady clock, which a change of the system time does
// not disturb. The configuration can supply its own.
double OnlineClient::now() const {
    if (config_.steadySeconds) return config_.steadySeconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tickets are saved across restarts, where a steady clock means nothing, so their age is measured
// with the wall clock.
std::int64_t OnlineClient::wallNow() const {
    if (config_.wallMs) return config_.wallMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Requests made before there is a player carry no Authorization header, the registration among
// them.
engine::HttpOptions OnlineClient::options(std::size_t maxBody) const {
    engine::HttpOptions o = engine::HttpOptions::fromSettings();
    o.maxBodyBytes = maxBody;
    if (!token_.empty()) o.headers.push_back("Authorization: Bearer " + token_);
    return o;
}

std::string OnlineClient::url(const std::string& path) const { return config_.baseUrl + "/v1/" + path; }

bool OnlineClient::noteReach(const engine::HttpResult& r) {
    // A status from the server, even a refusal, is the server speaking; 5xx and 429 are it (or
    // what stands in front of it) saying it cannot serve now.
    reachable_ = r.status >= 200 && r.status < 500 && r.status != 429;
    return reachable_;
}

// No step waits: each collects a finished answer or starts a request. Registration goes first, so
// a player accepted in this call can already ask for tickets and send runs in the same one.
void OnlineClient::update() {
    stepRegistration();
    stepName();
    stepTickets();
    stepSubmission();
    stepPolls();
    stepBoards();
}

// ------------------------------------------------------------------ the player

void OnlineClient::forgetCredentials(const std::string& why) {
    // Called when a request made with the token is answered by 401. With the id cleared in memory
    // and in the preferences, stepRegistration asks for a new player once its back-off allows.
    engine::Log::warning(std::string(kLog) + why + "; registering anew");
    playerId_.clear();
    token_.clear();
    engine::Preferences::setString(kPlayerIdKey, "");
    engine::Preferences::setString(kTokenKey, "");
    for (auto& [kind, slot] : tickets_) slot.held.reset(); // issued to the old player
    saveTickets();
}

void OnlineClient::stepRegistration() {
    // While a request exists nothing else happens here, so there is at most one registration in
    // flight. Its answer is handled in one call, and a new attempt starts in a later one.
    if (registerRequest_) {
        if (!registerRequest_->isDone()) return;
        engine::HttpResult r = registerRequest_->result();
        registerRequest_.reset();
        noteReach(r);
        std::optional<nlohmann::json> j = r.ok() ? engine::Json::parse(r.body) : std::nullopt;
        const std::string id = j && j->is_object() ? text(*j, "playerId") : "";
        const std::string token = j && j->is_object() ? text(*j, "token") : "";
        // A good status is not enough: id and token must have the form the constructor insists on,
        // or they would be thrown away at the next start.
        if (r.ok() && isHex(id, 16) && isHex(token, 64)) {
            playerId_ = id;
            token_ = token;
            serverName_ = DisplayName::forDisplay(text(*j, "name"));
            engine::Preferences::setString(kPlayerIdKey, playerId_);
            engine::Preferences::setString(kTokenKey, token_);
            engine::Preferences::setString(kNameKey, serverName_);
            registerBackoff_.succeeded();
            // A time far in the past makes each board count as stale, so its next board() call
            // reads it again. A read in flight is let finish first.
            for (auto& [name, slot] : boards_) slot.readAt = -1e9; // read again, as this player
            engine::Log::debug(std::string(kLog) + "registered as player " + playerId_ + " (\"" + serverName_ + "\")");
        } else {
            // The reply is never logged: a good one holds the token.
            engine::Log::debug(std::string(kLog) + "registration failed (" +
                               (r.ok() ? std::string("not a player in the reply") : reasonOf(r)) + ")");
            registerBackoff_.failed(now());
        }
        return;
    }
    if (registered() || !registerBackoff_.due(now())) return;
    // Without a usable device identifier a request is pointless. rankedOff_ stops the tickets too,
    // and the infinite time keeps this branch from running at every update.
    if (!isHex(config_.deviceId, 32)) {
        if (rankedOff_.empty()) {
            rankedOff_ = "no device identifier to register with";
            engine::Log::warning(std::string(kLog) + "ranked play is off: " + rankedOff_);
        }
        registerBackoff_.nextAt = std::numeric_limits<double>::infinity();
        return;
    }
    nlohmann::json body = {{"deviceId", config_.deviceId}};
    registerRequest_ = engine::Http::post(url("players"), body.dump(), "application/json", options());
}

// A name still on its way is shown ahead of the server's, so the player sees the change at once.
std::string OnlineClient::name() const { return !nameSending_.empty() ? nameSending_ : serverName_; }

// Returns "" when the name is taken up, else the reason to show. Nothing is sent here: stepName
// does that, and resetting the back-off keeps an earlier name's failures from delaying this one.
std::string OnlineClient::setName(const std::string& raw) {
    std::string why = DisplayName::check(raw);
    if (!why.empty()) return why;
    nameSending_ = DisplayName::trimmed(raw);
    nameBackoff_.succeeded();
    return "";
}

bool OnlineClient::nameAsked() const { return engine::Preferences::getInt(kNameAskedKey, 0) == 1; }
void OnlineClient::markNameAsked() { engine::Preferences::setInt(kNameAskedKey, 1); }

void OnlineClient::stepName() {
    if (nameRequest_) {
        if (!nameRequest_->isDone()) return;
        engine::HttpResult r = nameRequest_->result();
        nameRequest_.reset();
        noteReach(r);
        std::optional<nlohmann::json> j = r.ok() ? engine::Json::parse(r.body) : std::nullopt;
        if (r.ok() && j && j->is_object()) {
            std::string confirmed = DisplayName::forDisplay(text(*j, "name"));
            // The server's form of the name wins. If its reply holds none that can be shown, the
            // name that was sent counts as confirmed.
            serverName_ = confirmed.empty() ? nameSending_ : confirmed;
            engine::Preferences::setString(kNameKey, serverName_);
            // A name set while the request was in flight differs from the confirmed one, so it
            // stays and is sent next.
            if (nameSending_ == serverName_) nameSending_.clear();
            nameBackoff_.succeeded();
            for (auto& [name, slot] : boards_) slot.readAt = -1e9; // the boards show the new name
        } else if (r.status >= 400 && r.status < 500 && r.status != 429 && r.status != 401) {
            // Other 4xx answers are final for this name, so it is dropped and name() falls back to
            // the server's.
            engine::Log::warning(std::string(kLog) + "the name was refused: " + reasonOf(r));
            nameSending_.clear();
        } else {
            // The name is kept through a 401, a 429 or an unreachable server. After a 401 it waits
            // until there is a new player to give it to.
            if (r.status == 401) forgetCredentials("the server does not know this player");
            nameBackoff_.failed(now());
        }
        return;
    }
    // A name equal to the server's needs no request and is simply cleared. One that waits for
    // registration or the back-off stays.
    if (nameSending_.empty() || !registered() || nameSending_ == serverName_ || !nameBackoff_.due(now())) {
        if (nameSending_ == serverName_) nameSending_.clear();
        return;
    }
    nlohmann::json body = {{"name", nameSending_}};
    nameRequest_ = engine::Http::post(url("players/me"), body.dump(), "application/json", options());
}

// ------------------------------------------------------------------ tickets

void OnlineClient::setScreenSize(int width, int height) {
    // Repeating the same size must not restart the settling time, or a caller that reports it
    // every frame would hold back new tickets for good.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    sizeSince_ = now();
}

bool OnlineClient::ticketUsable(const RunTicket& t) const {
    // A ticket is bound to the screen size it was asked for.
    if (t.width != width_ || t.height != height_) return false;
    // The server's clock now, as far as this one can tell: its issue time plus what has passed here.
    const std::int64_t serverNow = t.issuedAtMs + (wallNow() - t.receivedAtMs);
    // For a ticket that expires at 20:00 the last start is 19:00. A daily one is also bound by
    // 23:55 UTC of its challenge's day, whichever comes first.
    std::int64_t startBy = t.expiresAtMs - kTicketMarginMs;
    if (t.kind == RunKind::Daily) {
        std::optional<std::int64_t> dayStart = dayStartMs(t.challenge);
        if (!dayStart) return false;
        startBy = std::min(startBy, *dayStart + 24 * 3600 * 1000 - kDailyMarginMs);
    }
    // A local clock set back to before the ticket arrived makes the elapsed time negative and the
    // estimate worthless, so the ticket is not used.
    return serverNow < startBy && wallNow() >= t.receivedAtMs;
}

bool OnlineClient::hasTicket(RunKind kind) const {
    const TicketSlot& slot = tickets_.at(kind);
    return rankedOff_.empty() && slot.held && ticketUsable(*slot.held);
}

// Each ticket is given out once. Moving from an optional leaves it engaged, so the slot is reset
// explicitly, and the file is rewritten before the return so a restart does not offer the same run
// again.
std::optional<RunTicket> OnlineClient::takeTicket(RunKind kind) {
    if (!hasTicket(kind)) return std::nullopt;
    TicketSlot& slot = tickets_.at(kind);
    std::optional<RunTicket> t = std::move(slot.held);
    slot.held.reset();
    saveTickets();
    return t;
}

// Shared by server replies and saved tickets. Size and arrival time are not in the reply; the
// callers fill them in.
std::optional<RunTicket> OnlineClient::parseTicket(const std::string& body, RunKind kind) const {
    std::optional<nlohmann::json> j = engine::Json::parse(body, nullptr, 4);
    if (!j || !j->is_object()) return std::nullopt;
    RunTicket t;
    t.kind = kind;
    t.runId = text(*j, "runId");
    std::optional<std::uint64_t> seed = decimalU64(text(*j, "seed"));
    auto step = j->find("step");
    t.program = text(*j, "program");
    t.content = text(*j, "content");
    t.day = text(*j, "day");
    t.challenge = text(*j, "challenge");
    std::optional<std::int64_t> issued = integer(*j, "issuedAt"), expires = integer(*j, "expiresAt");
    // All of these are needed to play and submit the run, so one bad value refuses the whole
    // ticket. An expiry at or before the issue time is refused as well.
    if (!PendingRuns::validRunId(t.runId) || !seed || step == j->end() || !step->is_number() || !issued || !expires ||
        !dayStartMs(t.day) || *expires <= *issued)
        return std::nullopt;
    // A challenge must be present for a daily run and absent for a normal one. For a daily run it
    // must also be a day, since ticketUsable computes the deadline from it.
    if ((kind == RunKind::Daily) != !t.challenge.empty() || (kind == RunKind::Daily && !dayStartMs(t.challenge)))
        return std::nullopt;
    t.seed = *seed;
    t.step = step->get<float>();
    t.issuedAtMs = *issued;
    t.expiresAtMs = *expires;
    return t;
}

void OnlineClient::stepTickets() {
    // Each kind has its own request and back-off, so trouble with one does not hold up the other.
    for (auto& [kind, slot] : tickets_) {
        if (slot.request) {
            if (!slot.request->isDone()) continue;
            engine::HttpResult r = slot.request->result();
            slot.request.reset();
            noteReach(r);
            std::optional<RunTicket> t = r.ok() ? parseTicket(r.body, kind) : std::nullopt;
            if (t) {
                // The size is the one that was asked for, not the current one. If the window
                // changed meanwhile, ticketUsable refuses the ticket and another is requested.
                t->width = slot.requestWidth;
                t->height = slot.requestHeight;
                t->receivedAtMs = wallNow();
                // A run played with another program, content or step would not match the server's,
                // so ranked play is turned off for both kinds. The step is compared exactly as a
                // float: 0.0167 would not do for 1/60.
                if (t->program != config_.program || t->content != config_.content || t->step != kStandardStep) {
                    rankedOff_ = t->program != config_.program
                                     ? "the server runs version " + DisplayName::forDisplay(t->program, 20) +
                                           " of the game, this is " + config_.program
                                     : "the server runs other content or settings";
                    engine::Log::warning(std::string(kLog) + "ranked play is off: " + rankedOff_);
                    continue;
                }
                slot.held = std::move(t);
                slot.backoff.succeeded();
                saveTickets();
            } else {
                if (r.status == 401) forgetCredentials("the server does not know this player");
                engine::Log::debug(std::string(kLog) + "no " + runKindName(kind) + " run from the server (" +
                                   (r.ok() ? std::string("not a run in the reply") : reasonOf(r)) + ")");
                slot.backoff.failed(now());
            }
            continue;
        }
        // No request without a player, a known screen size and an elapsed back-off, nor once
        // ranked play is off.
        if (!registered() || !rankedOff_.empty() || width_ <= 0 || !slot.backoff.due(now())) continue;
        if (slot.held && ticketUsable(*slot.held)) continue;
        // A new size asks for a ticket only once it has held a moment (a window being dragged).
        if (slot.held && (slot.held->width != width_ || slot.held->height != height_) &&
            now() - sizeSince_ < kSizeSettleSeconds)
            continue;
        // The unusable ticket is given up only here. A window dragged away and back within the
        // settling time therefore still has its ticket.
        slot.held.reset();
        slot.requestWidth = width_;
        slot.requestHeight = height_;
        nlohmann::json body = {{"kind", runKindName(kind)}, {"width", width_}, {"height", height_}};
        slot.request = engine::Http::post(url("runs"), body.dump(), "application/json", options());
    }
}

void OnlineClient::saveTickets() const {
    if (config_.dataFolder.empty()) return; // kept in memory only
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [kind, slot] : tickets_) {
        // A slot without a ticket writes nothing, so saving after takeTicket or forgetCredentials
        // also removes the old entry from the file.
        if (!slot.held) continue;
        const RunTicket& t = *slot.held;
        // The seed is written as decimal text because parseTicket reads it that way. The player's
        // id goes with each ticket so that loadTickets can leave out those of another player.
        list.push_back({{"kind", runKindName(t.kind)},
                        {"runId", t.runId},
                        {"seed", std::to_string(t.seed)},
                        {"step", t.step},
                        {"program", t.program},
                        {"content", t.content},
                        {"day", t.day},
                        {"challenge", t.challenge},
                        {"issuedAtMs", t.issuedAtMs},
                        {"expiresAtMs", t.expiresAtMs},
                        {"width", t.width},
                        {"height", t.height},
                        {"receivedAtMs", t.receivedAtMs},
                        {"player", playerId_}});
    }
    // The error code is not looked at: a folder that could not be made shows up as the error of
    // the write below.
    std::error_code ec;
    std::filesystem::create_directories(config_.dataFolder, ec);
    if (std::string err = engine::Files::writeReplacing(config_.dataFolder / kTicketsFile, list.dump()); !err.empty())
        engine::Log::warning(std::string(kLog) + "the runs in hand could not be kept (" + err + ")");
}

void OnlineClient::loadTickets() {
    if (config_.dataFolder.empty()) return;
    engine::Files::ReadResult read = engine::Files::readRegular(config_.dataFolder / kTicketsFile, 1u << 16);
    if (!read.bytes) return;
    std::optional<nlohmann::json> list = engine::Json::parse(*read.bytes, nullptr, 4);
    if (!list || !list->is_array()) return;
    for (const auto& e : *list) {
        // A missing player reads as "", which would equal the empty id of an unregistered game,
        // hence the extra test.
        if (!e.is_object() || text(e, "player") != playerId_ || playerId_.empty()) continue;
        const RunKind kind = text(e, "kind") == "daily" ? RunKind::Daily : RunKind::Normal;
        // Rebuilds the server's form of the ticket, with issuedAtMs as issuedAt and expiresAtMs as
        // expiresAt, so a saved ticket passes the same checks as a fresh one.
        nlohmann::json reply = {{"runId", text(e, "runId")},
                                {"seed", text(e, "seed")},
                                {"step", e.value("step", 0.0)},
                                {"program", text(e, "program")},
                                {"content", text(e, "content")},
                                {"day", text(e, "day")},
                                {"issuedAt", e.value("issuedAtMs", std::int64_t{0})},
                                {"expiresAt", e.value("expiresAtMs", std::int64_t{0})}};
        if (kind == RunKind::Daily) reply["challenge"] = text(e, "challenge");
        std::optional<RunTicket> t = parseTicket(reply.dump(), kind);
        std::optional<std::int64_t> w = integer(e, "width"), h = integer(e, "height"), at = integer(e, "receivedAtMs");
        // The bounds on width and height also make the casts to int exact.
        if (!t || !w || !h || !at || *w < 16 || *h < 16 || *w > 16384 || *h > 16384) continue;
        t->width = static_cast<int>(*w);
        t->height = static_cast<int>(*h);
        t->receivedAtMs = *at;
        // If the file holds two tickets of one kind, the later one wins. Age is not judged here;
        // ticketUsable does that when a ticket is wanted.
        tickets_[kind].held = std::move(t);
    }
}

// ------------------------------------------------------------------ submissions

void OnlineClient::track(const std::string& runId, RunKind kind, GameStatus::State state) {
    // Adds the run or updates it. Only the Checking state starts the poll clock, with the first
    // status read due one second from now.
    Tracked& t = tracked_[runId];
    t.kind = kind;
    t.status.state = state;
    if (state == GameStatus::State::Checking) {
        t.pollAt = now() + 1;
        t.pollDelay = 1;
    }
}

// Writes the run to disk before queueing it, so a run that ends just before the program does is
// sent at a later start. If the write fails, the run still goes out from memory.
void OnlineClient::submit(const RunTicket& ticket, std::int64_t score, std::string replay, std::int64_t endedAtMs) {
    PendingRun run{ticket.runId, runKindName(ticket.kind), ticket.day, score, std::move(replay), endedAtMs};
    std::string err = pending_.add(run);
    if (!err.empty())
        engine::Log::warning(std::string(kLog) + "run " + ticket.runId + " could not be kept on disk (" + err +
                             "); it is sent from memory");
    if (err.empty())
        engine::Log::debug(std::string(kLog) + "run " + ticket.runId + " ended with score " + std::to_string(score) +
                           "; kept until the server has it");
    queue_.push_back({std::move(run), err.empty()});
    // Behind runs that could not be sent, it waits as they do.
    const bool waiting = queue_.size() > 1 && submitBackoff_.delay > 0;
    // A run that goes out right away is shown as Sent. With another run ahead of it and a back-off
    // running it is Offline when it is on disk, or Unsaved when it would be lost with the program.
    track(ticket.runId, ticket.kind,
          !waiting      ? GameStatus::State::Sent
          : err.empty() ? GameStatus::State::Offline
                        : GameStatus::State::Unsaved);
    // From here lastGame() follows this run in tracked_, so later changes of its state show
    // without further calls.
    lastRunId_ = ticket.runId;
    lastGame_ = {};
    // A run that waited out a back-off goes at once: the player is looking.
    submitBackoff_.nextAt = 0;
}

// There is no run id to follow, so the id is cleared and lastGame() answers from lastGame_ itself.
void OnlineClient::noteUnranked(const std::string& reason) {
    engine::Log::debug(std::string(kLog) + "not ranked: " + reason);
    lastRunId_.clear();
    lastGame_.state = GameStatus::State::NotRanked;
}

// An id that is not tracked gives a default status and adds no entry.
GameStatus OnlineClient::statusOf(const std::string& runId) const {
    auto it = tracked_.find(runId);
    return it == tracked_.end() ? GameStatus{} : it->second.status;
}

GameStatus OnlineClient::lastGame() const { return lastRunId_.empty() ? lastGame_ : statusOf(lastRunId_); }

void OnlineClient::handleSubmitReply(const engine::HttpResult& r) {
    // Copied, since submitting_ is cleared at once. The run is found by id because others may have
    // joined the queue while the request was in flight.
    const std::string id = submitting_;
    submitting_.clear();
    auto at = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.run.runId == id; });
    if (at == queue_.end()) return;
    const RunKind kind = tracked_[id].kind;
    const bool reached = noteReach(r);
    // Erasing invalidates at, so the branches that call done() use only the copies id and kind
    // afterwards.
    auto done = [&] {
        pending_.remove(id);
        queue_.erase(at);
        submitBackoff_.succeeded();
    };
    if (r.ok() || r.status == 409) {
        // 409: the server has this run already (an earlier send whose answer was lost).
        engine::Log::debug(std::string(kLog) + "run " + id + (r.ok() ? " queued by the server" : " was sent before"));
        done();
        track(id, kind, GameStatus::State::Checking);
    } else if (reached && r.status == 401) {
        // The run stays queued and on disk, and is tried again once there is a new player and the
        // back-off has passed.
        forgetCredentials("the server does not know this player");
        submitBackoff_.failed(now());
        tracked_[id].status.state = at->onDisk ? GameStatus::State::Offline : GameStatus::State::Unsaved;
    } else if (reached) {
        // Any other answer from a server that was reached is final. The run is removed, or it
        // would block those behind it at every start.
        engine::Log::warning(std::string(kLog) + "run " + id + " not ranked: " + reasonOf(r));
        done();
        track(id, kind, GameStatus::State::NotRanked);
    } else {
        engine::Log::debug(std::string(kLog) + "run " + id + " not sent (" + reasonOf(r) + "); kept for later");
        // No answer, a 5xx or a 429: the run keeps its place at the front, so the order of sending
        // does not change.
        submitBackoff_.failed(now());
        // The server cannot be reached: every run waiting behind this one waits for it too.
        for (const Queued& q : queue_)
            tracked_[q.run.runId].status.state = q.onDisk ? GameStatus::State::Offline : GameStatus::State::Unsaved;
    }
}

void OnlineClient::stepSubmission() {
    if (submitRequest_) {
        if (!submitRequest_->isDone()) return;
        engine::HttpResult r = submitRequest_->result();
        submitRequest_.reset();
        handleSubmitReply(r);
        return;
    }
    // One run at a time, the oldest first, and only as a registered player.
    if (queue_.empty() || !registered() || !submitBackoff_.due(now())) return;
    const PendingRun& run = queue_.front().run;
    nlohmann::json body = {{"score", run.score}, {"replay", run.replay}};
    std::string text = engine::Json::dump(body);
    // The limit applies to the finished JSON text, including what escaping adds to the replay.
    if (text.size() > kMaxSubmissionBytes) {
        engine::Log::warning(std::string(kLog) + "run " + run.runId + " not ranked: its replay is too large to send");
        // Such a run would fail at each attempt, so it is dropped from disk and queue. run refers
        // into the queue, so the erase has to come last.
        tracked_[run.runId].status.state = GameStatus::State::NotRanked;
        pending_.remove(run.runId);
        queue_.erase(queue_.begin());
        return;
    }
    // handleSubmitReply needs the id to find the run again, as references into the queue may not
    // outlive the next submit().
    submitting_ = run.runId;
    if (tracked_[run.runId].status.state != GameStatus::State::Sent)
        tracked_[run.runId].status.state = GameStatus::State::Sent;
    submitRequest_ =
        engine::Http::post(url("runs/" + run.runId + "/submission"), std::move(text), "application/json", options());
}

void OnlineClient::finishTracked(const std::string& runId, const engine::HttpResult& r) {
    Tracked& t = tracked_[runId];
    noteReach(r);
    std::optional<nlohmann::json> j = r.ok() ? engine::Json::parse(r.body, nullptr, 4) : std::nullopt;
    const std::string status = j && j->is_object() ? text(*j, "status") : "";
    // A non-empty status means that j holds an object, so the branches below can use it without
    // testing again. A ranked run without a usable day rank gets rank 0.
    if (status == "ranked") {
        int rank = 0;
        if (auto ranks = j->find("ranks"); ranks != j->end() && ranks->is_object())
            if (std::optional<std::int64_t> day = integer(*ranks, "day"); day && *day >= 1 && *day <= 1000000000)
                rank = static_cast<int>(*day);
        t.status = {GameStatus::State::Ranked, rank};
        engine::Log::debug(std::string(kLog) + "run " + runId + " ranked #" + std::to_string(rank) + " today");
        for (auto& [name, slot] : boards_) slot.readAt = -1e9; // the boards have changed
        return;
    }
    if (status == "refused") {
        t.status.state = GameStatus::State::NotRanked;
        engine::Log::warning(std::string(kLog) + "run " + runId +
                             " not ranked: " + RemoteText::forLog(text(*j, "reason").substr(0, 200)));
        return;
    }
    if (r.status == 404 || r.status == 403) {
        // Using up the allowance ends the polling in stepPolls, while the state shown remains
        // Checking.
        t.polls = kMaxPolls; // the server no longer shows it: stop asking
        return;
    }
    // Still queued or verifying, or no answer: ask again later.
    t.pollDelay = std::min(t.pollDelay * 2, kMaxPollDelay);
    t.pollAt = now() + t.pollDelay;
}

void OnlineClient::stepPolls() {
    // finishTracked looks the run up in tracked_ again. The key is the one being visited, so
    // nothing is inserted during the loop.
    for (auto& [id, t] : tracked_) {
        if (t.poll) {
            if (!t.poll->isDone()) continue;
            engine::HttpResult r = t.poll->result();
            t.poll.reset();
            finishTracked(id, r);
            continue;
        }
        if (t.status.state != GameStatus::State::Checking || t.polls >= kMaxPolls || now() < t.pollAt || !registered())
            continue;
        // Counted when the request starts, so reads that get no answer use up the allowance too.
        ++t.polls;
        t.poll = engine::Http::get(url("runs/" + id), options());
    }
}

// Blocks until nothing worth waiting for is in flight or the time is up. Each pass lets update()
// take in the last answer and start what follows from it, such as tickets after a registration,
// then waits for one request.
void OnlineClient::flush(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        update();
        // What an answer would be kept from: the registration, the runs asked for, a submission.
        std::optional<engine::HttpRequest>* waiting = submitRequest_     ? &submitRequest_
                                                      : registerRequest_ ? &registerRequest_
                                                                         : nullptr;
        // A ticket request is waited for only when no submission or registration is. Names, polls
        // and boards are not waited for at all.
        for (auto& [kind, slot] : tickets_)
            if (!waiting && slot.request) waiting = &slot.request;
        if (!waiting) return; // nothing in flight: the rest waits for its back-off, or the next start
        (*waiting)->waitFor(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    }
}

// ------------------------------------------------------------------ boards

BoardView OnlineClient::board(const std::string& name) {
    // Never waits: it returns what is known now and starts a read if the last one is too old.
    // Boards are read only when asked for here, so one that nobody shows causes no traffic.
    BoardView view;
    if (!validBoardName(name)) {
        view.state = BoardView::State::Offline;
        return view;
    }
    BoardSlot& slot = boards_[name];
    if (!slot.request && now() - slot.readAt >= kBoardFreshSeconds) {
        std::string path = "boards/" + name + "?limit=10";
        if (registered()) path += "&player=" + playerId_;
        slot.request = engine::Http::get(url(path), options());
        // Set at the start of the read, so a failed one is also not repeated before the freshness
        // time is over.
        slot.readAt = now();
    }
    view.board = slot.board;
    // A board already read stays Ready while it is refreshed. After a failure the state is Offline
    // until a read succeeds, but the last good board still comes along in the view.
    view.state = slot.board && !slot.failed     ? BoardView::State::Ready
                 : slot.request && !slot.failed ? BoardView::State::Loading
                 : slot.failed                  ? BoardView::State::Offline
                                                : BoardView::State::Loading;
    return view;
}

void OnlineClient::stepBoards() {
    for (auto& [name, slot] : boards_) {
        if (!slot.request || !slot.request->isDone()) continue;
        engine::HttpResult r = slot.request->result();
        slot.request.reset();
        noteReach(r);
        std::optional<Board> b = r.ok() ? parseBoard(r.body) : std::nullopt;
        // Only a good reply replaces the stored board. A failure just sets the flag, so the older
        // entries are not lost.
        if (b) {
            slot.board = std::move(b);
            slot.failed = false;
        } else {
            engine::Log::debug(std::string(kLog) + "board " + name + " not read (" +
                               (r.ok() ? std::string("not a board in the reply") : reasonOf(r)) + ")");
            slot.failed = true;
        }
    }
}

} // namespace gd
