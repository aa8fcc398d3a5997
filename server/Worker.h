// The verification workers: separate processes that take submissions from the queue in the
// database and re-simulate each with the game's own program (`gobbledorf --headless --verify`),
// in a child process with a CPU-time limit, a wall-clock limit and a private folder, so a hostile
// replay can crash or stall only that child.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Store.h"

namespace gd::server {

struct WorkerConfig {
    std::string game;                // the game's program
    std::int64_t maxFrames = 216000; // --max-frames of the verifier
    int cpuSeconds = 120;            // the verifier's CPU-time limit
    int wallSeconds = 180;           // and its wall-clock limit
    int claimSeconds = 300;          // a claim not renewed for this long goes to another worker
    std::size_t memoryMiB = 0;       // the verifier's address-space limit; 0: none
};

// What the verifier said of one replay.
struct Verdict {
    bool ranked = false;
    std::string reason; // one line; empty when ranked
};

// Verifies one claimed submission (writes its replay to a private temporary folder, runs the
// verifier there, removes the folder), calling `heartbeat` about once a second meanwhile. When
// `stop` is set meanwhile the verifier is killed and nothing is returned: the submission is not
// judged.
std::optional<Verdict> verifyReplay(const WorkerConfig& config, const Claim& claim, const std::atomic<bool>& stop,
                                    const std::function<void()>& heartbeat = {});

// Claims and verifies submissions until `stop` is set; with `once`, returns when the queue is
// empty. Returns how many it verified.
long long runWorker(Store& store, const WorkerConfig& config, const std::atomic<bool>& stop, bool once);

} // namespace gd::server
