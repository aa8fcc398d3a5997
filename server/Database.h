// The server's database: one small interface over SQLite (one file, WAL) and PostgreSQL, so the
// rest of the server speaks plain SQL with bound parameters and never builds a query from what
// a client sent. SQL is written with "?" placeholders; the PostgreSQL connection numbers them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace gd::server {

// A bound parameter or a column value.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Row {
    std::vector<Value> columns;
    bool isNull(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(columns.at(i)); }
    // The column as text (a number in decimal, null as "").
    std::string text(std::size_t i) const;
    // The column as a whole number (text is parsed; null and anything else is 0).
    std::int64_t integer(std::size_t i) const;
};
using Rows = std::vector<Row>;

enum class Dialect { Sqlite, Postgres };

// One connection, used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement with its parameters bound; returns the rows it gives (none for a write).
    // Throws DbError.
    virtual Rows query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Rows the last statement changed.
    virtual std::int64_t changes() = 0;
    // Runs statements separated by ";" that take no parameters (the migrations).
    virtual void script(std::string_view sql) = 0;
    // A transaction that writes takes the write lock at once (SQLite's BEGIN IMMEDIATE), so two
    // writers never deadlock upgrading a read.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Whether a failed query left the connection unusable (it is then not reused).
    virtual bool broken() const { return false; }
};

// Commits on commit(), rolls back otherwise.
class Transaction {
public:
    Transaction(Connection& c, bool write) : c_(c) { c_.begin(write); }
    ~Transaction() {
        if (!done_) try {
                c_.rollback();
            } catch (...) {
            }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        c_.commit();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

// Where the data lives: "postgresql://..." (or "postgres://...") for PostgreSQL, anything else is
// the path of an SQLite file. Hands out connections from a pool; migrates the schema once.
class Database {
public:
    explicit Database(std::string url);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return dialect_; }
    // Where it is, for messages: the file's path, or the PostgreSQL address without its password.
    std::string describe() const;

    // A pooled connection, returned to the pool when the lease ends.
    class Lease {
    public:
        Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
        Lease(Lease&& o) noexcept : db_(o.db_), c_(std::move(o.c_)) {}
        ~Lease();
        Connection& operator*() const { return *c_; }
        Connection* operator->() const { return c_.get(); }

    private:
        Database* db_;
        std::unique_ptr<Connection> c_;
    };
    Lease lease();

    // Brings the schema up to the newest migration (server/migrations), in one transaction.
    void migrate();

    // Runs `work(Connection&)` in a transaction on a pooled connection and commits; an exception
    // rolls it back and goes on to the caller.
    template <class F>
    auto transact(bool write, F&& work) {
        Lease c = lease();
        Transaction tx(*c, write);
        if constexpr (std::is_void_v<decltype(work(*c))>) {
            work(*c);
            tx.commit();
        } else {
            auto result = work(*c);
            tx.commit();
            return result;
        }
    }

private:
    std::unique_ptr<Connection> connect();

    std::string url_;
    Dialect dialect_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

std::unique_ptr<Connection> openSqlite(const std::string& path);
std::unique_ptr<Connection> openPostgres(const std::string& url);

} // namespace gd::server
