#pragma once
// The server's one door to its database: SQLite (the embedded default) or PostgreSQL, behind
// one small interface, spoken in one SQL dialect that both accept. Statements are written with
// "?" placeholders and their values are always passed separately (never pasted into the text);
// the PostgreSQL side numbers the placeholders ($1, $2, ...) itself. The only words that
// differ are an auto-numbered key column, which migrations write as {id} (see idColumn).
//
// Threads: a Database is shared by all request threads. It keeps a pool of connections; each
// transaction leases one for its whole life, so no connection is used by two threads at once.
// Failures are exceptions (DbError and its kinds), caught at the request's edge.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

/// A value bound to a placeholder: NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, int64_t, std::string>;
using SqlParams = std::vector<SqlValue>;

/// Any failure of the database.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// A conflict with another writer that a fresh try of the whole transaction may not meet
/// (SQLite busy or locked, PostgreSQL serialization failure or deadlock).
class DbConflict : public DbError {
public:
    using DbError::DbError;
};
/// A UNIQUE or PRIMARY KEY constraint refused the change.
class DbDuplicate : public DbError {
public:
    using DbError::DbError;
};

/// One row of a result: each cell NULL or its text form.
struct SqlRow {
    std::vector<std::optional<std::string>> cells;

    bool isNull(size_t i) const { return !cells.at(i).has_value(); }
    /// The cell as an integer (NULL or not a number: 0).
    int64_t integer(size_t i) const;
    /// The cell's text (NULL: empty).
    std::string text(size_t i) const;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t changes = 0;  ///< rows inserted, updated or deleted by the statement
};

/// One open connection; used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;
    virtual SqlResult exec(const std::string& sql, const SqlParams& params) = 0;
    /// Starts a transaction; a writing one (SQLite takes its write lock at once, so two
    /// writers queue instead of deadlocking), or one that only reads.
    virtual void begin(bool writes) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    /// False once the connection broke; the pool then drops it.
    virtual bool usable() const { return true; }
};

/// The statements of one transaction, on the connection it leased.
class Tx {
public:
    explicit Tx(Connection& c) : c_(c) {}
    SqlResult exec(const std::string& sql, const SqlParams& params = {}) { return c_.exec(sql, params); }
    /// The first row, if any.
    std::optional<SqlRow> one(const std::string& sql, const SqlParams& params = {});

private:
    Connection& c_;
};

class Database {
public:
    virtual ~Database() = default;

    /// Opens "sqlite:PATH" or "postgresql:CONNINFO" (a libpq connection string or URI) and
    /// brings its schema to the latest version. Throws DbError with the reason.
    static std::unique_ptr<Database> open(const std::string& url);

    /// Runs body in one transaction, committed when it returns and rolled back when it throws.
    /// A DbConflict is retried with the whole body (a few times, with a short pause); so body
    /// must do nothing outside the database that it could not do twice.
    template <class Body>
    auto transaction(Body body) -> decltype(body(std::declval<Tx&>())) {
        return run(true, body);
    }
    /// The same for a body that only reads.
    template <class Body>
    auto reading(Body body) -> decltype(body(std::declval<Tx&>())) {
        return run(false, body);
    }

    /// "INTEGER PRIMARY KEY" for SQLite, "BIGSERIAL PRIMARY KEY" for PostgreSQL.
    virtual const char* idColumn() const = 0;
    /// "sqlite" or "postgresql".
    virtual const char* kind() const = 0;

protected:
    virtual std::unique_ptr<Connection> connect() = 0;
    /// Serialises schema changes between instances sharing the database (inside a transaction).
    virtual void lockSchema(Tx& tx) = 0;
    void migrate();

private:
    template <class Body>
    auto run(bool writes, Body body) -> decltype(body(std::declval<Tx&>()));
    std::unique_ptr<Connection> lease();
    void giveBack(std::unique_ptr<Connection> c);
    void pauseBeforeRetry(int attempt);

    std::mutex mutex_;  // guards idle_
    std::vector<std::unique_ptr<Connection>> idle_;
};

template <class Body>
auto Database::run(bool writes, Body body) -> decltype(body(std::declval<Tx&>())) {
    constexpr int kTries = 12;
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<Connection> c = lease();
        try {
            c->begin(writes);
            Tx tx(*c);
            if constexpr (std::is_void_v<decltype(body(tx))>) {
                body(tx);
                c->commit();
                giveBack(std::move(c));
                return;
            } else {
                auto result = body(tx);
                c->commit();
                giveBack(std::move(c));
                return result;
            }
        } catch (const DbConflict&) {
            c->rollback();
            giveBack(std::move(c));
            if (attempt == kTries) throw;
            pauseBeforeRetry(attempt);
        } catch (...) {
            c->rollback();
            giveBack(std::move(c));
            throw;
        }
    }
}

std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& conninfo);

}  // namespace server
