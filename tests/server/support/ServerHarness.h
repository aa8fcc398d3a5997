// What the server's tests drive: the real gobbledorf-server started on a free loopback port, its
// worker processes, a throw-away PostgreSQL cluster, and the game's program recording ranked
// runs the server issued.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gdtest {

// A child process with its output in a file.
class Process {
public:
    // Starts `program` with `args`; stdout and stderr go to `outputFile`; `env` is added to the
    // environment.
    Process(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
            const std::map<std::string, std::string>& env = {});
    ~Process(); // SIGKILL if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // Sends `sig` and waits; the exit status as waitpid gives it.
    int stop(int sig);
    // Waits for the end; the exit code, or -1 when a signal ended it.
    int wait();
    bool running();

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

struct Reply {
    int status = 0;
    nlohmann::json body; // the parsed body (discarded when it is not JSON)
    std::string text;
    std::map<std::string, std::string> headers;
};

// gobbledorf-server serve on 127.0.0.1 with a free port.
class Server {
public:
    // `db` is an SQLite path or a postgresql:// address; `args` are more options.
    Server(const std::filesystem::path& data, const std::string& db, std::vector<std::string> args = {});
    ~Server();

    const std::string& url() const { return url_; }
    std::string operatorToken() const;
    // Every line it wrote to stderr so far (one per request).
    std::string log() const;
    Process& process() { return *process_; }

    Reply request(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::string& token = "", const std::map<std::string, std::string>& headers = {}) const;
    Reply get(const std::string& path, const std::string& token = "") const { return request("GET", path, "", token); }
    Reply post(const std::string& path, const nlohmann::json& body, const std::string& token = "") const {
        return request("POST", path, body.dump(), token);
    }

private:
    std::filesystem::path data_;
    std::unique_ptr<Process> process_;
    std::string url_;
};

// A worker process on the same database as a server.
std::unique_ptr<Process> startWorker(const std::filesystem::path& data, const std::string& db,
                                     const std::vector<std::string>& args, const std::string& outputFile);
// `gobbledorf-server ARGS` run to its end: the exit code and everything it printed.
std::pair<int, std::string> runServerCommand(const std::vector<std::string>& args);

// A PostgreSQL cluster in a temporary folder (initdb, pg_ctl) on a free port, run as an
// unprivileged user when the tests run as root; stopped and removed at the end.
class PostgresCluster {
public:
    // Nothing when PostgreSQL's programs are not installed (`why` says what is missing).
    static std::unique_ptr<PostgresCluster> start(std::string& why);
    ~PostgresCluster();
    // postgresql://... of a new, empty database.
    std::string newDatabase();

private:
    PostgresCluster() = default;
    std::filesystem::path folder_;
    std::string bin_;
    int port_ = 0;
    int databases_ = 0;
};

// A player registered on a server.
struct TestPlayer {
    std::string id, token, name;
};
TestPlayer registerPlayer(const Server& server, const std::string& deviceId, const std::string& name = "");

// A recorded game of a run the server issued.
struct Recording {
    std::string runId;
    std::string replay; // the file's text
    long long score = 0;
    nlohmann::json run; // the server's reply to POST /v1/runs
};
// Issues a run for `player` and records it with the built-in player: to its game over, or for
// `frames` frames when given.
Recording recordRun(const Server& server, const TestPlayer& player, const std::string& kind,
                    std::optional<long long> frames = std::nullopt);

// Issues a run for `player` and makes `replay` its replay as far as the header says: the run's
// seed, player, run and challenge lines (what the checks before the queue look at; the input is
// another run's).
Recording rebound(const Server& server, const TestPlayer& player, const std::string& kind, const std::string& replay);

// The text with its first line starting `key ` replaced by `line`.
std::string withLine(const std::string& replay, const std::string& key, const std::string& line);
// The replay ending at `frames`: its later events dropped, its end line changed.
std::string endingAt(const std::string& replay, long long frames);

} // namespace gdtest
