// gobbledorf-server: the game's own server (docs/server-api.md).
//
//   gobbledorf-server serve  [options]   the HTTP API (and, with --workers N, N verification workers)
//   gobbledorf-server worker [options]   one verification worker
//   gobbledorf-server docs set PATH FILE the operator puts a document
//   gobbledorf-server docs get PATH      the operator reads one
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "framework/replay/Replay.h"
#include "server/Api.h"
#include "server/Database.h"
#include "server/Store.h"
#include "server/Worker.h"

#ifndef GD_VERSION
// Used when the build defines no version. storeConfig() makes it the version that replays must
// name.
#define GD_VERSION "0"
#endif
#ifndef GD_CONTENT_DIR
#define GD_CONTENT_DIR "content"
#endif
#ifndef GD_GAME_PROGRAM
#define GD_GAME_PROGRAM "gobbledorf"
#endif

namespace fs = std::filesystem;
using namespace gd::server;

namespace {

// Set by the signal handler and read by runWorker(), which passes it on to verifyReplay().
std::atomic<bool> g_stop{false};
// Points at serve()'s local server from just after binding until listening ends. It is null
// otherwise, and for the whole life of a worker process.
httplib::Server* g_server = nullptr;

// One handler for both modes: in a worker the flag ends the loop, in serve stop() makes
// listen_after_bind() return.
extern "C" void onStop(int) {
    g_stop = true;
    if (g_server) g_server->stop();
}

// The defaults named in this text are written by hand; they have to change together with Options
// and WorkerConfig.
const char* kUsage = "usage: gobbledorf-server serve|worker [options]\n"
                     "       gobbledorf-server docs set PATH FILE | docs get PATH [--db DB] [--data DIR]\n"
                     "options:\n"
                     "  --db DB                  an SQLite file, or postgresql://... (default: DATA/scores.db)\n"
                     "  --data DIR               the server's folder (default $XDG_DATA_HOME/gobbledorf-server,\n"
                     "                           else ~/.local/share/gobbledorf-server)\n"
                     "  --listen HOST            address to listen on (default 127.0.0.1)\n"
                     "  --port N                 port (default 8787; 0 picks a free one)\n"
                     "  --operator-token-file F  the operator's token (default DATA/operator-token, made on first\n"
                     "                           start; the environment's GOBBLEDORF_OPERATOR_TOKEN wins)\n"
                     "  --published P[,P...]     documents anyone may read (default ads/status,config/gobbledorf)\n"
                     "  --workers N              verification workers serve starts (default 2)\n"
                     "  --game PATH              the game's program the workers verify with\n"
                     "  --content DIR            the game's content folder (default: the source tree's)\n"
                     "  --game-settings FILE     the settings file the game is played with (for the digest)\n"
                     "  --max-frames N           longest replay accepted, in frames (default 216000)\n"
                     "  --verify-cpu-seconds N   CPU-time limit of one verification (default 120)\n"
                     "  --verify-wall-seconds N  wall-clock limit of one verification (default 180)\n"
                     "  --claim-seconds N        a claim its worker stops renewing goes to another after this\n"
                     "                           long (default 300)\n"
                     "  --rate N                 requests a second per client address (default 50; 0: no limit)\n"
                     "  --threads N              HTTP threads (default 32)\n"
                     "  --quiet                  no line per request\n"
                     "  --once                   (worker) stop when the queue is empty\n";

// The verification limits are parsed straight into `worker`, but the program's path goes to `game`
// and is copied over in worker().
struct Options {
    std::string command, db, data, listen = "127.0.0.1", tokenFile, game = GD_GAME_PROGRAM;
    std::string content = GD_CONTENT_DIR, gameSettings, published = "ads/status,config/gobbledorf";
    int port = 8787, workers = 2, threads = 32;
    double rate = 50;
    WorkerConfig worker;
    bool quiet = false, once = false;
    std::vector<std::string> rest; // docs arguments
};

// The whole text must be a number: for "80x" stoll() uses 2 of 3 characters, so it is refused.
// Text without digits and numbers too big for long long make stoll() throw, which also ends as
// false.
bool parseInt(const std::string& s, long long min, long long max, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

// Returns "" on success, else a line that main() prints with the usage. Reading starts after the
// command; words that do not begin with "--" gather in `rest`, so the arguments of docs may stand
// before, between or after options.
std::string parse(int argc, char** argv, Options& o) {
    if (argc < 2) return "no command";
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves the loop's `i` past it, so the value is not read again
        // as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // The range is checked on a long long before the cast, so a value that does not fit never
        // reaches the target. `auto&` lets one helper fill int, 64-bit and double fields.
        auto number = [&](long long min, long long max, auto& out) {
            std::string v;
            long long n = 0;
            if (!value(v) || !parseInt(v, min, max, n)) return false;
            out = static_cast<std::remove_reference_t<decltype(out)>>(n);
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--db")
            ok = value(o.db);
        else if (a == "--data")
            ok = value(o.data);
        else if (a == "--listen")
            ok = value(o.listen);
        else if (a == "--port")
            ok = number(0, 65535, o.port);
        else if (a == "--operator-token-file")
            ok = value(o.tokenFile);
        else if (a == "--published")
            ok = value(o.published);
        else if (a == "--workers")
            ok = number(0, 64, o.workers);
        else if (a == "--threads")
            ok = number(1, 1024, o.threads);
        else if (a == "--game")
            ok = value(o.game);
        else if (a == "--content")
            ok = value(o.content);
        else if (a == "--game-settings")
            ok = value(o.gameSettings);
        else if (a == "--max-frames")
            ok = number(1, gd::kMaxReplayFrames, o.worker.maxFrames);
        else if (a == "--verify-cpu-seconds")
            ok = number(1, 86400, o.worker.cpuSeconds);
        else if (a == "--verify-wall-seconds")
            ok = number(1, 86400, o.worker.wallSeconds);
        else if (a == "--claim-seconds")
            ok = number(1, 86400, o.worker.claimSeconds);
        else if (a == "--rate")
            ok = number(0, 1000000, o.rate);
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--once")
            o.once = true;
        else if (a.rfind("--", 0) == 0)
            return "unknown option '" + a + "'";
        else
            o.rest.push_back(a);
        // Checked once for all branches; the flags without a value leave `ok` true.
        if (!ok) return a + ": a value is missing or out of range";
    }
    return "";
}

// The first of --data, XDG_DATA_HOME and HOME that is not empty decides; a variable set to nothing
// counts as unset. With none of them the folder is relative to the working directory.
fs::path dataFolder(const Options& o) {
    if (!o.data.empty()) return o.data;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "gobbledorf-server";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/gobbledorf-server";
    return "gobbledorf-server";
}

// The operator's token: the environment's, else the file's (made with a new random token, mode
// 0600, when it does not exist). Never printed.
std::string operatorToken(const Options& o, const fs::path& data, std::string& error) {
    if (const char* t = std::getenv("GOBBLEDORF_OPERATOR_TOKEN"); t && *t) return t;
    const fs::path file = o.tokenFile.empty() ? data / "operator-token" : fs::path(o.tokenFile);
    engine::Files::ReadResult read = engine::Files::readRegular(file, 4096);
    if (read.bytes) {
        std::string token = *read.bytes;
        // The file written below ends in a newline, and editors add one too; left in place it
        // would become part of the token.
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' '))
            token.pop_back();
        if (token.size() < 16) error = file.string() + ": the operator's token is shorter than 16 characters";
        return token;
    }
    // A new token is made just when nothing is there. symlink_status() does not follow links, so a
    // link to a missing target counts as present, and a file that exists but cannot be read is
    // reported instead of replaced.
    if (read.error != engine::Files::ReadError::CannotOpen || fs::exists(fs::symlink_status(file))) {
        error = file.string() + ": " + read.message;
        return "";
    }
    // The mask denies group and others from the moment the file is created, and chmod() then
    // settles the mode at 0600. The mask belongs to the whole process, so it is put back
    // afterwards; serve() calls this before it starts threads or workers.
    const mode_t old = umask(077);
    // 32 random bytes give 64 hex characters, well over the 16 asked of a token read from the
    // file.
    const std::string token = randomHex(32);
    std::string err = engine::Files::writeReplacing(file, token + "\n");
    if (err.empty() && chmod(file.c_str(), 0600) != 0) err = "cannot make it private";
    umask(old);
    if (!err.empty()) error = file.string() + ": cannot write the operator's token: " + err;
    return token;
}

// What the replays must carry: the game's version and the digest of its content and settings.
std::string storeConfig(const Options& o, StoreConfig& c) {
    c.program = GD_VERSION;
    c.contentRoot = o.content;
    c.maxFrames = o.worker.maxFrames;
    c.published.clear();
    // Splits at commas and drops empty pieces. "a/b,,c" finds commas at 3 and 4, giving "a/b" and
    // "c"; at the last piece `comma` is the length, so `start` passes the end and the loop stops.
    // An empty option publishes nothing.
    for (std::size_t start = 0; start <= o.published.size();) {
        std::size_t comma = std::min(o.published.find(',', start), o.published.size());
        if (comma > start) c.published.push_back(o.published.substr(start, comma - start));
        start = comma + 1;
    }
    std::vector<std::string> warnings;
    std::string err = engine::Settings::load(fs::path(o.content) / "settings.json", o.gameSettings, warnings);
    if (!err.empty()) return err;
    for (const std::string& w : warnings) std::fprintf(stderr, "gobbledorf-server: %s\n", w.c_str());
    // The settings must be loaded first, because the digest covers them as well as the content:
    // other settings give a digest that replays made with these do not carry.
    c.contentDigest = gd::contentDigest(o.content, engine::Settings::all());
    return "";
}

// The folder is made here too, since worker and docs come this way without serve()'s own check.
// migrate() runs at every opening, before a Store uses the database.
std::unique_ptr<Database> openDatabase(const Options& o, const fs::path& data) {
    std::string url = o.db;
    if (url.empty()) {
        std::error_code ec;
        fs::create_directories(data, ec);
        url = (data / "scores.db").string();
    }
    // Store keeps a reference to this Database, so callers declare the pointer before the Store
    // and it is destroyed after it.
    auto db = std::make_unique<Database>(url);
    db->migrate();
    return db;
}

void installStopHandlers() {
    // No SA_RESTART is set, so a signal can interrupt poll() and waitpid() with EINTR; the loops
    // in Worker.cpp and supervise() expect that.
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a connection or pipe that the other side has closed then returns an error instead
    // of ending the process.
    signal(SIGPIPE, SIG_IGN);
}

// The worker processes of `serve`: this program again, as "worker" with the same options. One
// that dies is started again.
class Workers {
public:
    // The options that concern just the HTTP side are left out together with their values: "serve
    // --port 9000 --db x" starts "worker --db x". The rest is passed on, so workers open the same
    // database and use the same content, settings and limits.
    Workers(int argc, char** argv, int count) {
        args_.push_back("/proc/self/exe");
        args_.push_back("worker");
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--workers" || a == "--port" || a == "--listen" || a == "--threads" || a == "--rate" ||
                a == "--published") {
                ++i;
                continue;
            }
            args_.push_back(a);
        }
        // This resolved path is what execv() runs; the first entry of `args_` is merely the name
        // the new process is given.
        exe_ = fs::read_symlink("/proc/self/exe").string();
        // All the processes are started before the supervisor thread, so it finds `pids_` filled.
        for (int i = 0; i < count; ++i) pids_.push_back(start());
        supervisor_ = std::thread([this] { supervise(); });
    }
    // `stopping_` has to be set before the signals go out, or the supervisor would replace the
    // workers that end because of them. The join waits until they have been reaped.
    ~Workers() {
        stopping_ = true;
        for (pid_t p : pids_)
            if (p > 0) kill(p, SIGTERM);
        supervisor_.join();
    }

private:
    pid_t start() {
        pid_t pid = fork();
        if (pid == 0) {
            // A worker stops (giving its claim back) when the server goes, however it goes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // argv points into the strings of `args_`, which the child has as its own copy, and
            // must end with a null pointer.
            std::vector<char*> argv;
            for (std::string& a : args_) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // Runs on its own thread and blocks until some child ends. While the server runs, the dead
    // worker's slot gets a new process; during a stop the slot becomes 0, and the thread ends once
    // all are 0.
    void supervise() {
        while (true) {
            int status = 0;
            pid_t done = waitpid(-1, &status, 0);
            if (done < 0) {
                if (errno == EINTR) continue;
                // With EINTR handled above, what is left is chiefly that no child exists. During a
                // stop that means the work is done; otherwise the short sleep keeps the loop from
                // spinning.
                if (stopping_) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            for (pid_t& p : pids_) {
                if (p != done) continue;
                if (stopping_) {
                    p = 0;
                } else {
                    std::fprintf(stderr, "gobbledorf-server: worker %d ended; starting another\n", done);
                    // The pause limits a worker that fails at start, for example over its
                    // settings, to about one restart a second.
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    p = start();
                }
            }
            if (stopping_ && std::all_of(pids_.begin(), pids_.end(), [](pid_t p) { return p == 0; })) return;
        }
    }
    std::vector<std::string> args_;
    std::string exe_;
    std::vector<pid_t> pids_;
    // Atomic because the destructor's thread writes it while the supervisor reads it.
    std::atomic<bool> stopping_{false};
    std::thread supervisor_;
};

// Everything that can fail is settled before the workers start: folder, settings, token, database,
// port. Returns 2 for a bad set-up, 1 when it cannot listen and 0 after a normal stop.
int serve(int argc, char** argv, const Options& o) {
    const fs::path data = dataFolder(o);
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) {
        std::fprintf(stderr, "gobbledorf-server: %s: cannot make the data folder: %s\n", data.c_str(),
                     ec.message().c_str());
        return 2;
    }
    StoreConfig sc;
    if (std::string err = storeConfig(o, sc); !err.empty()) {
        std::fprintf(stderr, "gobbledorf-server: %s\n", err.c_str());
        return 2;
    }
    std::string err;
    ApiConfig ac;
    ac.operatorToken = operatorToken(o, data, err);
    if (!err.empty()) {
        std::fprintf(stderr, "gobbledorf-server: %s\n", err.c_str());
        return 2;
    }
    ac.rate = o.rate;
    // Twice the rate, but at least 100: a rate of 50 gives 100 and a rate of 200 gives 400.
    ac.burst = std::max(100.0, o.rate * 2);
    ac.accessLog = !o.quiet;
    std::unique_ptr<Database> db = openDatabase(o, data);
    Store store(*db, sc);

    httplib::Server server;
    const int threads = o.threads;
    // The library calls this when it begins to listen and takes ownership of the pool; `threads`
    // is captured by value.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // The library closes a kept connection after this many requests, so a high count lets a busy
    // client stay on one connection.
    server.set_keep_alive_max_count(100000);
    // A reply is its headers and its body in two writes: without this, Nagle's algorithm holds
    // the second back for the client's delayed acknowledgement (40 ms a request).
    server.set_tcp_nodelay(true);
    installApi(server, store, ac);
    // The library listens with a backlog of 5, so clients connecting at once would wait a second
    // for their SYN to be sent again: the socket listens again with a longer queue.
    int listenFd = -1;
    // This replaces the library's own callback, so its default options have to be applied here.
    // The callback runs while binding, which is how `listenFd` is known before the second listen()
    // below.
    server.set_socket_options([&listenFd](int fd) {
        httplib::default_socket_options(fd);
        listenFd = fd;
    });
    int port = o.port;
    // With port 0 the system picks one and the call returns it, for the start line to print.
    // Failure on either path ends as a port that is not positive.
    if (port == 0)
        port = server.bind_to_any_port(o.listen);
    else if (!server.bind_to_port(o.listen, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "gobbledorf-server: cannot listen on %s:%d\n", o.listen.c_str(), o.port);
        return 1;
    }
    if (listenFd >= 0) ::listen(listenFd, 1024);
    // Set before the handlers are installed, so the first signal they catch already finds the
    // server to stop.
    g_server = &server;
    installStopHandlers();
    std::unique_ptr<Workers> workers;
    // Workers start after binding, so a port that is taken leaves none behind.
    if (o.workers > 0) workers = std::make_unique<Workers>(argc, argv, o.workers);
    std::printf("gobbledorf-server: listening on http://%s:%d (database %s, %d worker%s)\n", o.listen.c_str(), port,
                db->describe().c_str(), o.workers, o.workers == 1 ? "" : "s");
    // Into a pipe or file stdout is buffered in blocks; without the flush, a program waiting to
    // learn the port would not see the line yet.
    std::fflush(stdout);
    // Blocks until onStop() calls stop().
    server.listen_after_bind();
    // Cleared while the server still exists, so a later signal does not reach a destroyed object.
    g_server = nullptr;
    // Stops the workers and waits for them here, so that "stopped" is printed once they have gone
    // and the database outlives the wait.
    workers.reset();
    std::printf("gobbledorf-server: stopped\n");
    return 0;
}

// Used both for the processes that Workers starts and for a worker run by hand. A signal sets
// `g_stop`, runWorker() releases a claim it is part way through, and the exit code is 0.
int worker(const Options& o) {
    StoreConfig sc;
    if (std::string err = storeConfig(o, sc); !err.empty()) {
        std::fprintf(stderr, "gobbledorf-server: %s\n", err.c_str());
        return 2;
    }
    std::unique_ptr<Database> db = openDatabase(o, dataFolder(o));
    Store store(*db, sc);
    WorkerConfig wc = o.worker;
    wc.game = o.game;
    installStopHandlers();
    runWorker(store, wc, g_stop, o.once);
    return 0;
}

int docs(const Options& o) {
    // `rest` holds the action first: "set" needs exactly 3 words, "get" exactly 2, and anything
    // else prints the usage.
    if (o.rest.empty() || (o.rest[0] == "set" && o.rest.size() != 3) || (o.rest[0] == "get" && o.rest.size() != 2) ||
        (o.rest[0] != "set" && o.rest[0] != "get")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::unique_ptr<Database> db = openDatabase(o, dataFolder(o));
    // The default configuration does here: both calls pass `true` for the operator, and no replay
    // is handled. No token is asked, since the command works on the database directly.
    Store store(*db, StoreConfig{});
    if (o.rest[0] == "get") {
        std::cout << store.getDocument(o.rest[1], true) << "\n";
        return 0;
    }
    std::string err;
    // The file is parsed before the store is called, so text that is not valid JSON changes no
    // document.
    std::optional<nlohmann::json> doc = engine::Json::readFile(o.rest[2], err);
    if (!doc) {
        std::fprintf(stderr, "gobbledorf-server: %s\n", err.c_str());
        return 2;
    }
    store.putDocument(o.rest[1], *doc, true);
    return 0;
}

} // namespace

// Exit codes: 0 for success, 2 for wrong usage, a bad set-up or a refusal by the store, 1 for
// other failures. Options are parsed before the command is looked at, so a wrong option is
// reported first even when the command is unknown too.
int main(int argc, char** argv) {
    Options o;
    if (std::string err = parse(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "gobbledorf-server: %s\n%s", err.c_str(), kUsage);
        return 2;
    }
    try {
        if (o.command == "serve") return serve(argc, argv, o);
        if (o.command == "worker") return worker(o);
        if (o.command == "docs") return docs(o);
        // Help is matched as the command, so it works as the first argument; further on, "--help"
        // is an unknown option.
        if (o.command == "--help" || o.command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "gobbledorf-server: unknown command '%s'\n%s", o.command.c_str(), kUsage);
        return 2;
    } catch (const ApiError& e) {
        // ApiError derives from std::runtime_error, so its handler must stand before the general
        // one, or a refusal would exit with 1 instead of 2.
        std::fprintf(stderr, "gobbledorf-server: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gobbledorf-server: %s\n", e.what());
        return 1;
    }
}
