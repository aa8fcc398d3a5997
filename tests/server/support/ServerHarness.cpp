// The server's test harness: processes, HTTP, PostgreSQL and recordings.
#include "ServerHarness.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gdtest {

namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened gives an empty string, not an error. The Server
// constructor relies on this while it polls for output the child may not have created yet.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The port in `a` stays 0, so bind lets the kernel pick one and getsockname reads it back. The
// socket is closed before returning, so nothing reserves the port; PostgresCluster::start
// therefore tries again with a new one when its start fails.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Runs a command to its end; the exit code and its output.
std::pair<int, std::string> run(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env = {}) {
    // mkstemp creates the file under a unique name; the descriptor isn't needed, since the child
    // opens the file again by name.
    char pattern[] = "/tmp/gd_server_out_XXXXXX";
    int fd = mkstemp(pattern);
    close(fd);
    int code = 0;
    {
        Process p(program, args, pattern, env);
        code = p.wait();
    }
    std::string out = readAll(pattern);
    unlink(pattern);
    return {code, out};
}

} // namespace

// ---------------------------------------------------------------- Process

Process::Process(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
                 const std::map<std::string, std::string>& env) {
    // The parent only keeps the pid. The child never returns from this constructor: it either
    // becomes `program` or leaves through _exit.
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The file is appended to, not truncated, so a caller that wants only this process's
        // output must remove an old file first, as Server does.
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and wait() then reports 127.
        _exit(127);
    }
}

Process::~Process() {
    if (!done_ && pid_ > 0) stop(SIGKILL);
}

// A child can be reaped only once, and its pid may be reused afterwards, so a finished process
// gets no signal and its saved status is returned. The wait has no time limit: a child that
// ignores `sig` blocks the caller.
int Process::stop(int sig) {
    if (done_) return status_;
    kill(pid_, sig);
    waitpid(pid_, &status_, 0);
    done_ = true;
    return status_;
}

int Process::wait() {
    if (!done_) {
        waitpid(pid_, &status_, 0);
        done_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// With WNOHANG, waitpid gives 0 while the child lives and its pid once it has ended. That call
// also reaps it, so status_ and done_ are kept for a later wait() or stop().
bool Process::running() {
    if (done_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return !done_;
}

// ---------------------------------------------------------------- Server

Server::Server(const fs::path& data, const std::string& db, std::vector<std::string> args) : data_(data) {
    fs::create_directories(data);
    std::vector<std::string> all{"serve", "--port", "0", "--data", data.string(), "--db", db, "--rate", "0"};
    all.insert(all.end(), args.begin(), args.end());
    const fs::path out = data / "server.out";
    std::error_code ec;
    // On a data folder used before, the old output would still hold a "listening on" line, and the
    // loop below would take the earlier server's address.
    fs::remove(out, ec);
    process_ = std::make_unique<Process>(GD_SERVER, all, out.string());
    // The first line names the address once it accepts connections.
    for (int i = 0; i < 3000 && url_.empty(); ++i) {
        std::string text = readAll(out);
        std::size_t at = text.find("listening on http://");
        if (at != std::string::npos) {
            std::size_t end = text.find(' ', at + 13);
            url_ = text.substr(at + 13, end - at - 13);
            break;
        }
        if (!process_->running()) throw std::runtime_error("gobbledorf-server did not start:\n" + text);
        // With no descriptors, poll is just a 10 ms sleep; 3000 rounds give the server about 30
        // seconds to start.
        poll(nullptr, 0, 10);
    }
    // When the constructor throws, ~Server doesn't run, but the process_ member is still
    // destroyed, and ~Process kills the child.
    if (url_.empty()) throw std::runtime_error("gobbledorf-server did not say where it listens");
}

Server::~Server() {
    if (process_) process_->stop(SIGTERM);
}

std::string Server::operatorToken() const {
    // Trailing newlines must go, because the token is meant to be sent inside a header line.
    std::string t = readAll(data_ / "operator-token");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

std::string Server::log() const { return readAll(data_ / "server.out"); }

Reply Server::request(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& token, const std::map<std::string, std::string>& headers) const {
    httplib::Client client(url_);
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    for (auto& [k, v] : headers) h.emplace(k, v);
    // Starts out as a failed result, so a method not named below sends nothing and is treated like
    // a failed connection.
    httplib::Result r(nullptr, httplib::Error::Unknown);
    const char* type = "application/json";
    if (method == "GET")
        r = client.Get(path, h);
    else if (method == "POST")
        r = client.Post(path, h, body, type);
    else if (method == "PUT")
        r = client.Put(path, h, body, type);
    else if (method == "PATCH")
        r = client.Patch(path, h, body, type);
    else if (method == "DELETE")
        r = client.Delete(path, h);
    else if (method == "OPTIONS")
        r = client.Options(path, h);
    Reply out;
    // No answer at all is a Reply with status 0, not an exception, so callers must check the
    // status.
    if (!r) return out;
    out.status = r->status;
    out.text = r->body;
    out.body = nlohmann::json::parse(r->body, nullptr, false);
    // Repeated headers collapse to the last one, and lookups in this map are case-sensitive, so
    // names must be spelled as the server sent them.
    for (auto& [k, v] : r->headers) out.headers[k] = v;
    return out;
}

std::unique_ptr<Process> startWorker(const fs::path& data, const std::string& db, const std::vector<std::string>& args,
                                     const std::string& outputFile) {
    // Unlike Server, this returns without waiting for the worker to be ready.
    std::vector<std::string> all{"worker", "--data", data.string(), "--db", db};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<Process>(GD_SERVER, all, outputFile);
}

std::pair<int, std::string> runServerCommand(const std::vector<std::string>& args) { return run(GD_SERVER, args); }

// ---------------------------------------------------------------- PostgreSQL

std::unique_ptr<PostgresCluster> PostgresCluster::start(std::string& why) {
    std::string bin;
    for (const char* v : {"17", "16", "15", "14", "13"})
        if (fs::exists(std::string("/usr/lib/postgresql/") + v + "/bin/initdb")) {
            bin = std::string("/usr/lib/postgresql/") + v + "/bin/";
            break;
        }
    if (bin.empty()) {
        why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/setup.sh installs it)";
        return nullptr;
    }
    // The constructor is private, so make_unique can't reach it.
    std::unique_ptr<PostgresCluster> c(new PostgresCluster);
    c->bin_ = bin;
    char pattern[] = "/tmp/gd_pg_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    c->folder_ = pattern;
    // PostgreSQL will not run as root: then it runs as "nobody", which owns the folder.
    std::vector<std::string> as;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) throw std::runtime_error("no user 'nobody' to run PostgreSQL as");
        // mkdtemp makes the folder accessible to its owner alone, so it has to change hands before
        // initdb can write there.
        if (chown(pattern, nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("chown failed");
        as = {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
              "--clear-groups"};
    }
    // As root, setpriv switches the user and group and then executes `program`, which is why the
    // program becomes one of its arguments. HOME moves to the cluster's folder, which that user
    // can write to.
    auto runAs = [&](const std::string& program, std::vector<std::string> args) {
        if (as.empty()) return run(program, args);
        std::vector<std::string> full = as;
        full.push_back(program);
        full.insert(full.end(), args.begin(), args.end());
        return run("/usr/bin/setpriv", full, {{"HOME", c->folder_.string()}});
    };
    const std::string data = (c->folder_ / "data").string();
    // Trust authentication lets the addresses from newDatabase() work without a password.
    auto [initCode, initOut] =
        runAs(bin + "initdb", {"-D", data, "-U", "gd", "--auth=trust", "-E", "UTF8", "--no-sync"});
    if (initCode != 0) throw std::runtime_error("initdb failed:\n" + initOut);
    // Another process may take the port between freePort() and PostgreSQL's own bind, so each
    // attempt picks a new one. The -w option makes pg_ctl wait until the server is ready, so a
    // returned cluster can be used at once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        c->port_ = freePort();
        auto [code, out] =
            runAs(bin + "pg_ctl", {"-D", data, "-w", "-l", (c->folder_ / "log").string(), "-o",
                                   "-p " + std::to_string(c->port_) + " -k " + c->folder_.string() +
                                       " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200",
                                   "start"});
        if (code == 0) return c;
    }
    throw std::runtime_error("pg_ctl could not start PostgreSQL:\n" + readAll(c->folder_ / "log"));
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the orderly shutdown, which doesn't matter for data about to be
    // deleted. Waiting with -w keeps the folder in place until the server has stopped.
    std::vector<std::string> args{bin_ + "pg_ctl", "-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"};
    // pg_ctl refuses to run as root, so stopping needs the same change of user as starting.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        args.insert(args.begin(), {"--reuid=" + std::to_string(nobody->pw_uid),
                                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        run("/usr/bin/setpriv", args);
    } else {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        run(args[0], rest);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string PostgresCluster::newDatabase() {
    // The counter gives each database of this cluster its own name: gd1, then gd2.
    const std::string name = "gd" + std::to_string(++databases_);
    auto [code, out] = run(bin_ + "createdb", {"-h", "127.0.0.1", "-p", std::to_string(port_), "-U", "gd", name});
    if (code != 0) throw std::runtime_error("createdb failed:\n" + out);
    return "postgresql://gd@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

// ---------------------------------------------------------------- players and recordings

TestPlayer registerPlayer(const Server& server, const std::string& deviceId, const std::string& name) {
    nlohmann::json body = {{"deviceId", deviceId}};
    if (!name.empty()) body["name"] = name;
    Reply r = server.post("/v1/players", body);
    if (r.status != 201) throw std::runtime_error("registration failed: " + r.text);
    // The name comes from the reply, so it is filled in even when the caller gave none. A missing
    // or non-string field throws on conversion.
    return {r.body["playerId"], r.body["token"], r.body["name"]};
}

namespace {
Reply issue(const Server& server, const TestPlayer& player, const std::string& kind) {
    Reply issued = server.post("/v1/runs", {{"kind", kind}, {"width", 1280}, {"height", 720}}, player.token);
    if (issued.status != 201) throw std::runtime_error("no run issued: " + issued.text);
    return issued;
}
} // namespace

Recording recordRun(const Server& server, const TestPlayer& player, const std::string& kind,
                    std::optional<long long> frames) {
    Reply issued = issue(server, player, kind);
    char folder[] = "/tmp/gd_rec_XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    const fs::path dir = folder, ticket = dir / "ticket.json", replay = dir / "run.replay";
    nlohmann::json t = issued.body;
    t["playerId"] = player.id;
    // The temporary stream closes at the end of this statement, so the ticket is fully written
    // before the program starts.
    std::ofstream(ticket) << t.dump();
    std::vector<std::string> args{"--headless", "--autoplay-skill", "novice",        "--dt",         "0.016666668",
                                  "--summary",  "--record",         replay.string(), "--run-ticket", ticket.string()};
    if (frames) {
        args.push_back("--frames");
        args.push_back(std::to_string(*frames));
    } else {
        args.push_back("--games");
        args.push_back("1");
    }
    auto [code, out] = run(GD_PROGRAM, args, {{"XDG_DATA_HOME", dir.string()}});
    if (code != 0) throw std::runtime_error("the recording failed:\n" + out);
    Recording rec;
    rec.runId = issued.body["runId"];
    rec.run = issued.body;
    rec.replay = readAll(replay);
    // Parsing starts at the last '{' of the output, so the summary must be a flat object with only
    // whitespace after it; a nested object would cut it short.
    nlohmann::json summary = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
    rec.score = summary.value("score", 0LL);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rec;
}

namespace {
// Where the events begin: after the header lines.
std::size_t eventsStart(const std::string& replay) {
    static const std::set<std::string> header{
        "gobbledorf-replay", "program", "content", "seed",      "step", "size", "scene", "clock",
        "autoplay",          "player",  "run",     "challenge", "pref"};
    // Steps over whole lines while the word before the first space is a header key. For "seed
    // 7\nstep 1\nk 3\n" it passes two lines of 7 characters and returns 14. An unterminated last
    // line also stops it.
    std::size_t at = 0;
    while (at < replay.size()) {
        std::size_t end = replay.find('\n', at);
        if (end == std::string::npos || !header.count(replay.substr(at, replay.find(' ', at) - at))) break;
        at = end + 1;
    }
    return at;
}
} // namespace

std::string withLine(const std::string& replay, const std::string& key, const std::string& line) {
    // Searches backwards from the events, so the last header line with `key` is replaced. In "a
    // 1\nseed 7\n" the match is at 3 and the line starts at 4. The key must be present: a miss
    // wraps to 0 and replaces the first line. The old newline is kept, so `line` must not bring
    // its own.
    std::size_t at = replay.rfind("\n" + key + " ", eventsStart(replay)) + 1;
    return replay.substr(0, at) + line + replay.substr(replay.find('\n', at));
}

Recording rebound(const Server& server, const TestPlayer& player, const std::string& kind, const std::string& replay) {
    Reply issued = issue(server, player, kind);
    Recording rec;
    rec.runId = issued.body["runId"];
    rec.run = issued.body;
    // The binding lines, rewritten in their places after "autoplay".
    std::size_t start = replay.find("\nautoplay ") + 1, end = eventsStart(replay);
    std::string bound = "player " + player.id + "\nrun " + rec.runId + "\n";
    if (issued.body["challenge"].is_string())
        bound += "challenge " + issued.body["challenge"].get<std::string>() + "\n";
    // The header up to and including the "autoplay" line is kept as it is; the replay must have
    // that line.
    std::string header = replay.substr(0, replay.find('\n', start) + 1);
    std::string rest = replay.substr(end);
    std::string prefs;
    // Between "autoplay" and the events only the "pref" lines survive, which drops the other run's
    // player, run and challenge lines.
    std::istringstream lines(replay.substr(header.size(), end - header.size()));
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("pref ", 0) == 0) prefs += l + "\n";
    // The seed line sits in the kept header, so it is replaced last, in the assembled text. The
    // score stays 0, because no game is played here.
    rec.replay = withLine(header + bound + prefs + rest, "seed", "seed " + issued.body["seed"].get<std::string>());
    return rec;
}

std::string endingAt(const std::string& replay, long long frames) {
    std::size_t first = eventsStart(replay);
    std::string out = replay.substr(0, first);
    // An event's frame number starts at its third character: with `frames` 100, "k 100" stays and
    // "k 101" goes. The "end " test must come first, because "end 500" cut at 2 is "d 500", on
    // which stoll throws.
    std::istringstream lines(replay.substr(first));
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("end ", 0) != 0 && std::stoll(l.substr(2)) <= frames) out += l + "\n";
    return out + "end " + std::to_string(frames) + "\n";
}

} // namespace gdtest
