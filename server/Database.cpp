/*
 * Opens a database by its URL scheme, pools its connections and brings its schema up to date.
 * Database::run leases a connection per transaction, gives it back afterwards and pauses between
 * tries after a conflict. open runs migrate before handing the database out, so callers meet the
 * latest schema.
 */
#include "server/Database.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "server/Schema.h"

namespace server {

int64_t SqlRow::integer(size_t i) const {
    const auto& cell = cells.at(i);
    return cell ? std::strtoll(cell->c_str(), nullptr, 10) : 0;
}

std::string SqlRow::text(size_t i) const {
    const auto& cell = cells.at(i);
    return cell ? *cell : std::string();
}

// Runs the whole statement and drops the rows after the first.
std::optional<SqlRow> Tx::one(const std::string& sql, const SqlParams& params) {
    SqlResult r = c_.exec(sql, params);
    if (r.rows.empty()) return std::nullopt;
    return std::move(r.rows.front());
}

std::unique_ptr<Database> Database::open(const std::string& url) {
    const auto colon = url.find(':');
    const std::string scheme = url.substr(0, colon);
    if (colon == std::string::npos || (scheme != "sqlite" && scheme != "postgresql"))
        throw DbError("the database must be sqlite:PATH or postgresql:CONNINFO");
    const std::string rest = url.substr(colon + 1);
    std::unique_ptr<Database> db = scheme == "sqlite" ? openSqlite(rest) : openPostgres(rest);
    db->migrate();
    return db;
}

// The lock covers just the pool, not connect, so a slow connection does not hold up other threads.
std::unique_ptr<Connection> Database::lease() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    return connect();
}

void Database::giveBack(std::unique_ptr<Connection> c) {
    // A broken connection is destroyed here instead of reaching another transaction.
    if (!c->usable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(c));
}

void Database::pauseBeforeRetry(int attempt) {
    // A growing, jittered pause, so that two writers that met do not meet again in step.
    thread_local std::minstd_rand random(std::random_device{}());
    // Attempt 1 waits 1 to 4 ms; from attempt 7 on the range stays at 1 to 256 ms.
    const int ceiling = 2 << std::min(attempt, 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(random() % ceiling)));
}

void Database::migrate() {
    transaction([this](Tx& tx) {
        // Must come before the version is read, or two instances could both run the same step.
        lockSchema(tx);
        tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const auto row = tx.one("SELECT MAX(version) FROM schema_version");
        // MAX over an empty table gives one row holding NULL, which counts as version 0, so a new
        // database gets all the steps.
        const int64_t current = row && !row->isNull(0) ? row->integer(0) : 0;
        const std::vector<Migration>& steps = migrations();
        for (const Migration& step : steps) {
            if (step.version <= current) continue;
            for (const std::string& statement : step.statements) tx.exec(withDialect(statement, idColumn()));
            tx.exec("INSERT INTO schema_version (version) VALUES (?)", {int64_t{step.version}});
        }
    });
}

}  // namespace server
