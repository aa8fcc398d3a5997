// What the server keeps and the rules it keeps it by: the document store and who may touch what,
// players, runs, submissions and their checks, the verification queue and the boards. The HTTP
// layer (Api) and the workers call it; every rule of docs/server-api.md that needs no network is
// here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Database.h"

namespace gd::server {

// A refusal for the client: an HTTP status, the stable word and one line for a person.
struct ApiError : std::runtime_error {
    ApiError(int httpStatus, std::string word, const std::string& reason)
        : std::runtime_error(reason), status(httpStatus), code(std::move(word)) {}
    int status;
    std::string code;
};

struct StoreConfig {
    std::string program;       // the game's version, which replays must name
    std::string contentDigest; // the content digest replays must carry
    std::filesystem::path contentRoot;
    std::int64_t maxFrames = 216000;
    std::vector<std::string> published{"ads/status", "config/gobbledorf"};
    std::string gameId = "gobbledorf"; // GAME of the device records made at registration
    int maxAttempts = 3;               // claims of one submission before it is given up
};

struct Player {
    std::string id, name;
};

// A submission a worker took from the queue.
struct Claim {
    std::string runId;
    std::int64_t score = 0;
    std::string replay;
    std::int64_t attempt = 0;
};

// Milliseconds since 1970 (UTC).
std::int64_t nowMs();
// "2027-01-03" for a time; the start of a day in milliseconds.
std::string utcDay(std::int64_t ms);
std::int64_t dayStartMs(const std::string& day);
// `bytes` random bytes as lowercase hex, from the system's generator.
std::string randomHex(std::size_t bytes);
// Compares two strings in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);
// "" when a display name follows the rule (2 to 16 characters after trimming, letters, Latin-1
// letters, digits, space, "_", "-", "."; no two spaces in a row), else why not. `trimmed` gets it.
std::string checkName(const std::string& name, std::string& trimmed);

class Store {
public:
    Store(Database& db, StoreConfig config);

    const StoreConfig& config() const { return config_; }

    // --- Documents. PATH is "a/b/c" (segments of [A-Za-z0-9_-]{1,64}); operator says who asks.
    std::string getDocument(const std::string& path, bool operatorAsks);
    nlohmann::json patchDocument(const std::string& path, const nlohmann::json& members, std::size_t bodyBytes,
                                 bool operatorAsks);
    nlohmann::json putDocument(const std::string& path, const nlohmann::json& value, bool operatorAsks);
    void deleteDocument(const std::string& path, bool operatorAsks);

    // --- Players
    nlohmann::json registerPlayer(const nlohmann::json& body);
    // The player whose token this is, or nothing.
    std::optional<Player> playerByToken(std::string_view token);
    nlohmann::json renamePlayer(const Player& player, const nlohmann::json& body);

    // --- Runs and submissions
    nlohmann::json issueRun(const Player& player, const nlohmann::json& body);
    nlohmann::json runStatus(const Player& player, const std::string& runId);
    nlohmann::json submit(const Player& player, const std::string& runId, const nlohmann::json& body);

    // --- The queue: a worker claims the oldest waiting submission (or one whose claim ran
    // out); finish() records what the verifier said, if the claim is still the worker's.
    std::optional<Claim> claim(const std::string& worker, std::int64_t claimMs);
    void finish(const std::string& worker, const Claim& claim, bool ranked, const std::string& reason);
    // Extends a claim that is still the worker's by `claimMs` from now.
    void renew(const std::string& worker, const Claim& claim, std::int64_t claimMs);
    // Gives a claim back unjudged (a worker that is stopping), for another worker to take now.
    void release(const std::string& worker, const Claim& claim);

    // --- Boards: "all", "day/DAY", "challenge/DAY" (DAY may be "today").
    nlohmann::json board(const std::string& name, int limit, const std::string& playerId);
    nlohmann::json challengeToday();

private:
    enum class Access { Published, DeviceRecord, Operator };
    Access accessOf(const std::string& path) const;
    std::string challengeSeed(const std::string& day);
    std::optional<std::int64_t> rankOf(Connection& c, const std::string& board, const std::string& playerId);

    Database& db_;
    StoreConfig config_;
};

} // namespace gd::server
