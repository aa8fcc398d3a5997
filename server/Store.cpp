// The server's rules over its tables. Every value from a client reaches SQL only as a bound
// parameter; every reason is one short line that never echoes more than a short, checked part of
// what the client sent.
#include "server/Store.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/random.h>

#include "engine/core/Digest.h"
#include "engine/core/Json.h"
#include "framework/replay/Replay.h"

namespace gd::server {

namespace {

// Keeps the rules for documents, players, runs, the queue of submitted replays and the score
// boards, and carries them out in SQL. A run is stored as issued, then submit checks the replay
// against that row and queues it, claim hands it to a worker, and finish ranks or refuses it and
// updates the boards. The run and its submission have their own state columns, so steps that move
// both do it in one transaction. A worker's later calls act only while the submission is still
// claimed in its name. Requests that break a rule end in an ApiError with an HTTP status.
constexpr std::int64_t kHourMs = 60LL * 60 * 1000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::size_t kMaxDeviceRecordBytes = 1024;
constexpr std::size_t kMaxPathSegments = 8;

ApiError badRequest(const std::string& reason) { return ApiError(400, "bad_request", reason); }
ApiError refused(const std::string& reason) { return ApiError(422, "refused", reason); }

// An empty segment fails, so a path with a leading, trailing or doubled slash is refused by
// checkPath. Dots are not in the set either, so ".." cannot be a segment.
bool isSegment(std::string_view s, std::size_t max = 64) {
    return !s.empty() && s.size() <= max && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Uppercase digits fail, so an id or token has just one accepted spelling.
bool isLowerHex(std::string_view s, std::size_t n) {
    return s.size() == n &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty path gives one empty part, which
// is how checkPath gets to see them. The views point into the caller's text, which must outlive
// them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

void checkPath(const std::string& path) {
    auto parts = segments(path);
    if (parts.size() > kMaxPathSegments ||
        !std::all_of(parts.begin(), parts.end(), [](auto p) { return isSegment(p); }))
        throw badRequest("path: segments of A-Z a-z 0-9 _ - (at most 64 each, 8 in all) separated by /");
}

// A whole number given as a JSON integer (not a float, not text).
std::optional<std::int64_t> wholeNumber(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    return std::nullopt;
}

// The number after the last "end " line, read before the file is parsed, so that a file padded
// to a huge length is refused for what it is.
std::optional<std::int64_t> endFrames(std::string_view replay) {
    // The search runs from the back for a line start, and the 5 skips the newline and "end ". A
    // text closing with "\nend 1800\n" gives 1800; digits after the number's end are not needed,
    // as from_chars stops at the first other character.
    std::size_t at = replay.rfind("\nend ");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = replay.substr(at + 5);
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // A number too big for 64 bits becomes the largest one, so submit's limit still sees a huge
    // count. Returning nothing would skip that check.
    if (ec == std::errc::result_out_of_range) return INT64_MAX;
    if (ec != std::errc()) return std::nullopt;
    return n;
}

// Reads columns 0 to 2 as player id, name and score, so a query whose rows come here must select
// them in that order. The rank is passed in because the top list counts it while the rows around a
// player bring their own.
nlohmann::json entry(std::int64_t rank, const Row& r) {
    return {{"rank", rank}, {"playerId", r.text(0)}, {"name", r.text(1)}, {"score", r.integer(2)}};
}

} // namespace

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Works in UTC, so servers in different time zones name the same day. The text is 10 characters
// and fits the buffer with its terminator.
std::string utcDay(std::int64_t ms) {
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm u{};
    gmtime_r(&s, &u);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &u);
    return buf;
}

// The reverse of utcDay. It reads fixed positions, so the text must already have the form
// YYYY-MM-DD; std::stoi throws where it finds no digits. timegm takes the fields as UTC:
// "1970-01-02" gives 86400000.
std::int64_t dayStartMs(const std::string& day) {
    std::tm u{};
    u.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    u.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    u.tm_mday = std::stoi(day.substr(8, 2));
    return static_cast<std::int64_t>(timegm(&u)) * 1000;
}

// The result has two digits per byte, and the length checks elsewhere rely on it: 8 bytes make the
// 16 digits of a run or player id, 32 bytes the 64 digits of a token.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        // getrandom may return fewer bytes than asked for, or stop on a signal before it has any,
        // so the loop carries on from what it already has.
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the system");
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes);
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Collects the differences of all bytes before answering, so for equal lengths the time taken does
// not tell where the first difference is. A return at the first mismatch would lose that.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Returns an empty string when the name is good, otherwise the reason. The trimmed name is written
// even for a refused one, so callers may use it only after an empty answer.
std::string checkName(const std::string& name, std::string& trimmed) {
    std::size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
    // A name of spaces alone becomes empty here and fails the length rule at the end.
    trimmed = a == std::string::npos ? "" : name.substr(a, b - a + 1);
    // Decode UTF-8, taking only what the rule allows.
    std::size_t count = 0;
    bool lastSpace = false;
    for (std::size_t i = 0; i < trimmed.size();) {
        const auto c = static_cast<unsigned char>(trimmed[i]);
        std::uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < trimmed.size() &&
                   (static_cast<unsigned char>(trimmed[i + 1]) & 0xC0) == 0x80) {
            // Five bits from the first byte and six from the second: the bytes C3 A9 give 3 << 6 =
            // C0, plus 29, so E9, which is é.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(trimmed[i + 1]) & 0x3Fu);
            // Two bytes can also spell a plain ASCII character, C1 81 for "A". Such long forms are
            // not valid UTF-8 and would give one name several byte spellings.
            if (cp < 0x80) return "name: not valid text";
            i += 2;
        } else {
            return "name: only letters, digits, spaces and _ - . may be used";
        }
        // C0 to FF are the accented Latin letters, except D7 and F7, the multiplication and
        // division signs.
        const bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
                            (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
        const bool allowed = letter || (cp >= '0' && cp <= '9') || cp == ' ' || cp == '_' || cp == '-' || cp == '.';
        if (!allowed) return "name: only letters, digits, spaces and _ - . may be used";
        if (cp == ' ' && lastSpace) return "name: no two spaces in a row";
        lastSpace = cp == ' ';
        ++count;
    }
    // The count is in characters, not bytes: sixteen é take 32 bytes and still pass.
    if (count < 2 || count > 16) return "name: 2 to 16 characters";
    return "";
}

Store::Store(Database& db, StoreConfig config) : db_(db), config_(std::move(config)) {}

// ---------------------------------------------------------------- documents

Store::Access Store::accessOf(const std::string& path) const {
    // Tested first, so a published path stays published even if it also has the shape of a device
    // record. Whatever fits neither case falls to Operator, the strictest answer.
    if (std::find(config_.published.begin(), config_.published.end(), path) != config_.published.end())
        return Access::Published;
    auto parts = segments(path);
    // The third part is held to lowercase, and isSegment adds what all_of cannot: all_of is true
    // for an empty part, and it sets no length limit.
    if (parts.size() == 3 && parts[0] == "response" && isLowerHex(parts[1], 32) &&
        std::all_of(parts[2].begin(), parts[2].end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }) &&
        isSegment(parts[2]))
        return Access::DeviceRecord;
    return Access::Operator;
}

// A missing document reads as the JSON text null, not as an error. The stored text goes out as it
// is, without being parsed.
std::string Store::getDocument(const std::string& path, bool operatorAsks) {
    checkPath(path);
    if (!operatorAsks && accessOf(path) == Access::Operator)
        throw ApiError(401, "unauthorized", "docs: this document needs the operator's token");
    Rows rows = db_.lease()->query("SELECT value FROM documents WHERE path = ?", {path});
    return rows.empty() ? "null" : rows[0].text(0);
}

// Merges the top level only: a null member removes its key, another value replaces the old one
// whole. {"a":1,"b":2} patched with {"a":null,"c":3} becomes {"b":2,"c":3}. Nested objects are not
// merged.
nlohmann::json Store::patchDocument(const std::string& path, const nlohmann::json& members, std::size_t bodyBytes,
                                    bool operatorAsks) {
    checkPath(path);
    if (!members.is_object()) throw badRequest("docs: a patch is a JSON object");
    if (!operatorAsks) {
        const Access access = accessOf(path);
        // 403 goes to a published path, which may be read without the token but not patched; 401
        // goes to one that needs the token even for reading.
        if (access != Access::DeviceRecord)
            throw ApiError(access == Access::Published ? 403 : 401,
                           access == Access::Published ? "forbidden" : "unauthorized",
                           "docs: this document needs the operator's token");
        if (bodyBytes > kMaxDeviceRecordBytes)
            throw ApiError(413, "too_large", "docs: a device record patch is at most 1 KiB");
        // Asking for a boolean also shuts out null, which the merge below would take as an order
        // to delete the key. With exactly one member allowed, nothing else can ride along.
        if (members.size() != 1 || !members.contains("installed") || !members["installed"].is_boolean())
            throw ApiError(403, "forbidden", "docs: a device may only set \"installed\" to true or false");
    }
    // A write transaction although it starts with a read: on SQLite the write lock is then taken
    // before the old value is read, so two patches at the same moment cannot both start from the
    // same value and lose one of the changes.
    return db_.transact(true, [&](Connection& c) {
        Rows rows = c.query("SELECT value FROM documents WHERE path = ?", {path});
        nlohmann::json value = nlohmann::json::object();
        if (!rows.empty()) {
            // putDocument accepts JSON that is not an object. A patch on such a value, or on text
            // that does not parse, starts from an empty object and replaces it.
            auto stored = engine::Json::parse(rows[0].text(0));
            if (stored && stored->is_object()) value = *stored;
        }
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (it.value().is_null())
                value.erase(it.key());
            else
                value[it.key()] = it.value();
        }
        c.query("INSERT INTO documents (path, value, updated_ms) VALUES (?, ?, ?) "
                "ON CONFLICT (path) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms",
                {path, engine::Json::dump(value), nowMs()});
        return value;
    });
}

nlohmann::json Store::putDocument(const std::string& path, const nlohmann::json& value, bool operatorAsks) {
    checkPath(path);
    if (!operatorAsks) throw ApiError(401, "unauthorized", "docs: writing this document needs the operator's token");
    if (value.is_null()) {
        // Storing null means deleting, which agrees with getDocument: it answers null for a path
        // that has no row.
        deleteDocument(path, operatorAsks);
        return value;
    }
    db_.lease()->query("INSERT INTO documents (path, value, updated_ms) VALUES (?, ?, ?) "
                       "ON CONFLICT (path) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms",
                       {path, engine::Json::dump(value), nowMs()});
    return value;
}

void Store::deleteDocument(const std::string& path, bool operatorAsks) {
    checkPath(path);
    if (!operatorAsks) throw ApiError(401, "unauthorized", "docs: deleting this document needs the operator's token");
    // Deleting a path that has no row changes nothing and is not an error.
    db_.lease()->query("DELETE FROM documents WHERE path = ?", {path});
}

// ---------------------------------------------------------------- players

nlohmann::json Store::registerPlayer(const nlohmann::json& body) {
    if (!body.is_object()) throw badRequest("players: expected a JSON object");
    // A missing member turns into null here, so one type test covers both an absent and a wrongly
    // typed id. Other bodies in these methods are read the same way.
    const nlohmann::json device = body.value("deviceId", nlohmann::json());
    if (!device.is_string() || !isLowerHex(device.get<std::string>(), 32))
        throw badRequest("deviceId: 32 lowercase hex digits");
    std::string name;
    if (body.contains("name") && !body["name"].is_null()) {
        if (!body["name"].is_string()) throw badRequest("name: expected text");
        if (std::string why = checkName(body["name"].get<std::string>(), name); !why.empty()) throw badRequest(why);
    } else {
        // Four bytes give at most 4294967295, well within stoull's range. The remainder has up to
        // four digits and is padded with zeros: 42 becomes "Player 0042".
        std::uint64_t n = std::stoull(randomHex(4), nullptr, 16) % 10000;
        name = "Player " + std::string(n < 1000 ? "0" : "") + (n < 100 ? "0" : "") + (n < 10 ? "0" : "") +
               std::to_string(n);
    }
    // The token leaves the server only in this method's answer. The players table gets its
    // SHA-256, so a lost token cannot be looked up again.
    const std::string id = randomHex(8), token = randomHex(32), deviceId = device.get<std::string>();
    const std::string record = "response/" + deviceId + "/" + config_.gameId;
    // The player and the device's record are written together or not at all. A record that already
    // exists is left alone, so registering does not reset an "installed" that was set before.
    db_.transact(true, [&](Connection& c) {
        c.query("INSERT INTO players (id, token_hash, name, device_id, created_ms) VALUES (?, ?, ?, ?, ?)",
                {id, engine::sha256Hex(token), name, deviceId, nowMs()});
        // The game's next start finds its install record and confirms it.
        c.query("INSERT INTO documents (path, value, updated_ms) VALUES (?, ?, ?) ON CONFLICT (path) DO NOTHING",
                {record, std::string(R"({"clicked":false,"installed":false})"), nowMs()});
    });
    return {{"playerId", id}, {"token", token}, {"name", name}};
}

std::optional<Player> Store::playerByToken(std::string_view token) {
    // Tokens are made by randomHex(32), so text of another length or alphabet cannot match and
    // costs no query.
    if (!isLowerHex(token, 64)) return std::nullopt;
    const std::string hash = engine::sha256Hex(token);
    Rows rows = db_.lease()->query("SELECT id, name, token_hash FROM players WHERE token_hash = ?", {hash});
    // The lookup goes by hash, and the hash read back is compared once more before the row is
    // trusted to name the player.
    if (rows.empty() || !sameSecret(rows[0].text(2), hash)) return std::nullopt;
    return Player{rows[0].text(0), rows[0].text(1)};
}

nlohmann::json Store::renamePlayer(const Player& player, const nlohmann::json& body) {
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        throw badRequest("name: expected {\"name\": \"...\"}");
    std::string name;
    if (std::string why = checkName(body["name"].get<std::string>(), name); !why.empty()) throw badRequest(why);
    // Boards take names from the players table when they are read, so the new name shows on old
    // scores too. The stored name is the trimmed one.
    db_.lease()->query("UPDATE players SET name = ? WHERE id = ?", {name, player.id});
    return {{"playerId", player.id}, {"name", name}};
}

// ---------------------------------------------------------------- runs

std::string Store::challengeSeed(const std::string& day) {
    // The secret is made once and kept in the database, so every server process and machine
    // gives the same seed for a day and no player can work one out beforehand.
    std::string secret = db_.transact(true, [&](Connection& c) {
        // The insert must come before the read: the first caller stores its random value, later
        // callers find the name taken, drop theirs and read the stored one.
        c.query("INSERT INTO server_values (name, value) VALUES ('challenge-secret', ?) ON CONFLICT (name) DO NOTHING",
                {randomHex(32)});
        return c.query("SELECT value FROM server_values WHERE name = 'challenge-secret'")[0].text(0);
    });
    const std::string digest = engine::sha256Hex(secret + "\nchallenge\n" + day);
    // Sixteen hex digits are exactly 64 bits, the most stoull can hold here. The seed is kept as
    // decimal text because it may be above the largest signed 64-bit integer, which is what a
    // bound number can carry.
    return std::to_string(std::stoull(digest.substr(0, 16), nullptr, 16));
}

nlohmann::json Store::issueRun(const Player& player, const nlohmann::json& body) {
    if (!body.is_object()) throw badRequest("runs: expected a JSON object");
    const nlohmann::json kind = body.value("kind", nlohmann::json());
    if (kind != "normal" && kind != "daily") throw badRequest("kind: \"normal\" or \"daily\"");
    auto width = wholeNumber(body.value("width", nlohmann::json())),
         height = wholeNumber(body.value("height", nlohmann::json()));
    if (!width || !height || *width < 16 || *height < 16 || *width > 16384 || *height > 16384)
        throw badRequest("width, height: whole numbers from 16 to 16384");
    // One reading of the clock serves the day, the issue time and the expiry, so a run issued
    // around midnight cannot carry a day that disagrees with its own times.
    const std::int64_t now = nowMs();
    const std::string day = utcDay(now);
    const bool daily = kind == "daily";
    std::int64_t expires = now + kDayMs;
    // A daily run ends one hour after its UTC day at the latest. Issued at 22:00 it expires at
    // 01:00, three hours later; issued at 00:30 the plain 24 hours end first, at 00:30.
    if (daily) expires = std::min(expires, dayStartMs(day) + kDayMs + kHourMs);
    const std::string seed = daily ? challengeSeed(day) : std::to_string(std::stoull(randomHex(8), nullptr, 16));
    const std::string id = randomHex(8);
    // The day is stored for normal runs too, because finish puts them on that day's board. The
    // challenge stays null for them, which keeps them off the challenge board.
    db_.lease()->query("INSERT INTO runs (id, player_id, kind, seed, width, height, day, challenge, issued_ms, "
                       "expires_ms, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'issued')",
                       {id, player.id, kind.get<std::string>(), seed, *width, *height, day,
                        daily ? Value(day) : Value(nullptr), now, expires});
    char step[32];
    // to_chars writes the shortest decimal that reads back as the same float, and submit compares
    // the step bit by bit. Widening the float to a double would send extra digits instead, as 0.1f
    // would become 0.10000000149011612.
    auto [end, ec] = std::to_chars(step, step + sizeof step, kStandardStep);
    (void)ec;
    return {{"runId", id},
            {"seed", seed},
            {"step", nlohmann::json::parse(std::string(step, end))},
            {"program", config_.program},
            {"content", config_.contentDigest},
            {"day", day},
            {"challenge", daily ? nlohmann::json(day) : nlohmann::json()},
            {"width", *width},
            {"height", *height},
            {"issuedAt", now},
            {"expiresAt", expires}};
}

std::optional<std::int64_t> Store::rankOf(Connection& c, const std::string& board, const std::string& playerId) {
    // The rank is one more than the number of higher scores, so equal scores share it: 90, 80, 80,
    // 70 rank 1, 2, 2, 4. A player without a score on the board gets no rank.
    Rows mine = c.query("SELECT score FROM scores WHERE board = ? AND player_id = ?", {board, playerId});
    if (mine.empty()) return std::nullopt;
    return 1 +
           c.query("SELECT COUNT(*) FROM scores WHERE board = ? AND score > ?", {board, mine[0].integer(0)})[0].integer(
               0);
}

nlohmann::json Store::runStatus(const Player& player, const std::string& runId) {
    // A malformed id gets the same answer as an unknown one. So does another player's run, since
    // the query below also asks for the player's id.
    if (!isLowerHex(runId, 16)) throw ApiError(404, "not_found", "run: unknown run");
    return db_.transact(false, [&](Connection& c) {
        Rows rows = c.query("SELECT status, score, reason, day, challenge FROM runs WHERE id = ? AND player_id = ?",
                            {runId, player.id});
        if (rows.empty()) throw ApiError(404, "not_found", "run: unknown run");
        const Row& r = rows[0];
        nlohmann::json out = {{"runId", runId}, {"status", r.text(0)}};
        if (!r.isNull(1)) out["score"] = r.integer(1);
        if (r.text(0) == "refused") out["reason"] = r.text(2);
        if (r.text(0) == "ranked") {
            nlohmann::json ranks = nlohmann::json::object();
            // These ranks come from the score kept for the player on each board, which may be from
            // a better run than this one.
            std::vector<std::pair<std::string, std::string>> boards{{"all", "all"}, {"day", "day/" + r.text(3)}};
            if (!r.isNull(4)) boards.emplace_back("challenge", "challenge/" + r.text(4));
            for (auto& [key, board] : boards)
                if (auto rank = rankOf(c, board, player.id)) ranks[key] = *rank;
            out["ranks"] = ranks;
        }
        return out;
    });
}

nlohmann::json Store::submit(const Player& player, const std::string& runId, const nlohmann::json& body) {
    // All checks come before the first write, so a refused submission leaves the run issued and
    // the player may try again until it expires.
    if (!body.is_object()) throw badRequest("submission: expected {\"score\": N, \"replay\": \"...\"}");
    const nlohmann::json scoreValue = body.value("score", nlohmann::json());
    auto score = wholeNumber(scoreValue);
    if (!score) throw refused("score: not a whole number");
    if (*score < 0) throw refused("score: negative");
    const nlohmann::json replayValue = body.value("replay", nlohmann::json());
    if (!replayValue.is_string()) throw refused("replay: missing (the replay file's text)");
    // A reference into replayValue, not a copy; replayValue has to live until the text is stored
    // below.
    const std::string& text = replayValue.get_ref<const std::string&>();
    if (auto frames = endFrames(text); frames && *frames > config_.maxFrames)
        throw refused("frames: longer than any real game (at most " + std::to_string(config_.maxFrames) + ")");
    ReplayRead read = parseReplay(text);
    if (!read.replay) throw refused("replay: " + engine::Json::brief(std::string_view(read.error)));
    const Replay& replay = *read.replay;

    if (!isLowerHex(runId, 16)) throw refused("run: unknown run");
    Rows rows = db_.lease()->query(
        "SELECT seed, width, height, challenge, expires_ms, status FROM runs WHERE id = ? AND player_id = ?",
        {runId, player.id});
    if (rows.empty()) throw refused("run: unknown run");
    const Row& run = rows[0];
    if (run.text(5) != "issued") throw ApiError(409, "conflict", "run: already submitted");
    if (nowMs() > run.integer(4)) throw refused("run: expired");
    if (replay.run != runId || replay.player != player.id) throw refused("run: the replay belongs to another run");
    // The seed is stored as decimal text, so the replay's number is turned into text for the
    // comparison.
    if (std::to_string(replay.seed) != run.text(0)) throw refused("seed: not the seed issued for this run");
    // Compares the bits, so a step that is merely close is refused.
    if (std::memcmp(&replay.step, &kStandardStep, sizeof(float)) != 0) throw refused("step: not the standard step");
    if (replay.width != run.integer(1) || replay.height != run.integer(2))
        throw refused("size: not the size the run was issued for");
    if (!isContentScene(config_.contentRoot, replay.firstScene))
        throw refused("scene: not a scene of the game's content");
    // The run's row holds neither program nor content, so both are compared with the present
    // configuration. A run issued before either changed is refused here.
    if (replay.program != config_.program) throw refused("program: other version");
    if (replay.contentDigest != config_.contentDigest) throw refused("content: other content or settings");
    if (replay.challenge != run.text(3)) throw refused("challenge: not this run's challenge");
    // The early test lets a text through when it finds no readable end line; this one uses the
    // count the parser settled on.
    if (replay.frames > config_.maxFrames)
        throw refused("frames: longer than any real game (at most " + std::to_string(config_.maxFrames) + ")");

    db_.transact(true, [&](Connection& c) {
        // Two submissions of one run can both pass the status check above. The condition in this
        // UPDATE lets just one of them change the row; the other counts 0 changes and gets the 409
        // before it inserts anything. The count must be read before another statement changes
        // rows.
        c.query("UPDATE runs SET status = 'queued', score = ? WHERE id = ? AND status = 'issued'", {*score, runId});
        if (c.changes() != 1) throw ApiError(409, "conflict", "run: already submitted");
        c.query("INSERT INTO submissions (run_id, score, replay, state, queued_ms) VALUES (?, ?, ?, 'queued', ?)",
                {runId, *score, text, nowMs()});
    });
    return {{"runId", runId}, {"status", "queued"}};
}

// ---------------------------------------------------------------- the queue

std::optional<Claim> Store::claim(const std::string& worker, std::int64_t claimMs) {
    // On Postgres several workers may claim at once: SKIP LOCKED makes each pass over rows another
    // is taking. SQLite has a single writer at a time and needs no such clause.
    const bool postgres = db_.dialect() == Dialect::Postgres;
    // Waiting first, oldest first; then a claim whose worker let its time run out.
    const std::string pick =
        std::string("SELECT run_id, score, replay, attempts FROM submissions WHERE state IN ('queued', 'verifying') "
                    "AND (state = 'queued' OR claim_expires_ms < ?) ORDER BY queued_ms LIMIT 1") +
        (postgres ? " FOR UPDATE SKIP LOCKED" : "");
    // One transaction per pass. A submission that has used up its tries is closed in its own pass,
    // and the next pass looks for another; the loop ends with a claim or with nothing left to
    // take.
    for (;;) {
        std::optional<Claim> taken;
        bool givenUp = false;
        db_.transact(true, [&](Connection& c) {
            const std::int64_t now = nowMs();
            // Sorting is by queued_ms alone, so a run-out claim queued at 100 is picked before a
            // waiting submission queued at 200.
            Rows rows = c.query(pick, {now});
            if (rows.empty()) return;
            Claim cl{rows[0].text(0), rows[0].integer(1), rows[0].text(2), rows[0].integer(3) + 1};
            // The attempt number counts this handing out as well. With a limit of 3, the third
            // claim has attempt 3 and goes ahead; if that one runs out too, the next pass sees 4
            // and refuses the run.
            if (cl.attempt > config_.maxAttempts) {
                // Its verifications never came back: refused, so the queue moves on.
                c.query("UPDATE submissions SET state = 'done', claimed_by = NULL WHERE run_id = ?", {cl.runId});
                c.query("UPDATE runs SET status = 'refused', reason = ? WHERE id = ?",
                        {"verification: no verifier finished it in " + std::to_string(config_.maxAttempts) + " tries",
                         cl.runId});
                givenUp = true;
                return;
            }
            c.query("UPDATE submissions SET state = 'verifying', claimed_by = ?, claim_expires_ms = ?, attempts = ? "
                    "WHERE run_id = ?",
                    {worker, now + claimMs, cl.attempt, cl.runId});
            c.query("UPDATE runs SET status = 'verifying' WHERE id = ?", {cl.runId});
            taken = std::move(cl);
        });
        if (!givenUp) return taken;
    }
}

// The deadline itself is not tested. A worker that is late may still finish, as long as no other
// has claimed the submission since; otherwise the call does nothing.
void Store::finish(const std::string& worker, const Claim& claim, bool ranked, const std::string& reason) {
    db_.transact(true, [&](Connection& c) {
        // A claim that ran out and went to another worker is that worker's now.
        Rows mine =
            c.query("SELECT queued_ms FROM submissions WHERE run_id = ? AND state = 'verifying' AND claimed_by = ?",
                    {claim.runId, worker});
        if (mine.empty()) return;
        // The score's time is when it was queued, not when it was verified, so a slow or repeated
        // verification does not cost a player the tie against an equal score.
        const std::int64_t achieved = mine[0].integer(0);
        c.query("UPDATE submissions SET state = 'done', claim_expires_ms = NULL WHERE run_id = ?", {claim.runId});
        if (!ranked) {
            c.query("UPDATE runs SET status = 'refused', reason = ? WHERE id = ?", {reason, claim.runId});
            return;
        }
        Rows run = c.query("SELECT player_id, day, challenge FROM runs WHERE id = ?", {claim.runId});
        c.query("UPDATE runs SET status = 'ranked', reason = NULL WHERE id = ?", {claim.runId});
        std::vector<std::string> boards{"all", "day/" + run[0].text(1)};
        if (!run[0].isNull(2)) boards.push_back("challenge/" + run[0].text(2));
        // A board keeps one row per player, the best. The comparison is strict: with 500 stored,
        // another 500 changes nothing and the earlier time stays, while 620 replaces score, time
        // and run together.
        for (const std::string& board : boards)
            c.query("INSERT INTO scores (board, player_id, score, achieved_ms, run_id) VALUES (?, ?, ?, ?, ?) "
                    "ON CONFLICT (board, player_id) DO UPDATE SET score = excluded.score, "
                    "achieved_ms = excluded.achieved_ms, run_id = excluded.run_id WHERE excluded.score > scores.score",
                    {board, run[0].text(0), claim.score, achieved, claim.runId});
    });
}

void Store::renew(const std::string& worker, const Claim& claim, std::int64_t claimMs) {
    // The new deadline counts from now, not from the old one. If the claim has gone to another
    // worker no row matches, and the caller is not told.
    db_.lease()->query(
        "UPDATE submissions SET claim_expires_ms = ? WHERE run_id = ? AND state = 'verifying' AND claimed_by = ?",
        {nowMs() + claimMs, claim.runId, worker});
}

void Store::release(const std::string& worker, const Claim& claim) {
    db_.transact(true, [&](Connection& c) {
        // Handing a claim back does not use up a try: claimed as attempt 2, the row returns to 1
        // and the next claim is attempt 2 again. queued_ms is untouched, so it keeps its place in
        // the queue.
        c.query("UPDATE submissions SET state = 'queued', claimed_by = NULL, claim_expires_ms = NULL, attempts = ? "
                "WHERE run_id = ? AND state = 'verifying' AND claimed_by = ?",
                {claim.attempt - 1, claim.runId, worker});
        // Only if the submission really was this worker's does the run go back too; otherwise a
        // late release would mark as queued a run that another worker is verifying or has
        // finished.
        if (c.changes() == 1) c.query("UPDATE runs SET status = 'queued' WHERE id = ?", {claim.runId});
    });
}

// ---------------------------------------------------------------- boards

nlohmann::json Store::board(const std::string& name, int limit, const std::string& playerId) {
    std::string board = name;
    const std::string today = utcDay(nowMs());
    // Turns "day/today" and "challenge/today" into the board of the present UTC day, the form
    // finish writes. Names with neither prefix pass through unchanged and are judged after the
    // loop.
    for (const char* prefix : {"day/", "challenge/"}) {
        if (board.rfind(prefix, 0) != 0) continue;
        std::string day = board.substr(std::strlen(prefix));
        if (day == "today") day = today;
        if (!isDay(day)) throw ApiError(404, "not_found", "board: no such board");
        board = prefix + day;
    }
    if (board != "all" && board.rfind("day/", 0) != 0 && board.rfind("challenge/", 0) != 0)
        throw ApiError(404, "not_found", "board: no such board");
    // Single statements without a transaction: each is consistent in itself, and a board read is
    // the server's most frequent request (one statement for the top, three more for a player).
    Database::Lease c = db_.lease();
    // The total starts at 0 because an empty board returns no row that could carry the count.
    nlohmann::json out = {{"board", board}, {"total", 0}};
    // The total rides along with the top (a window over the whole board, taken before the limit).
    Rows top =
        c->query("SELECT s.player_id, p.name, s.score, COUNT(*) OVER () FROM scores s JOIN players p ON "
                 "p.id = s.player_id WHERE s.board = ? ORDER BY s.score DESC, s.achieved_ms, s.player_id LIMIT ?",
                 {board, std::int64_t{limit}});
    nlohmann::json list = nlohmann::json::array();
    std::int64_t rank = 0;
    // Scores 90, 80, 80, 70 get 1, 2, 2, 4: the third row keeps the rank of the second, the fourth
    // takes its own position. This agrees with the ranks that rankOf counts in SQL.
    for (std::size_t i = 0; i < top.size(); ++i) {
        // Equal scores share the rank of the first of them.
        if (i == 0 || top[i].integer(2) != top[i - 1].integer(2)) rank = static_cast<std::int64_t>(i) + 1;
        list.push_back(entry(rank, top[i]));
    }
    if (!top.empty()) out["total"] = top[0].integer(3);
    out["top"] = list;
    // A missing or malformed player id is no error; the answer then simply has no "me" part.
    if (playerId.empty() || !isLowerHex(playerId, 16)) return out;
    // Each row with its rank: one more than the scores above it.
    const std::string ranked = "SELECT s.player_id, p.name, s.score, (SELECT COUNT(*) FROM scores x WHERE x.board = "
                               "s.board AND x.score > s.score) + 1, s.achieved_ms FROM scores s JOIN players p ON "
                               "p.id = s.player_id WHERE s.board = ? ";
    Rows mine = c->query(ranked + "AND s.player_id = ?", {board, playerId});
    if (mine.empty()) return out;
    const std::int64_t score = mine[0].integer(2), at = mine[0].integer(4);
    // Takes the two rows just above the player. The board's order is score down, then time up,
    // then id up, so "above" means a higher score, or an equal one with an earlier time, or the
    // same time with a smaller id. The sort is the exact reverse of the board's, so that LIMIT 2
    // keeps the nearest rows and not the leaders.
    Rows above = c->query(ranked + "AND (s.score > ? OR (s.score = ? AND (s.achieved_ms < ? OR (s.achieved_ms = ? AND "
                                   "s.player_id < ?)))) ORDER BY s.score, s.achieved_ms DESC, s.player_id DESC LIMIT 2",
                          {board, score, score, at, at, playerId});
    // The mirror image for the rows just below, sorted in board order, so the nearest come first.
    // If the tie rules change, the top query and both of these must change together.
    Rows below = c->query(ranked + "AND (s.score < ? OR (s.score = ? AND (s.achieved_ms > ? OR (s.achieved_ms = ? AND "
                                   "s.player_id > ?)))) ORDER BY s.score DESC, s.achieved_ms, s.player_id LIMIT 2",
                          {board, score, score, at, at, playerId});
    nlohmann::json around = nlohmann::json::array();
    // Fits only rows of the ranked queries, where column 3 is the rank; in the top query the same
    // column is the total.
    auto rankedEntry = [](const Row& r) { return entry(r.integer(3), r); };
    // The rows above came nearest first and are turned round. On a board A, B, C, D, E with the
    // player at D, the query gives C, B and the list reads B, C, D, E.
    for (auto it = above.rbegin(); it != above.rend(); ++it) around.push_back(rankedEntry(*it));
    around.push_back(rankedEntry(mine[0]));
    for (const Row& r : below) around.push_back(rankedEntry(r));
    out["me"] = {{"rank", mine[0].integer(3)}, {"score", score}, {"around", around}};
    return out;
}

nlohmann::json Store::challengeToday() {
    const std::string day = utcDay(nowMs());
    // endsAt is the next UTC midnight, when the challenge changes. A run already issued may be
    // submitted a little longer, since issueRun allows up to one hour past it.
    return {{"day", day}, {"endsAt", dayStartMs(day) + kDayMs}};
}

} // namespace gd::server
