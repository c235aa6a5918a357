/*
 * Starts a complete server for one test and talks to it over HTTP. A constructor settles the
 * database URL, and serve() then builds the database, the Api and the HTTP server on top of each
 * other and runs the last on a thread of its own; the destructor takes them down in the opposite
 * order. Requests go through get() and post() to send(), which turns whatever comes back, even a
 * failed request, into a Reply. The free functions prepare what the tests send, turning recorded
 * runs into upload parameters. The runs and the course catalogue are loaded once per process and
 * shared by its tests.
 */
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace servertest {

namespace {

// Seeded from the system once per process, so that test processes running side by side get
// different folders and schemas.
std::string randomName(const char* prefix) {
    static std::mt19937_64 random(std::random_device{}());
    return prefix + std::to_string(random() % 1'000'000'000'000ULL);
}

}  // namespace

std::string queryOf(const Params& params) {
    std::string q;
    for (const auto& [key, value] : params) {
        // After the first pair the text is never empty, even for an empty key, because "=" was
        // added. So {a: 1, b: 2} gives "a=1&b=2".
        if (!q.empty()) q += '&';
        q += key + "=" + value;
    }
    return q;
}

std::string freshDatabaseUrl(const std::string& backend, const std::string& folder) {
    if (backend == "sqlite") return "sqlite:" + folder + "/server.sqlite";
    const char* conninfo = std::getenv("FROSTVALE_TEST_PG");
    // ADD_FAILURE records the failure but does not leave the function, so a URL still has to be
    // returned.
    if (!conninfo || !*conninfo) {
        ADD_FAILURE() << "FROSTVALE_TEST_PG is not set: the PostgreSQL tests run under ctest";
        return "postgresql:host=/nonexistent";
    }
    const std::string schema = randomName("t");
    pqxx::connection admin(conninfo);
    // Runs outside a transaction block, so the schema exists at once for the server's own
    // connections, with no commit.
    pqxx::nontransaction(admin).exec("CREATE SCHEMA " + schema);
    // The search path makes every connection opened with this URL find unqualified table names in
    // the new schema, so tests can share a cluster without sharing tables.
    return std::string("postgresql:") + conninfo + " options='-csearch_path=" + schema + "'";
}

const std::vector<server::RecordedRun>& recordedRuns() {
    static const std::vector<server::RecordedRun> runs = server::readRuns(FROSTVALE_SEED_RUNS);
    return runs;
}

std::vector<server::RecordedRun> runsOf(int trackId) {
    std::vector<server::RecordedRun> runs;
    for (const server::RecordedRun& r : recordedRuns())
        if (r.trackId == trackId) runs.push_back(r);
    // Runs of equal time may come out in either order. The result is empty for a track without
    // runs, so check before using front().
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.raceSeconds < b.raceSeconds; });
    return runs;
}

// 125 seconds are sent as minutes 2 and seconds 5, and misses[0] to misses[4] become miss_circle_1
// to miss_circle_5.
Params uploadOf(const server::RecordedRun& run, const std::string& token, int64_t competitionId) {
    Params p = {{"token", token},
                {"user_id", "-1"},
                {"minutes", std::to_string(run.raceSeconds / 60)},
                {"seconds", std::to_string(run.raceSeconds % 60)},
                {"golds", std::to_string(run.golds)},
                {"ghost_trajectory", run.ghost}};
    for (int stage = 0; stage < 5; ++stage)
        p["miss_circle_" + std::to_string(stage + 1)] = std::to_string(run.misses[stage]);
    if (competitionId)
        p["competition_id"] = std::to_string(competitionId);
    else
        p["track_id"] = std::to_string(run.trackId);
    return p;
}

const server::Courses& shippedCourses() {
    static const server::Courses courses(FROSTVALE_TRACKS_PLIST);
    return courses;
}

RunningServer::RunningServer(const std::string& backend, server::ApiOptions options, int64_t startTime)
    : clock(startTime) {
    // The folder must exist before serve() opens the SQLite file inside it.
    folder_ = (std::filesystem::temp_directory_path() / randomName("frostvale-server-test-")).string();
    std::filesystem::create_directories(folder_);
    url_ = freshDatabaseUrl(backend, folder_);
    serve(options);
}

// Shares only the database. The clock is copied once and then runs apart from the first one's, and
// folder_ stays empty so that this destructor leaves the first instance's files alone.
RunningServer::RunningServer(SecondInstance, const RunningServer& first) : clock(first.clock.load()) {
    url_ = first.url_;
    serve({});
}

void RunningServer::serve(server::ApiOptions options) {
    db_ = server::Database::open(url_);
    // Replaces any clock the caller set. The clock is atomic because server threads read it while
    // a test moves it.
    options.clock = [this] { return clock.load(); };
    options.passwordCost = server::PasswordCost::Minimal;
    api_ = std::make_unique<server::Api>(*db_, shippedCourses(), options);
    http_ = std::make_unique<server::HttpServer>(*api_, server::HttpOptions{});
    // Port 0 lets the system pick a free port. It is stored before the thread starts, so requests
    // can use it at once.
    port_ = http_->bind("127.0.0.1", 0);
    serving_ = std::thread([this] { http_->serve(); });
}

RunningServer::~RunningServer() {
    // The order matters: stop() lets serve() return so that join() can end, then each object goes
    // before the one it refers to, and the folder goes last, once the database is closed. The
    // error code keeps remove_all from throwing in a destructor.
    http_->stop();
    serving_.join();
    http_.reset();
    api_.reset();
    db_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

Reply RunningServer::send(const std::string& method, const std::string& target,
                          const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    httplib::Result r = method == "GET"
                            ? client.Get(target.c_str())
                            : client.Post(target.c_str(), body, "application/x-www-form-urlencoded");
    Reply reply;
    // A failed request keeps status 0 and a null document, so hasMessage() is false for it.
    if (!r) return reply;
    reply.status = r->status;
    reply.body = r->body;
    reply.json.Parse(reply.body.c_str());
    // A body that is not JSON becomes null, so that the type checks in the tests see no object.
    if (reply.json.HasParseError()) reply.json.SetNull();
    return reply;
}

Reply RunningServer::get(const std::string& path, const Params& params, const std::string& prefix) const {
    return send("GET", prefix + path + "?" + queryOf(params), "");
}

Reply RunningServer::post(const std::string& path, const Params& params, const std::string& prefix) const {
    return send("POST", prefix + path, queryOf(params));
}

std::string RunningServer::signUp(const std::string& email, const std::string& name,
                                  const std::string& password) {
    const Reply r = post("users", {{"device", "d"},
                                   {"device_type", "android"},
                                   {"email", email},
                                   {"first_name", name},
                                   {"last_name", ""},
                                   {"password", password},
                                   {"repeat_password", password},
                                   {"second_name", ""}});
    EXPECT_EQ(r.status, 200) << r.body;
    // Checked before GetString(), which needs a string member. On failure the token is empty and
    // the test goes on, already marked as failed.
    if (!r.json.IsObject() || !r.json.HasMember("token") || !r.json["token"].IsString()) {
        ADD_FAILURE() << "no token in " << r.body;
        return {};
    }
    return r.json["token"].GetString();
}

}  // namespace servertest
