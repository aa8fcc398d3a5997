// The preference store kept in one SQLite file: every write is on disk when the call returns,
// and a damaged or foreign file is moved aside instead of stopping the program.
#pragma once

#include "engine/prefs/PreferenceStore.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Marks a database file as ours (SQLite's application id, "GDPF") and the layout of its
    // single table "prefs"(key TEXT PRIMARY KEY, kind TEXT, value) (SQLite's user version).
    static constexpr std::int32_t kApplicationId = 0x47445046;
    static constexpr std::int32_t kFormatVersion = 1;

    // Opens PATH, creating its folders and the file as needed, and always returns a usable
    // store:
    // - a file that is not a preference store of ours (not a database, damaged, another
    //   program's database, another format version) is renamed to "<path>.corrupt-<N>" (the
    //   first N not taken, with any -wal/-shm/-journal beside it), one warning names both
    //   paths, and the store starts empty;
    // - a file that can be read but not written gives an in-memory copy of its values;
    // - when no file can be used at all the store is in memory only.
    // The last two log an error saying that changes will not persist.
    static std::unique_ptr<PreferenceStore> open(const std::string& path);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // Reads come from a copy of the file's values loaded at open; the store owns its file
    // while open, so nothing else is expected to change it underneath.
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

    // Each write is one committed, synced transaction. A write that fails (disk full, file
    // removed) logs an error and still changes the values this session reads, so the game
    // stays consistent until it quits.
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    const std::string& path() const { return path_; }

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    struct Statements {
        Statement upsert; // ?1 key, ?2 kind, ?3 value
        Statement remove; // ?1 key
        Statement removeAll;
    };

    SqlitePreferenceStore(std::string path, Database db, Statements statements,
                          std::unique_ptr<MemoryPreferenceStore> values);

    // The outcome of one attempt to open a file: a ready database, or why it cannot be used.
    struct Attempt;
    static Attempt attempt(const std::string& path);

    // Runs a bound statement (BIND_RC is the result of binding it), then clears it; logs a
    // failure naming WHAT was being done, to KEY when there is one.
    void finish(sqlite3_stmt* statement, int bindRc, std::string_view what, std::optional<std::string_view> key);
    int bindUpsert(std::string_view key, const char* kind);

    std::string path_;
    Database db_;
    Statements statements_;
    std::unique_ptr<MemoryPreferenceStore> values_;
    std::mutex writeMutex_; // orders file writes with the matching change to values_
    int failedWrites_ = 0;  // consecutive failures; logging stops after a few until one succeeds
};

} // namespace engine
