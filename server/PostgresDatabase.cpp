// PostgreSQL through libpqxx, at its default isolation (read committed). The statements the
// server runs are written so that this is enough: balances change by one UPDATE whose WHERE
// re-reads the row under its lock, and a competition closes by one UPDATE that only the first
// of two instances can make. Placeholders "?" become $1, $2, ... here.

#include <pqxx/pqxx>

#include <string>

#include "server/Database.h"

namespace server {

namespace {

// "?" outside quoted text becomes $N, in order.
std::string numberedPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& conninfo) : conn_(open(conninfo)) {}

    SqlResult exec(const std::string& sql, const SqlParams& params) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();  // the request layer refuses NUL characters
            }
        }
        return translate([&] {
            const std::string text = numberedPlaceholders(sql);
            pqxx::result r = work_ ? work_->exec_params(text, pqxx::prepare::make_dynamic_params(values))
                                   : pqxx::nontransaction(*conn_).exec_params(
                                         text, pqxx::prepare::make_dynamic_params(values));
            SqlResult result;
            result.changes = r.affected_rows();
            result.rows.reserve(r.size());
            for (const auto& row : r) {
                SqlRow out;
                out.cells.reserve(row.size());
                for (const auto& field : row) {
                    if (field.is_null())
                        out.cells.emplace_back(std::nullopt);
                    else
                        out.cells.emplace_back(std::string(field.c_str(), field.size()));
                }
                result.rows.push_back(std::move(out));
            }
            return result;
        });
    }

    void begin(bool /*writes*/) override {
        translate([&] {
            work_ = std::make_unique<pqxx::work>(*conn_);
            return 0;
        });
    }
    void commit() override {
        translate([&] {
            work_->commit();
            work_.reset();
            return 0;
        });
    }
    void rollback() noexcept override {
        try {
            if (work_) work_->abort();
        } catch (...) {
            broken_ = true;
        }
        work_.reset();
    }
    bool usable() const override { return !broken_ && conn_->is_open(); }

private:
    static std::unique_ptr<pqxx::connection> open(const std::string& conninfo) {
        try {
            return std::make_unique<pqxx::connection>(conninfo);
        } catch (const std::exception& e) {
            // libpq's message names the host and the reason; never the password.
            throw DbError(std::string("can't connect to PostgreSQL: ") + e.what());
        }
    }

    template <class F>
    auto translate(F f) -> decltype(f()) {
        try {
            return f();
        } catch (const pqxx::transaction_rollback& e) {
            throw DbConflict(e.what());
        } catch (const pqxx::unique_violation& e) {
            throw DbDuplicate(e.what());
        } catch (const pqxx::broken_connection& e) {
            broken_ = true;
            throw DbError(e.what());
        } catch (const pqxx::in_doubt_error& e) {
            broken_ = true;
            throw DbError(e.what());
        } catch (const pqxx::failure& e) {
            throw DbError(e.what());
        }
    }

    std::unique_ptr<pqxx::connection> conn_;
    std::unique_ptr<pqxx::work> work_;
    bool broken_ = false;
};

class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    const char* idColumn() const override { return "BIGSERIAL PRIMARY KEY"; }
    const char* kind() const override { return "postgresql"; }

protected:
    std::unique_ptr<Connection> connect() override { return std::make_unique<PostgresConnection>(conninfo_); }
    void lockSchema(Tx& tx) override {
        // Instances that start together migrate one after the other; the number is ours.
        tx.exec("SELECT pg_advisory_xact_lock(7346001)");
    }

private:
    std::string conninfo_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& conninfo) {
    return std::make_unique<PostgresDatabase>(conninfo);
}

}  // namespace server
