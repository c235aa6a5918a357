// SQLite: one file, write-ahead log with full sync, so that a result answered as stored
// survives a killed process or a lost power supply. A writing transaction takes the write lock
// when it begins, so two writers never deadlock. Writers of this process queue on a mutex
// first: SQLite's own wait for a busy lock sleeps in steps of up to 100 ms, which would make
// the slowest uploads wait far longer than the writes before them took. Other processes on
// the same file still meet the busy time-out.

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "server/Database.h"

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
    const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DbConflict(message);
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) throw DbDuplicate(message);
    throw DbError(message);
}

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& path, std::mutex& writers) : writers_(writers) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message =
                "can't open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
            sqlite3_close(db_);
            throw DbError(message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    SqlResult exec(const std::string& sql, const SqlParams& params) override {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
        if (rc != SQLITE_OK) fail(db_, rc, "prepare");
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        bind(raw, params);
        SqlResult result;
        const int columns = sqlite3_column_count(raw);
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            SqlRow row;
            row.cells.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
                if (text)
                    row.cells.emplace_back(std::string(text, sqlite3_column_bytes(raw, i)));
                else
                    row.cells.emplace_back(std::nullopt);
            }
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) fail(db_, rc, "step");
        result.changes = sqlite3_changes(db_);
        return result;
    }

    void begin(bool writes) override {
        if (writes) writing_ = std::unique_lock<std::mutex>(writers_);
        try {
            run(writes ? "BEGIN IMMEDIATE" : "BEGIN");
        } catch (...) {
            if (writing_) writing_.unlock();
            throw;
        }
    }
    void commit() override {
        run("COMMIT");
        if (writing_) writing_.unlock();
    }
    void rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (writing_) writing_.unlock();
    }

private:
    void run(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(db_, rc, sql);
    }

    void bind(sqlite3_stmt* stmt, const SqlParams& params) {
        for (size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                rc = sqlite3_bind_int64(stmt, at, *n);
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                rc = sqlite3_bind_null(stmt, at);
            }
            if (rc != SQLITE_OK) fail(db_, rc, "bind");
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex& writers_;                   // the database's, shared by its connections
    std::unique_lock<std::mutex> writing_;  // held from a writing BEGIN to its end
};

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
    const char* idColumn() const override { return "INTEGER PRIMARY KEY"; }
    const char* kind() const override { return "sqlite"; }

protected:
    std::unique_ptr<Connection> connect() override {
        return std::make_unique<SqliteConnection>(path_, writers_);
    }
    void lockSchema(Tx&) override {}  // BEGIN IMMEDIATE already holds the only write lock

private:
    std::string path_;
    std::mutex writers_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) {
    if (path.empty()) throw DbError("sqlite: needs a file path");
    return std::make_unique<SqliteDatabase>(path);
}

}  // namespace server
