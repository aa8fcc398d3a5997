// The PostgreSQL connection on libpq: "?" placeholders numbered $1, $2, ...; every statement
// prepared once per connection and run with its parameters as text.
#include "server/Database.h"

#include <libpq-fe.h>

#include <map>
#include <memory>

namespace gd::server {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// "a = ? AND b = ?" -> "a = $1 AND b = $2". The server's SQL holds no "?" inside literals.
std::string numbered(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            PQfinish(conn_);
            throw DbError("cannot connect to PostgreSQL: " + why);
        }
        // Notices ("relation already exists, skipping") are not the server's log.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::Postgres; }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        const std::string& name = prepare(sql);
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            }
        }
        Result r(
            PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0),
            &PQclear);
        check(r.get(), "query");
        changes_ = 0;
        if (const char* n = PQcmdTuples(r.get()); n && *n) changes_ = std::stoll(n);
        Rows rows;
        const int count = PQntuples(r.get()), columns = PQnfields(r.get());
        rows.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Row row;
            row.columns.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r.get(), i, c))
                    row.columns.emplace_back(nullptr);
                else
                    row.columns.emplace_back(
                        std::string(PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::int64_t changes() override { return changes_; }

    void script(std::string_view sql) override {
        Result r(PQexec(conn_, std::string(sql).c_str()), &PQclear);
        check(r.get(), "script");
    }

    void begin(bool) override { script("BEGIN"); }
    void commit() override { script("COMMIT"); }
    void rollback() override {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) script("ROLLBACK");
    }
    bool broken() const override { return PQstatus(conn_) != CONNECTION_OK; }

private:
    const std::string& prepare(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string name = "gd" + std::to_string(statements_.size() + 1);
        Result r(PQprepare(conn_, name.c_str(), numbered(sql).c_str(), 0, nullptr), &PQclear);
        check(r.get(), "prepare");
        return statements_.emplace(std::string(sql), std::move(name)).first->second;
    }
    void check(PGresult* r, const char* what) {
        ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return;
        std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw DbError(std::string("database ") + what + ": " + why);
    }

    PGconn* conn_;
    std::map<std::string, std::string, std::less<>> statements_;
    std::int64_t changes_ = 0;
};

} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& url) { return std::make_unique<PostgresConnection>(url); }

} // namespace gd::server
