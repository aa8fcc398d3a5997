// The SQLite connection: one file in WAL mode (readers never wait for the writer), every commit
// synced, prepared statements kept per connection.
#include "server/Database.h"

#include <sqlite3.h>

#include <map>

namespace gd::server {

namespace {

// Gives the server one SQLite handle behind the Connection interface. A query takes its statement
// from a cache keyed by SQL text, binds the values by position, steps to the end and copies the
// rows out, so the caller holds no SQLite memory. Transactions are plain SQL sent down the same
// path. The handle is opened without SQLite's own mutex, so two threads must not use one
// connection at once.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still leaves a handle, which carries the message and must be
            // closed; it is null when SQLite could not allocate one.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DbError(path + ": cannot open the database: " + why);
        }
        // Another process (a worker, the operator's command) may hold the write lock a moment.
        sqlite3_busy_timeout(db_, 10000);
        // Comes after the busy timeout, since switching the journal mode may have to wait for a
        // lock. Foreign keys are off on a new connection unless asked for.
        script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // sqlite3_close refuses to close a handle that still has unfinalized statements.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        sqlite3_stmt* stmt = prepare(sql);
        // Binding to a statement that is still in mid-step is an error, so the reset comes first.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(stmt, at, *n);
            else if (const auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(stmt, at);
            if (rc != SQLITE_OK) fail("bind");
        }
        Rows rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The cached statement must not stay active; the reset keeps the step's error, so
                // fail() still reports it.
                sqlite3_reset(stmt);
                fail("query");
            }
            Row row;
            const int n = sqlite3_column_count(stmt);
            row.columns.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: row.columns.emplace_back(nullptr); break;
                case SQLITE_INTEGER: row.columns.emplace_back(std::int64_t{sqlite3_column_int64(stmt, c)}); break;
                default: {
                    // The text call comes before the byte count, because it may convert the value
                    // (a float, say) and the count must be that of the converted text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.columns.emplace_back(
                        std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

    std::int64_t changes() override { return sqlite3_changes64(db_); }

    void script(std::string_view sql) override {
        char* err = nullptr;
        if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "error";
            sqlite3_free(err);
            throw DbError("database: " + why);
        }
    }

    // BEGIN IMMEDIATE takes the write lock at once, so waiting happens here and not halfway
    // through a transaction that has already read.
    void begin(bool write) override { query(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() override {
        // Some errors make SQLite roll back by itself; a second ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(db_)) query("ROLLBACK", {});
    }

private:
    sqlite3_stmt* prepare(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            fail("prepare");
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }
    [[noreturn]] void fail(const char* what) {
        throw DbError(std::string("database ") + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

} // namespace gd::server
