// The durable queue of runs to submit.
#include "framework/online/PendingRuns.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace gd {

namespace {
// The lengths of these two, 4 and 5, are written out as numbers in load(), so a change here must
// be made there too.
constexpr const char* kPrefix = "run-";
constexpr const char* kSuffix = ".json";
} // namespace

PendingRuns::PendingRuns(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The id becomes part of a path, and this check keeps separators and dots out of it; add, load,
// contains and remove all apply it.
bool PendingRuns::validRunId(const std::string& id) {
    return id.size() == 16 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::filesystem::path PendingRuns::fileOf(const std::string& runId) const {
    return folder_ / (kPrefix + runId + kSuffix);
}

std::string PendingRuns::add(const PendingRun& run) {
    if (!validRunId(run.runId)) return "not a run id the server issues";
    if (folder_.empty()) return "no user data folder to keep it in";
    // The error is not examined: without the folder the write below fails, and its message is what
    // the caller gets.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // load() reads back these same keys and drops a file that lacks one.
    nlohmann::json j = {{"runId", run.runId}, {"kind", run.kind},     {"day", run.day},
                        {"score", run.score}, {"replay", run.replay}, {"endedAtMs", run.endedAtMs}};
    return engine::Files::writeReplacing(fileOf(run.runId), engine::Json::dump(j));
}

std::vector<PendingRun> PendingRuns::load() const {
    std::vector<PendingRun> runs;
    if (folder_.empty()) return runs;
    std::error_code ec;
    // With the error code passed, a folder that does not exist yet gives no entries rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue; // temporary files and others
        // "run-0123456789abcdef.json" has 25 characters, so 25 - 4 - 5 = 16 are taken from index
        // 4. The shortest name to get here, "run-.json", gives an empty id, which is refused
        // below.
        const std::string id = name.substr(4, name.size() - 4 - 5);
        auto drop = [&](const std::string& why) {
            engine::Log::warning("online: pending run file '" + name + "' " + why + "; it is removed");
            std::error_code rm;
            std::filesystem::remove(entry.path(), rm);
        };
        if (!validRunId(id)) {
            drop("is not named by a run id");
            continue;
        }
        engine::Files::ReadResult read = engine::Files::readRegular(entry.path(), kMaxFileBytes);
        if (!read.bytes) {
            drop(read.message);
            continue;
        }
        std::optional<nlohmann::json> j = engine::Json::parse(*read.bytes);
        PendingRun r;
        try {
            // Thrown to share the catch below with the errors of at() (key missing) and get()
            // (wrong type), so each leads to the same drop.
            if (!j || !j->is_object()) throw std::runtime_error("not an object");
            r.runId = j->at("runId").get<std::string>();
            r.kind = j->at("kind").get<std::string>();
            r.day = j->at("day").get<std::string>();
            r.score = j->at("score").get<std::int64_t>();
            r.replay = j->at("replay").get<std::string>();
            r.endedAtMs = j->at("endedAtMs").get<std::int64_t>();
        } catch (const std::exception&) {
            drop("does not hold a run");
            continue;
        }
        // contains() and remove() find the file by the run's id, so a run stored under another
        // name could not be removed once sent.
        if (r.runId != id) {
            drop("holds another run");
            continue;
        }
        runs.push_back(std::move(r));
    }
    // Directory order is unspecified; the id breaks ties between equal end times, so the order is
    // the same at each load.
    std::sort(runs.begin(), runs.end(), [](const PendingRun& a, const PendingRun& b) {
        return a.endedAtMs != b.endedAtMs ? a.endedAtMs < b.endedAtMs : a.runId < b.runId;
    });
    return runs;
}

bool PendingRuns::contains(const std::string& runId) const {
    std::error_code ec;
    return validRunId(runId) && std::filesystem::exists(fileOf(runId), ec);
}

void PendingRuns::remove(const std::string& runId) {
    if (!validRunId(runId)) return;
    std::error_code ec;
    // A file already gone sets no error, so removing a run twice is silent.
    std::filesystem::remove(fileOf(runId), ec);
    if (ec) engine::Log::warning("online: pending run " + runId + " could not be removed (" + ec.message() + ")");
}

} // namespace gd
