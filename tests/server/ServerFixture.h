#pragma once
// A real server for the server's tests: the Api over HTTP on an ephemeral loopback port, on a
// fresh database of the backend the test is instantiated with: a SQLite file in a temporary
// folder, or a schema of its own on the throw-away PostgreSQL cluster that the CTest fixture
// started (scripts/pg-cluster; its conninfo in the environment as FROSTVALE_TEST_PG).
// Requests are sent as the game sends them: parameters in key order, joined with "&", not
// percent-encoded; the query of a GET, the body of a POST.

#include <rapidjson/document.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Api.h"
#include "server/Courses.h"
#include "server/Database.h"
#include "server/HttpServer.h"
#include "server/Seed.h"

namespace servertest {

using Params = std::map<std::string, std::string>;

struct Reply {
    int status = 0;  ///< 0 when the request failed
    std::string body;
    rapidjson::Document json;  ///< the parsed body (null when it is no JSON)

    bool hasMessage() const {
        return json.IsObject() && json.HasMember("message") && json["message"].IsString();
    }
};

/// "sqlite:<file in folder>" or "postgresql:<conninfo of a new empty schema>".
std::string freshDatabaseUrl(const std::string& backend, const std::string& folder);

/// The shipped catalogue, read once.
const server::Courses& shippedCourses();

class RunningServer {
public:
    /// Opens a fresh database of backend and serves it; the clock starts at startTime.
    explicit RunningServer(const std::string& backend, server::ApiOptions options = {},
                           int64_t startTime = 1'700'000'000);
    /// A second instance on the database of first (as two processes behind one balancer);
    /// it must go before first does.
    struct SecondInstance {};
    RunningServer(SecondInstance, const RunningServer& first);
    ~RunningServer();

    Reply get(const std::string& path, const Params& params, const std::string& prefix = "/api/v1/") const;
    Reply post(const std::string& path, const Params& params, const std::string& prefix = "/api/v1/") const;

    /// Signs up a player and returns the token (the test fails when the sign-up does).
    std::string signUp(const std::string& email, const std::string& name,
                       const std::string& password = "secret1");

    server::Database& db() { return *db_; }
    const std::string& databaseUrl() const { return url_; }
    int port() const { return port_; }
    std::atomic<int64_t> clock;

private:
    Reply send(const std::string& method, const std::string& target, const std::string& body) const;

    void serve(server::ApiOptions options);

    std::string folder_;  // removed with the server; empty for a second instance
    std::string url_;
    std::unique_ptr<server::Database> db_;
    std::unique_ptr<server::Api> api_;
    std::unique_ptr<server::HttpServer> http_;
    std::thread serving_;
    int port_ = -1;
};

/// The runs the autopilot recorded at build time (the runs file).
const std::vector<server::RecordedRun>& recordedRuns();
/// The recorded runs of one track, fastest first.
std::vector<server::RecordedRun> runsOf(int trackId);
/// The upload of a run as the game sends it (track_id, or competition_id when it is not 0).
Params uploadOf(const server::RecordedRun& run, const std::string& token, int64_t competitionId = 0);

/// The query text of params as the game builds it.
std::string queryOf(const Params& params);

}  // namespace servertest
