// The pool of connections and the migrations.
#include "server/Database.h"

#include <charconv>

#include "server/Migrations.h"

namespace gd::server {

std::string Row::text(std::size_t i) const {
    const Value& v = columns.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return "";
}

std::int64_t Row::integer(std::size_t i) const {
    const Value& v = columns.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t out = 0;
        std::from_chars(s->data(), s->data() + s->size(), out);
        return out;
    }
    return 0;
}

namespace {
bool isPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}
} // namespace

Database::Database(std::string url)
    : url_(std::move(url)), dialect_(isPostgresUrl(url_) ? Dialect::Postgres : Dialect::Sqlite) {
    // The first connection checks that the database can be reached at all.
    idle_.push_back(connect());
}

Database::~Database() = default;

std::string Database::describe() const {
    if (dialect_ == Dialect::Sqlite) return url_;
    // postgresql://user:secret@host/db -> postgresql://user@host/db
    std::string shown = url_;
    std::size_t scheme = shown.find("://") + 3, at = shown.find('@', scheme);
    if (at != std::string::npos) {
        std::size_t colon = shown.find(':', scheme);
        if (colon != std::string::npos && colon < at) shown.erase(colon, at - colon);
    }
    std::size_t q = shown.find('?');
    if (q != std::string::npos) shown.erase(q);
    return shown;
}

std::unique_ptr<Connection> Database::connect() {
    return dialect_ == Dialect::Postgres ? openPostgres(url_) : openSqlite(url_);
}

Database::Lease Database::lease() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    return Lease(*this, connect());
}

Database::Lease::~Lease() {
    if (!c_ || c_->broken()) return;
    std::lock_guard lock(db_->mutex_);
    db_->idle_.push_back(std::move(c_));
}

void Database::migrate() {
    Lease c = lease();
    c->script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    Transaction tx(*c, true);
    // One migrating process at a time; the others find the work done.
    if (dialect_ == Dialect::Postgres) c->query("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
    Rows done = c->query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    const std::int64_t applied = done.empty() ? 0 : done[0].integer(0);
    for (const Migration& m : migrations()) {
        if (m.version <= applied) continue;
        c->script(m.sql);
        c->query("INSERT INTO schema_migrations (version, name) VALUES (?, ?)", {std::int64_t{m.version}, m.name});
    }
    tx.commit();
}

} // namespace gd::server
