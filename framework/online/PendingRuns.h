// PendingRuns: the ranked runs that ended and are not yet in the server's hands, kept in a folder
// of the user's data (one file a run, named by its run id, each written whole through a temporary
// file and a rename), so a run survives a lost network, a kill at any moment and a restart. A run
// leaves the folder only once the server has taken it (or refused it for good), so it is sent
// again until then and never after.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gd {

struct PendingRun {
    std::string runId;          // 16 lowercase hex digits, as the server issued it
    std::string kind;           // "normal" or "daily"
    std::string day;            // the UTC day the run was issued on ("2027-01-03")
    std::int64_t score = 0;     // the score claimed
    std::string replay;         // the replay file's text
    std::int64_t endedAtMs = 0; // wall-clock date of the game over, ms since 1970 (UTC)
};

class PendingRuns {
public:
    // Largest run file read back, in bytes (a replay far longer than any real game).
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // An empty folder keeps nothing (add says so): a device without a user data folder.
    explicit PendingRuns(std::filesystem::path folder);

    // Writes the run's file; when this returns "" the run is on disk whole. Otherwise what went
    // wrong. A run id that is not 16 lowercase hex digits is refused (it names the file).
    std::string add(const PendingRun& run);
    // The runs on disk, oldest game over first. A file that cannot be read or is not a run is
    // removed with a log line: it could never be sent.
    std::vector<PendingRun> load() const;
    bool contains(const std::string& runId) const;
    // Removes the run's file (the server has it, or refused it for good).
    void remove(const std::string& runId);

    static bool validRunId(const std::string& id);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path fileOf(const std::string& runId) const;
    std::filesystem::path folder_;
};

} // namespace gd
