// The fake game server on cpp-httplib.
#include "FakeGameServer.h"

#include <algorithm>
#include <cstdio>

#include <httplib.h>

namespace gdtest {

namespace {
std::string error(const char* code, const char* reason) {
    return nlohmann::json{{"error", code}, {"reason", reason}}.dump();
}
} // namespace

FakeGameServer::FakeGameServer() {
    // The board is filled before start(), because requests can be served from then on.
    board_ = {{"board", "day/2027-01-03"}, {"total", 0}, {"top", nlohmann::json::array()}};
    start();
}

FakeGameServer::~FakeGameServer() { stop(); }

void FakeGameServer::start() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before listening again; left true after a stop(), it would end every stalled
        // request at once.
        closing_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    // This runs on the server's own threads. handle() has released mutex_ by the time it returns,
    // so the stall branch can lock it again. The wait gives the mutex up while it sleeps, so other
    // requests are still answered.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Reply r = handle(Hit{req.method, req.path, req.body, req.get_header_value("Authorization")});
        if (r.stall) {
            std::unique_lock lock(mutex_);
            release_.wait(lock, [this] { return closing_; });
            res.status = 503;
            return;
        }
        res.status = r.status;
        res.set_content(r.body, "application/json");
    };
    // Every GET and POST path goes to handle(), which also answers the unknown ones.
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    // The first start takes any free port and keeps its number. Later starts need that same port,
    // since clients hold the old baseUrl(), and try up to 200 times in case it is not free yet.
    if (port_ == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        for (int tries = 0; tries < 200 && !server_->bind_to_port("127.0.0.1", port_); ++tries)
            std::this_thread::yield();
    }
    // The port is bound before the thread starts, so port_ is already known. The loop below holds
    // the caller until the server is running.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
}

// Stalled handlers are released first, because the listening thread waits for its workers and the
// join would hang on them. The server is destroyed after the join, when nothing uses it any more.
// A second call, as from the destructor after a test's own stop(), finds nothing left to do.
void FakeGameServer::stop() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    release_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string FakeGameServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeGameServer::setFault(Route route, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[route] = fault;
}

// This switches the route to Fault::Custom as well, so no setFault call is needed.
void FakeGameServer::setCustom(Route route, int status, std::string body) {
    std::lock_guard lock(mutex_);
    faults_[route] = Fault::Custom;
    custom_[route] = {status, std::move(body)};
}

void FakeGameServer::setIssued(std::string program, std::string content) {
    std::lock_guard lock(mutex_);
    program_ = std::move(program);
    content_ = std::move(content);
}

void FakeGameServer::setRunStatus(nlohmann::json status) {
    std::lock_guard lock(mutex_);
    runStatus_ = std::move(status);
}

void FakeGameServer::setBoard(nlohmann::json board) {
    std::lock_guard lock(mutex_);
    board_ = std::move(board);
}

std::vector<FakeGameServer::Hit> FakeGameServer::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

int FakeGameServer::count(const std::string& method, const std::string& pathPart) const {
    int n = 0;
    // hits() locks and returns a copy, so this method must not hold mutex_ itself. The path part
    // matches anywhere: "/v1/runs" also counts submissions and status requests.
    for (const Hit& h : hits())
        if (h.method == method && h.path.find(pathPart) != std::string::npos) ++n;
    return n;
}

std::map<std::string, std::string> FakeGameServer::submissions() const {
    std::lock_guard lock(mutex_);
    return submissions_;
}

std::vector<std::string> FakeGameServer::issuedRuns() const {
    std::lock_guard lock(mutex_);
    return issued_;
}

FakeGameServer::Route FakeGameServer::routeOf(const Hit& h) const {
    if (h.path == "/v1/players") return Route::Players;
    if (h.path == "/v1/players/me") return Route::Name;
    if (h.path == "/v1/runs") return Route::Runs;
    // Tested before the "/v1/runs/" prefix, which a submission path has too.
    if (h.path.ends_with("/submission")) return Route::Submission;
    if (h.path.starts_with("/v1/runs/")) return Route::RunStatus;
    if (h.path.starts_with("/v1/boards/")) return Route::Board;
    return Route::Any;
}

FakeGameServer::Reply FakeGameServer::handle(const Hit& hit) {
    std::lock_guard lock(mutex_);
    // Recorded before any fault is applied, so failed and stalled requests count as hits.
    hits_.push_back(hit);
    const Route route = routeOf(hit);
    Fault fault = Fault::None;
    if (auto it = faults_.find(route); it != faults_.end()) fault = it->second;
    // A route's own fault goes before the one for Any. Setting a route to None does not exempt it
    // while Any has a fault.
    if (fault == Fault::None)
        if (auto it = faults_.find(Route::Any); it != faults_.end()) fault = it->second;
    switch (fault) {
    case Fault::Unavailable: return {503, error("unavailable", "down for a moment")};
    case Fault::Stall: return {0, "", true};
    case Fault::Custom: {
        auto& c = custom_.count(route) ? custom_[route] : custom_[Route::Any];
        return {c.first, c.second};
    }
    // 10u << 20 is 10,485,760 spaces between brackets: a huge body, yet valid JSON for an empty
    // array.
    case Fault::Huge: return {200, "[" + std::string(10u << 20, ' ') + "]"};
    case Fault::None: break;
    }
    const bool authorised = hit.authorization == std::string("Bearer ") + kToken;
    // An empty body is read as an empty object, so the value() calls below give their defaults.
    // Bad JSON does not throw here.
    nlohmann::json body = nlohmann::json::parse(hit.body.empty() ? "{}" : hit.body, nullptr, false);
    switch (route) {
    case Route::Players:
        return {201, nlohmann::json{{"playerId", kPlayerId}, {"token", kToken}, {"name", "Player 0042"}}.dump()};
    case Route::Name:
        if (!authorised) return {401, error("unauthorized", "unknown token")};
        return {200, nlohmann::json{{"playerId", kPlayerId}, {"name", body.value("name", "")}}.dump()};
    case Route::Runs: {
        if (!authorised) return {401, error("unauthorized", "unknown token")};
        // 16 hex digits and the closing zero; the first run is "0000000000000001". The submission
        // route relies on this width.
        char id[17];
        std::snprintf(id, sizeof id, "%016x", nextRun_++);
        // The id is added before the seed is made from the count, so the first run gets seed
        // "1001".
        issued_.push_back(id);
        const bool daily = body.value("kind", "") == "daily";
        return {201, nlohmann::json{{"runId", id},
                                    {"seed", std::to_string(1000 + issued_.size())},
                                    {"step", 1.0f / 60.0f},
                                    {"program", program_},
                                    {"content", content_},
                                    {"day", "2027-01-03"},
                                    {"challenge", daily ? nlohmann::json("2027-01-03") : nlohmann::json()},
                                    {"issuedAt", 1798934400000 + 3600000},
                                    {"expiresAt", 1798934400000 + 3600000 + 86400000}}
                         .dump()};
    }
    case Route::Submission: {
        if (!authorised) return {401, error("unauthorized", "unknown token")};
        // "/v1/runs/" is 9 characters long, and the id is the 16 after it.
        const std::string id = hit.path.substr(9, 16);
        if (std::find(issued_.begin(), issued_.end(), id) == issued_.end())
            return {422, error("refused", "run: unknown run")};
        // The first body is kept and a repeat gets 409. A fault returns before this point, so a
        // submission that met one is not stored and can be sent again.
        if (submissions_.count(id)) return {409, error("conflict", "run: already submitted")};
        submissions_[id] = hit.body;
        return {202, nlohmann::json{{"runId", id}, {"status", "queued"}}.dump()};
    }
    case Route::RunStatus: {
        const std::string id = hit.path.substr(9);
        if (!submissions_.count(id)) return {404, error("not_found", "no such run")};
        // A copy, so the run's id does not end up in the shared status. A run that was issued but
        // not submitted gets 404 above.
        nlohmann::json s = runStatus_;
        s["runId"] = id;
        return {200, s.dump()};
    }
    case Route::Board: return {200, board_.dump()};
    case Route::Any: break;
    }
    return {404, error("not_found", "no such path")};
}

} // namespace gdtest
