// The worker loop and one verification in a limited child process.
#include "server/Worker.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Files.h"

namespace gd::server {

namespace {

// verifyReplay() keeps this much of the end of the verifier's output, because the line that counts
// comes last. With 65536 bytes held, a read of 4096 more makes 69632 and the oldest 4096 are
// dropped.
constexpr std::size_t kMaxOutputBytes = 64 * 1024;
constexpr std::size_t kMaxReasonBytes = 200;

// The verifier's last line about the replay ("gobbledorf: replay ..."), without the prefix.
std::string verifierLine(const std::string& output) {
    // Each matching line replaces the one before, so the last one wins; the prefix is 12
    // characters long. "gobbledorf: a", "other", "gobbledorf: b" on three lines give "b". Without
    // a match the result is empty, which verifyReplay() handles as a verifier that said nothing.
    std::string last;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.rfind("gobbledorf: ", 0) == 0) last = line.substr(12);
        start = end + 1;
    }
    // The cut cannot spoil the comparison in verifyReplay(): the line expected there stays far
    // below 200 bytes even with the longest 64-bit score.
    if (last.size() > kMaxReasonBytes) last = last.substr(0, kMaxReasonBytes);
    return last;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit l {
        soft, hard
    };
    setrlimit(resource, &l);
}

// In the child, after fork: limits, a private home, output to the pipe, then the verifier.
[[noreturn]] void execVerifier(const WorkerConfig& config, const std::string& folder, const std::string& file,
                               const Claim& claim, int outFd) {
    // A process group of its own, numbered by the child's pid, lets the parent's kill(-pid) also
    // reach processes the verifier starts.
    setpgid(0, 0);
    // The verifier goes with its worker: a killed worker leaves nothing running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the worker died before prctl() took effect, no death signal will come. Having been
    // adopted by process 1 shows that case.
    if (getppid() == 1) _exit(127);
    // The soft limit raises SIGXCPU and the hard one, two seconds later, SIGKILL: with 120 they
    // come at 120 and 122 seconds of CPU time. verifyReplay() reports both signals as the CPU-time
    // limit.
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(config.cpuSeconds), static_cast<rlim_t>(config.cpuSeconds) + 2);
    setLimit(RLIMIT_CORE, 0, 0);
    // 64u << 20 is 67108864 bytes: no file the verifier writes can grow past 64 MiB.
    setLimit(RLIMIT_FSIZE, 64u << 20, 64u << 20);
    if (config.memoryMiB > 0) setLimit(RLIMIT_AS, config.memoryMiB << 20, config.memoryMiB << 20);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // The copies made by dup2() do not inherit close-on-exec, so output stays connected after
    // execv() while the pipe's original descriptors close.
    dup2(outFd, STDOUT_FILENO);
    dup2(outFd, STDERR_FILENO);
    // Whatever the game keeps in its user's folders stays in the job's own.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (chdir(folder.c_str()) != 0) _exit(127);
    const std::string score = std::to_string(claim.score), frames = std::to_string(config.maxFrames);
    const char* argv[] = {config.game.c_str(), "--headless",   "--verify",     file.c_str(), "--expect-score",
                          score.c_str(),       "--max-frames", frames.c_str(), nullptr};
    execv(config.game.c_str(), const_cast<char* const*>(argv));
    // Reached when execv() failed. _exit() runs no destructors and flushes no stdio buffers, so
    // the child neither removes the parent's folder nor prints its pending output twice. The
    // parent turns 127 with no verifier line into "could not be started".
    _exit(127);
}

} // namespace

// The parent collects the child's output until the pipe ends, the deadline passes or `stop` is
// set, then reaps the child and judges in that order: stopped, timed out, killed by a signal,
// failed exit, last line. An empty result means "not judged" and makes runWorker() release the
// claim; every other problem is an unranked Verdict.
std::optional<Verdict> verifyReplay(const WorkerConfig& config, const Claim& claim, const std::atomic<bool>& stop,
                                    const std::function<void()>& heartbeat) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gobbledorf-verify-XXXXXX").string();
    // mkdtemp() replaces the XXXXXX in place, so `pattern` must be writable and holds the real
    // folder name afterwards.
    if (!mkdtemp(pattern.data())) return Verdict{false, "verification: the worker has no temporary folder"};
    const std::string folder = pattern, file = folder + "/run.replay";
    // Removes the folder on every return below. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } cleanup{folder};
    if (std::string err = engine::Files::writeReplacing(file, claim.replay); !err.empty())
        return Verdict{false, "verification: the worker cannot write the replay (" + err + ")"};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Verdict{false, "verification: the worker cannot start the verifier"};
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return Verdict{false, "verification: the worker cannot start the verifier"};
    }
    if (pid == 0) {
        close(fds[0]);
        execVerifier(config, folder, file, claim, fds[1]);
    }
    // The parent must give up its write end, or read() would never report the end of output after
    // the child has gone.
    close(fds[1]);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(config.wallSeconds);
    bool timedOut = false, stopped = false;
    auto lastBeat = std::chrono::steady_clock::now();
    for (;;) {
        // The time is taken again after the call, so a slow heartbeat is not followed at once by
        // another.
        if (heartbeat && std::chrono::steady_clock::now() - lastBeat > std::chrono::seconds(1)) {
            heartbeat();
            lastBeat = std::chrono::steady_clock::now();
        }
        if (stop) {
            stopped = true;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p {
            fds[0], POLLIN, 0
        };
        // Waiting at most 100 ms at a time keeps `stop` and the heartbeat attended to while the
        // verifier is silent; near the deadline the wait shrinks to the time left.
        int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        char buf[4096];
        ssize_t got = read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // the verifier closed its output: it has ended
        output.append(buf, static_cast<std::size_t>(got));
        if (output.size() > kMaxOutputBytes) output.erase(0, output.size() - kMaxOutputBytes);
    }
    close(fds[0]);
    // The negative pid addresses the whole process group set up in execVerifier().
    if (timedOut || stopped) kill(-pid, SIGKILL);
    int status = 0;
    // Reaping must follow the kill as well, or the child would remain as a zombie; an interrupted
    // wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) return std::nullopt;
    if (timedOut)
        return Verdict{false, "verification: over the time limit of " + std::to_string(config.wallSeconds) + " s"};
    // The worker's own SIGKILL has been dealt with by the two returns above, so it is not mistaken
    // here for the CPU limit.
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU || sig == SIGKILL)
            return Verdict{false,
                           "verification: over the CPU-time limit of " + std::to_string(config.cpuSeconds) + " s"};
        return Verdict{false, "verification: the verifier crashed (signal " + std::to_string(sig) + ")"};
    }
    const std::string line = verifierLine(output);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // On a failed exit the verifier's own last line is the better reason; the exit code is named
    // when there is none.
    if (code != 0) {
        if (code == 127 && line.empty()) return Verdict{false, "verification: the verifier could not be started"};
        return Verdict{false,
                       line.empty() ? "verification: the verifier failed (exit " + std::to_string(code) + ")" : line};
    }
    // One ranked game per run: a replay that played on to later games is not that run.
    const std::string expected = "replay verified: game 1 ended with score " + std::to_string(claim.score);
    // A ranked verdict needs exit code 0 and this exact line. For a claimed score of 1200, "replay
    // verified: game 1 ended with score 1200" passes, while a line that begins "replay verified:
    // game 2" is turned down as more than one game.
    if (line != expected) {
        if (line.rfind("replay verified: game ", 0) == 0)
            return Verdict{false, "replay: more than one game in the run"};
        return Verdict{false, "verification: the verifier said nothing the worker understands"};
    }
    return Verdict{true, ""};
}

long long runWorker(Store& store, const WorkerConfig& config, const std::atomic<bool>& stop, bool once) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // Host, process id and 8 random hex digits tell this worker from others, including a later
    // process given the same id. The same name goes with every claim, renewal, release and result.
    const std::string worker = std::string(host) + ":" + std::to_string(getpid()) + ":" + randomHex(4);
    long long verified = 0;
    int idleMs = 50;
    while (!stop) {
        std::optional<Claim> claim;
        try {
            claim = store.claim(worker, std::int64_t{config.claimSeconds} * 1000);
        } catch (const DbError& e) {
            // The claim stays empty after a database error, so the loop goes on as if the queue
            // were empty.
            std::fprintf(stderr, "gobbledorf-server worker: %s\n", e.what());
        }
        if (!claim) {
            if (once) break;
            // Poll the queue, less often while it stays empty.
            for (int waited = 0; waited < idleMs && !stop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The waits run 50, 100, 200, 400 and then 500 ms; a claim sets them back to 50.
            // Sleeping in 10 ms steps lets `stop` end a wait early.
            idleMs = std::min(idleMs * 2, 500);
            continue;
        }
        idleMs = 50;
        // The claim is renewed while the verifier runs, so only a worker that died loses it.
        const std::int64_t claimMs = std::int64_t{config.claimSeconds} * 1000;
        std::optional<Verdict> v = verifyReplay(config, *claim, stop, [&] {
            try {
                store.renew(worker, *claim, claimMs);
            } catch (const DbError& e) {
                // A failed renewal is reported and the verification goes on; the next heartbeat
                // tries again.
                std::fprintf(stderr, "gobbledorf-server worker: %s\n", e.what());
            }
        });
        try {
            if (!v) {
                // Stopped part way: back in the queue for the next worker at once.
                store.release(worker, *claim);
                break;
            }
            store.finish(worker, *claim, v->ranked, v->reason);
            // Counted once the result is recorded, whether ranked or not.
            ++verified;
        } catch (const DbError& e) {
            // The claim runs out and another worker verifies it again.
            std::fprintf(stderr, "gobbledorf-server worker: %s\n", e.what());
        }
    }
    return verified;
}

} // namespace gd::server
