// Opening, checking, loading and writing the SQLite preferences file; moving aside files that
// are not ours and falling back to memory when no file can be used.
#include "engine/prefs/SqlitePreferenceStore.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// How values are kept: the kind column names the type and the value column holds it as an
// SQLite INTEGER, REAL or TEXT. The value column is declared BLOB so SQLite never converts
// what it is given (a text "5" stays text). SQLite stores a NaN REAL as NULL, so a float row
// whose value is NULL reads back as NaN.
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindString = "string";

// Another instance of the program (or a backup tool) may hold the file's lock for a moment.
constexpr int kBusyTimeoutMs = 2000;
// Names tried for a moved-aside file: "<path>.corrupt-1" up to this number.
constexpr int kMaxAsideNumber = 1000;
// Consecutive write failures logged before the log goes quiet until a write succeeds.
constexpr int kLoggedFailures = 10;
// Longest key shown in a log line.
constexpr std::size_t kShownKeyLength = 120;

using TempStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string sqliteMessage(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// A key or kind as it appears in a log line: quoted, control bytes escaped, long ones cut.
std::string shownText(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShownKeyLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kShownKeyLength) out += "...";
    out += '"';
    return out;
}

// SQLite takes a null pointer as SQL NULL; an empty view may have one.
const char* textData(std::string_view text) { return text.data() != nullptr ? text.data() : ""; }

int prepare(sqlite3* db, const char* sql, TempStatement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    out.reset(raw);
    return rc;
}

// Runs a statement that yields one integer.
int queryInteger(sqlite3* db, const char* sql, std::int64_t& out) {
    TempStatement statement(nullptr, sqlite3_finalize);
    int rc = prepare(db, sql, statement);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(statement.get(), 0);
    return SQLITE_OK;
}

// Reads every page once: finds bytes that are not a database and damaged pages. PROBLEM gets
// SQLite's first complaint, or stays empty when the file is sound. The file is small, so
// this costs little at start-up.
int quickCheck(sqlite3* db, std::string& problem) {
    TempStatement statement(nullptr, sqlite3_finalize);
    int rc = prepare(db, "PRAGMA quick_check(1)", statement);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    const std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    if (result != "ok") problem = result;
    return SQLITE_OK;
}

// True when table "prefs" has exactly the columns key (the primary key), kind and value.
int hasExpectedColumns(sqlite3* db, bool& expected) {
    TempStatement statement(nullptr, sqlite3_finalize);
    int rc = prepare(db, "PRAGMA table_info(prefs)", statement);
    if (rc != SQLITE_OK) return rc;
    static const char* const names[] = {"key", "kind", "value"};
    int column = 0;
    expected = true;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(statement.get(), 1);
        const bool primaryKey = sqlite3_column_int(statement.get(), 5) != 0;
        if (column >= 3 || name == nullptr || std::string_view(reinterpret_cast<const char*>(name)) != names[column] ||
            primaryKey != (column == 0)) {
            expected = false;
        }
        ++column;
    }
    if (column != 3) expected = false;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const char* storageName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
    }
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)};
}

// Copies the file's rows into VALUES. A row this program would never write (an unknown kind,
// a value of the wrong storage class or out of range, as a hand edit could leave) is left in
// the file, skipped here and named in a warning.
int loadValues(sqlite3* db, const std::string& path, MemoryPreferenceStore& values) {
    TempStatement statement(nullptr, sqlite3_finalize);
    int rc = prepare(db, "SELECT key, kind, value FROM prefs", statement);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* row = statement.get();
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        const std::string key(columnText(row, 0));
        const std::string kind(columnText(row, 1));
        const int type = sqlite3_column_type(row, 2);
        std::optional<std::string> problem;
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            const std::int64_t value = sqlite3_column_int64(row, 2);
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
                problem = "integer " + std::to_string(value) + " is out of range";
            } else {
                values.setInt(key, static_cast<std::int32_t>(value));
            }
        } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
            const double value =
                type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(row, 2);
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
                char shown[32];
                std::snprintf(shown, sizeof shown, "%g", value);
                problem = std::string("real ") + shown + " is out of range";
            } else {
                values.setFloat(key, static_cast<float>(value));
            }
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            values.setString(key, columnText(row, 2));
        } else {
            problem = "kind " + shownText(kind) + " with a " + storageName(type) + " value";
        }
        if (problem)
            Log::warning("Preferences: " + Json::briefPath(path) + ": ignored entry " + shownText(key) + " (" +
                         *problem + ")");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Journal: write-ahead log with synchronous=FULL. Each commit appends its pages to the -wal
// file and syncs it once before the call returns, so a committed write survives a crash or a
// kill of the program and a crash of the system. NORMAL would skip that sync and could lose
// the last writes on power loss; the rollback journal with FULL is as safe but syncs the
// journal, the database and the folder on every commit, several times the cost for the same
// guarantee. Where the file system cannot hold a write-ahead log SQLite keeps the rollback
// journal, still with FULL.
int configureJournal(sqlite3* db, const std::string& path) {
    TempStatement statement(nullptr, sqlite3_finalize);
    int rc = prepare(db, "PRAGMA journal_mode=WAL", statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    const std::string mode(rc == SQLITE_ROW ? columnText(statement.get(), 0) : std::string_view("unchanged"));
    if (mode != "wal") {
        Log::debug("Preferences: " + Json::briefPath(path) + ": no write-ahead log (journal mode " + mode +
                   "), using the rollback journal");
    }
    statement.reset();
    return sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

bool nameTaken(const std::string& name) {
    std::error_code ec;
    return fs::symlink_status(name, ec).type() != fs::file_type::not_found;
}

// SQLite's companion files. A database's latest commits may sit only in its -wal file (and an
// interrupted write's undo in its -journal), so they travel with the file they belong to: the
// moved-aside copy stays whole and the new file starts without them.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Renames PATH (and its companions) to the first free "<path>.corrupt-<N>". Never replaces
// an existing file.
bool moveAside(const std::string& path, std::string& aside, std::string& error) {
    for (int n = 1; n <= kMaxAsideNumber; ++n) {
        const std::string candidate = path + ".corrupt-" + std::to_string(n);
        bool taken = nameTaken(candidate);
        for (const char* suffix : kCompanionSuffixes) taken = taken || nameTaken(candidate + suffix);
        if (taken) continue;

        std::error_code ec;
        fs::rename(path, candidate, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        aside = candidate;
        for (const char* suffix : kCompanionSuffixes) {
            const std::string companion = path + suffix;
            if (!nameTaken(companion)) continue;
            fs::rename(companion, candidate + suffix, ec);
            if (ec) {
                error = "moved the file to " + candidate + " but not " + companion + ": " + ec.message();
                return false;
            }
        }
        return true;
    }
    error = "every name up to " + Json::briefPath(path + ".corrupt-" + std::to_string(kMaxAsideNumber)) + " is taken";
    return false;
}

std::unique_ptr<PreferenceStore> inMemory(const std::string& problem) {
    Log::error("Preferences: " + problem + "; using an in-memory store, changes will not persist");
    return std::make_unique<MemoryPreferenceStore>();
}

} // namespace

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

struct SqlitePreferenceStore::Attempt {
    enum class Outcome { Ready, ReadOnly, NotAStore, Failed };
    Outcome outcome = Outcome::Failed;
    std::string reason; // why the file cannot be used, for NotAStore and Failed
    Database db;
    Statements statements;
    std::unique_ptr<MemoryPreferenceStore> values;
};

SqlitePreferenceStore::Attempt SqlitePreferenceStore::attempt(const std::string& path) {
    using Outcome = Attempt::Outcome;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    // The connection closes when DB goes out of scope, so a failure returns only its reason.
    auto failure = [&](int code) {
        Attempt a;
        a.outcome = isDamage(code) ? Outcome::NotAStore : Outcome::Failed;
        a.reason = sqliteMessage(raw, code);
        return a;
    };
    auto notAStore = [](std::string reason) {
        Attempt a;
        a.outcome = Outcome::NotAStore;
        a.reason = std::move(reason);
        return a;
    };
    if (rc != SQLITE_OK) return failure(rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    std::string problem;
    if ((rc = quickCheck(raw, problem)) != SQLITE_OK) return failure(rc);
    if (!problem.empty()) return notAStore("damaged: " + problem);

    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
    if ((rc = queryInteger(raw, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = queryInteger(raw, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = queryInteger(raw, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
        return failure(rc);
    }
    const bool readOnly = sqlite3_db_readonly(raw, "main") == 1;
    const bool fresh = objects == 0 && applicationId == 0;
    if (fresh) {
        if (!readOnly) {
            const std::string schema =
                "BEGIN;"
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value BLOB);"
                "PRAGMA application_id = " +
                std::to_string(kApplicationId) +
                ";"
                "PRAGMA user_version = " +
                std::to_string(kFormatVersion) +
                ";"
                "COMMIT;";
            if ((rc = sqlite3_exec(raw, schema.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
                Attempt a = failure(rc);
                a.reason = "cannot create its table: " + a.reason;
                return a;
            }
        }
    } else if (applicationId != kApplicationId) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08llx", static_cast<unsigned long long>(applicationId & 0xffffffff));
        return notAStore(std::string("not a preferences file: application id ") + id);
    } else if (version != kFormatVersion) {
        return notAStore("format version " + std::to_string(version) + " is not " + std::to_string(kFormatVersion));
    } else {
        bool expected = false;
        if ((rc = hasExpectedColumns(raw, expected)) != SQLITE_OK) return failure(rc);
        if (!expected) return notAStore("table prefs lacks the columns key, kind, value");
    }

    auto values = std::make_unique<MemoryPreferenceStore>();
    if (!fresh && (rc = loadValues(raw, path, *values)) != SQLITE_OK) return failure(rc);

    Attempt a;
    a.values = std::move(values);
    if (readOnly) {
        a.outcome = Outcome::ReadOnly;
        return a;
    }
    if ((rc = configureJournal(raw, path)) != SQLITE_OK) return failure(rc);
    auto prepareKept = [&](const char* sql, Statement& out) {
        sqlite3_stmt* statement = nullptr;
        const int result = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        out.reset(statement);
        return result;
    };
    if ((rc = prepareKept("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", a.statements.upsert)) !=
            SQLITE_OK ||
        (rc = prepareKept("DELETE FROM prefs WHERE key = ?1", a.statements.remove)) != SQLITE_OK ||
        (rc = prepareKept("DELETE FROM prefs", a.statements.removeAll)) != SQLITE_OK) {
        return failure(rc);
    }
    a.outcome = Outcome::Ready;
    a.db = std::move(db);
    return a;
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(const std::string& path) {
    using Outcome = Attempt::Outcome;
    if (path.empty()) return inMemory("no preferences file was given");

    std::error_code ec;
    fs::path file = fs::absolute(fs::path(path), ec);
    if (ec) file = path;
    // An absolute path is never taken for one of SQLite's special names (":memory:", URIs).
    const std::string filePath = file.string();
    const std::string shown = Json::briefPath(filePath); // for messages
    const fs::path folder = file.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        return inMemory("cannot keep preferences in " + shown + " (cannot create the folder " +
                        Json::briefPath(folder.string()) + ": " + ec.message() + ")");
    }

    Attempt a = attempt(filePath);
    if (a.outcome == Outcome::NotAStore) {
        std::string aside;
        std::string error;
        if (!moveAside(filePath, aside, error)) {
            return inMemory("cannot use " + shown + " (" + a.reason + ") and cannot move it aside (" + error + ")");
        }
        Log::warning("Preferences: " + shown + " is not a usable preferences file (" + a.reason + "); moved it to " +
                     Json::briefPath(aside) + " and started with empty preferences");
        a = attempt(filePath);
    }

    switch (a.outcome) {
    case Outcome::Ready:
        Log::debug("Preferences: opened " + shown + " (" + std::to_string(a.values->size()) + " keys)");
        return std::unique_ptr<PreferenceStore>(
            new SqlitePreferenceStore(filePath, std::move(a.db), std::move(a.statements), std::move(a.values)));
    case Outcome::ReadOnly:
        Log::error("Preferences: " + shown + " cannot be written; its " + std::to_string(a.values->size()) +
                   " keys are used from memory and changes will not persist");
        return std::move(a.values);
    case Outcome::NotAStore:
    case Outcome::Failed: break;
    }
    return inMemory("cannot keep preferences in " + shown + " (" + a.reason + ")");
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, Database db, Statements statements,
                                             std::unique_ptr<MemoryPreferenceStore> values)
    : path_(std::move(path)), db_(std::move(db)), statements_(std::move(statements)), values_(std::move(values)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

std::int32_t SqlitePreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    return values_->getInt(key, defaultValue);
}

float SqlitePreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    return values_->getFloat(key, defaultValue);
}

std::string SqlitePreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    return values_->getString(key, defaultValue);
}

bool SqlitePreferenceStore::hasKey(std::string_view key) const { return values_->hasKey(key); }

int SqlitePreferenceStore::bindUpsert(std::string_view key, const char* kind) {
    sqlite3_stmt* statement = statements_.upsert.get();
    int rc = sqlite3_bind_text64(statement, 1, textData(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(statement, 2, kind, -1, SQLITE_STATIC);
    return rc;
}

void SqlitePreferenceStore::setInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(writeMutex_);
    int rc = bindUpsert(key, kKindInt);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statements_.upsert.get(), 3, value);
    finish(statements_.upsert.get(), rc, "write", key);
    values_->setInt(key, value);
}

void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    std::lock_guard lock(writeMutex_);
    int rc = bindUpsert(key, kKindFloat);
    if (rc == SQLITE_OK) rc = sqlite3_bind_double(statements_.upsert.get(), 3, static_cast<double>(value));
    finish(statements_.upsert.get(), rc, "write", key);
    values_->setFloat(key, value);
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(writeMutex_);
    int rc = bindUpsert(key, kKindString);
    if (rc == SQLITE_OK) {
        rc =
            sqlite3_bind_text64(statements_.upsert.get(), 3, textData(value), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    finish(statements_.upsert.get(), rc, "write", key);
    values_->setString(key, value);
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
    std::lock_guard lock(writeMutex_);
    sqlite3_stmt* statement = statements_.remove.get();
    const int rc = sqlite3_bind_text64(statement, 1, textData(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    finish(statement, rc, "delete", key);
    values_->deleteKey(key);
}

void SqlitePreferenceStore::deleteAll() {
    std::lock_guard lock(writeMutex_);
    finish(statements_.removeAll.get(), SQLITE_OK, "delete all keys", std::nullopt);
    values_->deleteAll();
}

void SqlitePreferenceStore::finish(sqlite3_stmt* statement, int bindRc, std::string_view what,
                                   std::optional<std::string_view> key) {
    int rc = bindRc;
    std::string message;
    // In write-ahead-log mode SQLite keeps writing to a file that was deleted or replaced
    // (into its log, lost at close), so that is checked here before each write.
    int moved = 0;
    if (rc == SQLITE_OK && sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0) {
        rc = SQLITE_READONLY_DBMOVED;
        message = "the file was removed or replaced since it was opened";
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && message.empty()) message = sqliteMessage(db_.get(), rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);

    if (rc == SQLITE_DONE) {
        if (failedWrites_ > kLoggedFailures) {
            Log::warning("Preferences: writing to " + Json::briefPath(path_) + " works again; " +
                         std::to_string(failedWrites_) + " writes before this one failed");
        }
        failedWrites_ = 0;
        return;
    }
    ++failedWrites_;
    if (failedWrites_ > kLoggedFailures) return;
    std::string line = "Preferences: cannot " + std::string(what);
    if (key) line += " " + shownText(*key);
    line += " in " + Json::briefPath(path_) + " (" + message + "); the change lasts only until the program quits";
    if (failedWrites_ == kLoggedFailures) line += "; further failures are not logged until a write succeeds";
    Log::error(line);
}

std::unique_ptr<PreferenceStore> openPlatformPreferenceStore(const std::string& path) {
    return SqlitePreferenceStore::open(path);
}

} // namespace engine
