// The load client of scripts/server-load.sh: many concurrent clients on loopback against a
// running gobbledorf-server. It asserts nothing; it prints one JSON line per command.
//
//   bench_server_load prepare --url URL --players N --games G --out DIR [--jobs J]
//       registers N players, has the server issue G runs among them and records each with the
//       game's built-in player (J games at once); writes DIR/submissions.json
//   bench_server_load submit --url URL --in DIR [--clients C]
//       posts every prepared submission, C clients at once
//   bench_server_load reads --url URL --in DIR --seconds S [--clients C]
//       C clients read boards (all, the day's, with and without their own place) for S seconds
//   bench_server_load wait --url URL --in DIR [--seconds S]
//       polls until every submission is ranked or refused (at most S seconds)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

// Drives a server over HTTP in separate stages, linked by a submissions file: prepare writes it,
// and submit, reads and wait load it, so prepare has to come first. In prepare and submit, worker
// threads draw indices from a shared atomic counter, so each item is handled once; in reads they
// run until a deadline and merge their timings at the end. Threads open their own connection
// rather than share one. An unexpected reply ends the whole process, except in reads, which counts
// it and goes on.
struct Args {
    std::map<std::string, std::string> values;
    std::string get(const std::string& k, const std::string& d = "") const {
        auto it = values.find(k);
        return it == values.end() ? d : it->second;
    }
    // The default applies only when the option is absent; a value that does not start with a
    // number makes std::stoi throw.
    int number(const std::string& k, int d) const { return values.count(k) ? std::stoi(values.at(k)) : d; }
};

// Exits the whole process even when called from a worker thread, so callers need no error path
// after it.
[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_server_load: %s\n", why.c_str());
    std::exit(1);
}

// Keep-alive lets successive requests reuse one connection, so the timings are not dominated by
// connecting. Without TCP_NODELAY small writes could be held back and add delay to the latencies.
// The timeouts are in seconds.
httplib::Client client(const std::string& url) {
    httplib::Client c(url);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_connection_timeout(10);
    c.set_read_timeout(60);
    return c;
}

httplib::Headers auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// Returns the parsed reply only if the status is exactly the expected one. A transport failure
// leaves the result empty, so it is tested before the status is read. An empty token sends no
// Authorization header, as registration needs.
nlohmann::json post(httplib::Client& c, const std::string& path, const nlohmann::json& body, const std::string& token,
                    int expect) {
    auto r = c.Post(path, token.empty() ? httplib::Headers{} : auth(token), body.dump(), "application/json");
    if (!r || r->status != expect)
        die(path + ": " + (r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error())));
    return nlohmann::json::parse(r->body);
}

// A file that cannot be opened reads as an empty string, which the JSON callers then reject by
// throwing. Binary mode keeps the replay's bytes unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game to record one run; the replay's text and the game's score.
std::pair<std::string, long long> record(const std::string& game, const std::string& dir,
                                         const nlohmann::json& ticket) {
    // The file names are fixed, so two recordings running at once need different directories or
    // they would overwrite each other's files.
    const std::string t = dir + "/ticket.json", replay = dir + "/run.replay", out = dir + "/out.txt";
    // The temporary stream closes at the end of this statement, so the ticket is complete on disk
    // before the game starts.
    std::ofstream(t) << ticket.dump();
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        // Set in the child only: the game's user data goes into this job's directory, apart from
        // that of the other jobs.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        execl(game.c_str(), game.c_str(), "--headless", "--autoplay-skill", "novice", "--dt", "0.016666668", "--games",
              "1", "--summary", "--record", replay.c_str(), "--run-ticket", t.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the parent sees 127 as a failed run.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("the game could not record a run");
    std::string summary = readFile(out);
    // Parses from the last opening brace, so output printed before the summary is ignored. This
    // relies on the summary being a flat object: with a nested one, the last brace would be the
    // inner one.
    return {readFile(replay), nlohmann::json::parse(summary.substr(summary.rfind('{')))["score"].get<long long>()};
}

int prepare(const Args& a) {
    const std::string url = a.get("--url"), dir = a.get("--out"), game = a.get("--game");
    const int players = a.number("--players", 100), games = a.number("--games", 100), jobs = a.number("--jobs", 4);
    auto c = client(url);
    nlohmann::json who = nlohmann::json::array();
    for (int i = 0; i < players; ++i) {
        char device[33];
        // Pads to 32 hex digits, the 33rd byte being the terminator: i = 9 gives 30 zeros and
        // "0a". The ids are the same each time the command runs.
        std::snprintf(device, sizeof device, "%032x", i + 1);
        who.push_back(post(c, "/v1/players", {{"deviceId", device}}, "", 201));
    }
    // Sized up front so that each thread writes to its own slot without a lock; growing the vector
    // from the threads would move elements under the others.
    std::vector<nlohmann::json> subs(static_cast<std::size_t>(games));
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back([&, j] {
            auto cj = client(url);
            const std::string work = dir + "/job" + std::to_string(j);
            std::filesystem::create_directories(work);
            // Each fetch hands out a different index, so a slow game delays only its own job while
            // the others take the rest.
            for (int i; (i = next++) < games;) {
                // Deals the games round the players: with 100 players, games 0, 100 and 200 belong
                // to player 0.
                const nlohmann::json& p = who[static_cast<std::size_t>(i % players)];
                nlohmann::json run =
                    post(cj, "/v1/runs", {{"kind", i % 4 == 0 ? "daily" : "normal"}, {"width", 1280}, {"height", 720}},
                         p["token"], 201);
                // Added before recording, because this object is what record writes out as the
                // game's ticket.
                run["playerId"] = p["playerId"];
                auto [replay, score] = record(game, work, run);
                subs[static_cast<std::size_t>(i)] = {{"token", p["token"]},
                                                     {"runId", run["runId"]},
                                                     {"score", score},
                                                     {"replay", replay},
                                                     {"playerId", p["playerId"]}};
            }
        });
    // The slots are complete only after the join, so the file is written after it.
    for (auto& t : threads) t.join();
    std::ofstream(dir + "/submissions.json") << nlohmann::json(subs).dump();
    std::printf("{\"players\": %d, \"games\": %d}\n", players, games);
    return 0;
}

nlohmann::json load(const Args& a) { return nlohmann::json::parse(readFile(a.get("--in") + "/submissions.json")); }

int submit(const Args& a) {
    const nlohmann::json subs = load(a);
    const std::string url = a.get("--url");
    const int clients = a.number("--clients", 16);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    // Started before the threads, so the rate includes starting them and opening their
    // connections.
    const auto start = Clock::now();
    for (int j = 0; j < clients; ++j)
        threads.emplace_back([&] {
            auto c = client(url);
            for (std::size_t i; (i = next++) < subs.size();) {
                const nlohmann::json& s = subs[i];
                // Expects 202, meaning accepted but not yet judged; wait polls for the outcome.
                post(c, "/v1/runs/" + s["runId"].get<std::string>() + "/submission",
                     {{"score", s["score"]}, {"replay", s["replay"]}}, s["token"], 202);
            }
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("{\"submitted\": %zu, \"seconds\": %.3f, \"perSecond\": %.1f}\n", subs.size(), seconds,
                static_cast<double>(subs.size()) / seconds);
    return 0;
}

int reads(const Args& a) {
    const nlohmann::json subs = load(a);
    const std::string url = a.get("--url");
    const int clients = a.number("--clients", 32);
    const double seconds = std::stod(a.get("--seconds", "10"));
    std::vector<std::string> players;
    for (const auto& s : subs) players.push_back(s["playerId"]);
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long long> errors{0};
    // The cast is needed because fractional seconds do not convert implicitly to the clock's
    // integer ticks; it lets --seconds 0.5 work.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int j = 0; j < clients; ++j)
        threads.emplace_back([&, j] {
            auto c = client(url);
            std::vector<double> mine;
            // Reserved before the loop so that growing the list does not disturb the timings until
            // 200000 reads are exceeded.
            mine.reserve(200000);
            // A mix: the top of the global and the day's boards, and a player's own place.
            const std::string paths[] = {"/v1/boards/all?limit=10", "/v1/boards/day/today?limit=10",
                                         "/v1/boards/all?limit=10&player=", "/v1/boards/challenge/today?limit=10"};
            // Starting at the thread's own number spreads the clients over the four paths: client
            // 0 begins with the first, client 1 with the second. A read begun just before the
            // deadline still finishes and counts.
            for (std::size_t k = static_cast<std::size_t>(j); Clock::now() < end; ++k) {
                std::string path = paths[k % 4];
                if (k % 4 == 2) path += players[k % players.size()];
                const auto t0 = Clock::now();
                auto r = c.Get(path);
                const auto t1 = Clock::now();
                // Failed reads are counted apart and leave no latency, so the percentiles and the
                // rate describe successful reads.
                if (!r || r->status != 200) {
                    ++errors;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            // Taken once per thread after its last read, so waiting for the lock never falls
            // inside a measured request.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list. The index is rounded down: with 5 samples, p = 0.5 gives 2.5, so
    // index 2, the middle one. The clamp keeps p = 1 inside the list.
    auto pct = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()))];
    };
    std::printf("{\"reads\": %zu, \"errors\": %lld, \"seconds\": %.1f, \"perSecond\": %.0f, \"p50ms\": %.3f, "
                "\"p99ms\": %.3f, \"maxms\": %.3f, \"clients\": %d}\n",
                latencies.size(), errors.load(), seconds, static_cast<double>(latencies.size()) / seconds, pct(0.5),
                pct(0.99), latencies.empty() ? 0.0 : latencies.back(), clients);
    return 0;
}

// Polls the runs one after another in file order. The others can progress meanwhile, so the total
// is about the time until the slowest is decided, not a sum of waits.
int wait(const Args& a) {
    const nlohmann::json subs = load(a);
    const std::string url = a.get("--url");
    const auto end = Clock::now() + std::chrono::seconds(a.number("--seconds", 600));
    auto c = client(url);
    const auto start = Clock::now();
    std::map<std::string, int> counts;
    for (const auto& s : subs) {
        for (;;) {
            auto r = c.Get("/v1/runs/" + s["runId"].get<std::string>(), auth(s["token"]));
            if (!r || r->status != 200) die("cannot read a run's status");
            const std::string status = nlohmann::json::parse(r->body)["status"];
            if (status == "ranked" || status == "refused") {
                ++counts[status];
                break;
            }
            // Checked only for an undecided run, so runs already decided are still counted after
            // the deadline.
            if (Clock::now() > end) die("the queue did not drain in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Indexing the map creates a zero for a status that never occurred.
    std::printf("{\"ranked\": %d, \"refused\": %d, \"seconds\": %.2f}\n", counts["ranked"], counts["refused"],
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) die("usage: bench_server_load prepare|submit|reads|wait --url URL ...");
    Args a;
    // Options are read as name and value pairs after the command. A last name without a value is
    // ignored, and a repeated name keeps its last value.
    for (int i = 2; i + 1 < argc; i += 2) a.values[argv[i]] = argv[i + 1];
    const std::string cmd = argv[1];
    if (cmd == "prepare") return prepare(a);
    if (cmd == "submit") return submit(a);
    if (cmd == "reads") return reads(a);
    if (cmd == "wait") return wait(a);
    die("unknown command " + cmd);
}
