// frostvale-server-load: simulated players against a running server on the loopback address.
// Each player signs up, then for the given time repeats: upload a recorded run with its ghost
// (the autopilot's runs of the build, checked by the server like any upload), read the
// overall rating, download a ghost, with a pause between calls. It prints, per call, the
// number answered, the throughput, p50 and p99 latency and the errors.
//
//   frostvale-server-load --url http://127.0.0.1:PORT [--players 200] [--seconds 60]
//                         [--pause-ms 500] [--runs FILE]
//
// Every request opens its own connection (a phone comes and goes), so the figures hold the
// connection's set-up too.

#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/Seed.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shared by all player threads and filled under the mutex. Only good answers leave a latency; a
// failed call is just counted, so a quick refusal can't pull the percentiles down. The first
// failure's text is kept as a sample for the report.
struct Stats {
    std::mutex mutex;
    std::map<std::string, std::vector<double>> ms;  // by call
    std::map<std::string, int> errors;
    std::string firstError;

    void add(const std::string& call, double elapsed, bool ok, const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        if (ok) {
            ms[call].push_back(elapsed);
        } else {
            ++errors[call];
            if (firstError.empty()) firstError = call + ": " + what;
        }
    }
};

std::string form(const std::map<std::string, std::string>& params) {
    std::string q;
    for (const auto& [k, v] : params) q += (q.empty() ? "" : "&") + k + "=" + v;
    return q;
}

struct Player {
    std::string host;
    int port;
    Stats& stats;

    // One call on a connection of its own; the parsed reply.
    rapidjson::Document call(const std::string& name, const std::string& method, const std::string& path,
                             const std::string& query) {
        httplib::Client client(host, port);
        client.set_keep_alive(false);
        client.set_read_timeout(30, 0);
        const auto start = Clock::now();
        auto r = method == "GET" ? client.Get((path + "?" + query).c_str())
                                 : client.Post(path.c_str(), query, "application/x-www-form-urlencoded");
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        rapidjson::Document doc;
        // The tests run left to right and stop at the first that fails, so the body is read only
        // when there is a reply, and HasMember is asked only of an object. A 200 with a message is
        // a refusal and counts as an error. Callers must test the returned document themselves:
        // after a failed connection it is null.
        const bool ok = r && r->status == 200 && !doc.Parse(r->body.c_str()).HasParseError() &&
                        doc.IsObject() && !doc.HasMember("message");
        stats.add(
            name, elapsed, ok,
            r ? std::to_string(r->status) + " " + r->body.substr(0, 200) : httplib::to_string(r.error()));
        return doc;
    }
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    // With 10 values p50 takes index 5 and p99 index 9, the largest; the cap keeps p = 1 inside
    // the list. nth_element puts just that value in its sorted place and reorders the caller's
    // vector.
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * v.size()));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

}  // namespace

// Works in two phases held apart by three atomics. Each thread signs up and in, raises signedIn
// and waits for go; main waits until all have, notes the time, sets go, sleeps for the round time,
// sets stop and joins. Slow sign-ins therefore don't weigh on the latencies of the rounds.
int main(int argc, char** argv) {
    std::string url, runsFile = FROSTVALE_SEED_RUNS;
    int players = 200, seconds = 60, pauseMs = 500;
    // Options come in pairs of name and value; a last name without a value and unknown names are
    // passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--url")
            url = v;
        else if (a == "--players")
            players = std::stoi(v);
        else if (a == "--seconds")
            seconds = std::stoi(v);
        else if (a == "--pause-ms")
            pauseMs = std::stoi(v);
        else if (a == "--runs")
            runsFile = v;
    }
    const std::string scheme = "http://";
    const auto colon = url.rfind(':');
    // Without a port the last colon is the one in the scheme, at index 4 and thus below 7, the
    // scheme's length, so the usage text appears.
    if (url.rfind(scheme, 0) != 0 || colon == std::string::npos || colon < scheme.size()) {
        std::fprintf(stderr,
                     "usage: frostvale-server-load --url http://HOST:PORT [--players N] [--seconds S]\n");
        return 2;
    }
    const std::string host = url.substr(scheme.size(), colon - scheme.size());
    const int port = std::stoi(url.substr(colon + 1));
    const std::vector<server::RecordedRun> runs = server::readRuns(runsFile);

    Stats stats;
    std::atomic<bool> stop{false};
    std::atomic<int> signedIn{0};
    std::atomic<bool> go{false};
    // A random tag keeps the addresses of this start apart from accounts that an earlier start
    // left in the server's database.
    const std::string tag = std::to_string(std::random_device{}());
    std::vector<std::thread> threads;
    const auto began = Clock::now();
    for (int p = 0; p < players; ++p)
        threads.emplace_back([&, p] {
            Player player{host, port, stats};
            // Seeded with the player's number, so with the same options player 7 draws the same
            // runs and the same delay at each start.
            std::mt19937 random(static_cast<unsigned>(p));
            const std::string email = "load" + tag + "-" + std::to_string(p) + "@example.org";
            rapidjson::Document up = player.call("sign-up", "POST", "/api/v1/users",
                                                 form({{"email", email},
                                                       {"first_name", "P" + std::to_string(p)},
                                                       {"password", "secret1"},
                                                       {"repeat_password", "secret1"},
                                                       {"device", "d"},
                                                       {"device_type", "android"}}));
            const bool made = up.IsObject() && up.HasMember("token");
            const std::string token = made ? up["token"].GetString() : "";
            if (made)
                player.call("sign-in", "GET", "/api/v1/users/login",
                            form({{"email", email},
                                  {"password", "secret1"},
                                  {"device", "d"},
                                  {"device_type", "android"}}));
            // Raised after a failed sign-up too, as main waits for every player and would
            // otherwise never set go.
            ++signedIn;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!made) return;
            // Players start their rounds spread over one pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % (pauseMs + 1)));
            auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); };
            while (!stop) {
                const server::RecordedRun& run = runs[random() % runs.size()];
                std::map<std::string, std::string> upload = {
                    {"token", token},
                    {"user_id", "-1"},
                    {"minutes", std::to_string(run.raceSeconds / 60)},
                    {"seconds", std::to_string(run.raceSeconds % 60)},
                    {"golds", std::to_string(run.golds)},
                    {"track_id", std::to_string(run.trackId)},
                    {"ghost_trajectory", run.ghost}};
                for (int s = 0; s < 5; ++s)
                    upload["miss_circle_" + std::to_string(s + 1)] = std::to_string(run.misses[s]);
                player.call("result upload", "POST", "/api/v1/results", form(upload));
                pause();
                // stop is tested after each pause, so a thread ends after at most the call and
                // pause it is in.
                if (stop) break;
                player.call("ratings", "GET", "/api/v1/users/ratings", "=");
                pause();
                if (stop) break;
                player.call("ghost", "GET", "/api/v1/results/ghost",
                            "track_id=" + std::to_string(run.trackId));
                pause();
            }
        });
    // First every player signs up and in (the password hash's cost, by design); then the timed rounds.
    while (signedIn < players) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double signInWall = std::chrono::duration<double>(Clock::now() - began).count();
    std::map<std::string, std::vector<double>> signIns;
    {
        // Every thread has finished its sign-in calls and waits for go, so the swap takes exactly
        // the first phase's latencies and leaves an empty map for the rounds.
        std::lock_guard<std::mutex> lock(stats.mutex);
        signIns.swap(stats.ms);
    }
    const auto rounds = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& t : threads) t.join();
    // Taken after the joins, so the calls that finish after stop are counted along with the time
    // they took.
    const double wall = std::chrono::duration<double>(Clock::now() - rounds).count();
    // No lock is needed once the threads are joined, and the two phases use different call names,
    // so nothing is overwritten.
    for (auto& [name, v] : signIns) stats.ms[name] = std::move(v);

    std::printf("%d players: sign-up and sign-in of all in %.1f s, then %.1f s of rounds\n", players,
                signInWall, wall);
    std::printf("%-14s %8s %9s %9s %9s %7s\n", "call", "answered", "per s", "p50 ms", "p99 ms", "errors");
    for (const char* name : {"sign-up", "sign-in", "result upload", "ratings", "ghost"}) {
        // A call with no good answer gets an empty list here, which percentile reports as 0.
        std::vector<double>& v = stats.ms[name];
        // rfind with position 0 tests for a prefix. Sign-ups and sign-ins are divided by the time
        // of their own phase: 200 in 4 s show as 50 per second.
        const bool first = std::string(name).rfind("sign-", 0) == 0;
        std::printf("%-14s %8zu %9.1f %9.2f %9.2f %7d\n", name, v.size(),
                    v.size() / (first ? signInWall : wall), percentile(v, 0.5), percentile(v, 0.99),
                    stats.errors[name]);
    }
    if (!stats.firstError.empty()) std::printf("first error: %s\n", stats.firstError.c_str());
    return 0;
}
