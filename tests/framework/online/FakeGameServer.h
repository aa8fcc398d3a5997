// FakeGameServer: the game server's API (docs/server-api.md) on a loopback port, as far as the
// game's client uses it, with faults: players, runs, submissions (each run taken once), run status,
// boards. What it was asked is recorded. It can be stopped and started again on the same port
// (a server that went down and came back).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace gdtest {

class FakeGameServer {
public:
    // Which requests a fault applies to.
    enum class Route { Any, Players, Name, Runs, Submission, RunStatus, Board };
    enum class Fault {
        None,
        Unavailable, // 503 with an error body
        Stall,       // no answer until the server stops
        Custom,      // the status and body set with setCustom
        Huge,        // 200 with a 10 MB body
    };
    struct Hit {
        std::string method, path, body, authorization;
    };

    FakeGameServer();
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    // "http://127.0.0.1:PORT" (no trailing slash: the setting serverBaseUrl).
    std::string baseUrl() const;
    // Stops listening (connections are refused) / listens again on the same port.
    void stop();
    void start();

    void setFault(Route route, Fault fault);
    void setCustom(Route route, int status, std::string body);
    // What the runs it issues say of the program and content.
    void setIssued(std::string program, std::string content);
    // The status GET /v1/runs/ID answers from now on for runs that were submitted.
    void setRunStatus(nlohmann::json status);
    void setBoard(nlohmann::json board);

    std::vector<Hit> hits() const;
    int count(const std::string& method, const std::string& pathPart) const;
    // Runs submitted and taken (202), with the body each was taken with.
    std::map<std::string, std::string> submissions() const;
    std::vector<std::string> issuedRuns() const;
    static constexpr const char* kToken = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90";
    static constexpr const char* kPlayerId = "00112233445566ff";

private:
    struct Reply {
        int status = 200;
        std::string body;
        bool stall = false;
    };
    Reply handle(const Hit& hit);
    Route routeOf(const Hit& hit) const;
    void listen();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable release_;
    bool closing_ = false;
    std::map<Route, Fault> faults_;
    std::map<Route, std::pair<int, std::string>> custom_;
    std::string program_ = "0.1.0", content_ = std::string(64, '0');
    nlohmann::json runStatus_ = {{"status", "queued"}};
    nlohmann::json board_;
    std::vector<Hit> hits_;
    std::vector<std::string> issued_;
    std::map<std::string, std::string> submissions_;
    int nextRun_ = 1;
};

} // namespace gdtest
