/*
 * Turns the program's arguments into one run: serving, adding a competition or seeding. runCommand
 * splits the arguments into words and options, reads the track catalogue, opens the database and
 * picks the command by its words; with no words it serves. The commands borrow the catalogue and
 * the database from runCommand, which keeps both alive until they return. Bad arguments end in
 * usage with status 2, while exceptions from the catalogue, the database or a command are caught
 * in runCommand and become status 1.
 */
#include "server/Commands.h"

#include <pthread.h>
#include <rapidjson/document.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/base/Log.h"
#include "server/Api.h"
#include "server/Courses.h"
#include "server/Database.h"
#include "server/HttpServer.h"
#include "server/Seed.h"
#include "server/Store.h"

namespace server {

namespace {

const char* const kUsage =
    "usage: frostvale-server --db sqlite:PATH|postgresql:CONNINFO --listen HOST:PORT\n"
    "                        [--tracks FILE] [--cert PEM --key PEM] [--behind-proxy] [--threads N]\n"
    "                        [--social-verifier URL] [--password-cost interactive|minimal]\n"
    "       frostvale-server --db ... competition add --track N --name TEXT [--price COINS]\n"
    "                        [--start EPOCH] [--hours H | --end EPOCH]\n"
    "                        [--prize PLACE,TYPE,VALUE,NAME,DESCRIPTION]...\n"
    "       frostvale-server --db ... seed [--runs FILE] [--tracks FILE]\n";

struct CommandLine {
    std::vector<std::string> words;                           // the command: "competition add", "seed"
    std::map<std::string, std::vector<std::string>> options;  // "--name" -> values in order
    std::string error;

    // For a repeated option the last value counts; back() has something to return because parse
    // creates an entry together with its first value. --prize may repeat, so addCompetitionCommand
    // reads its whole list from options instead.
    std::string get(const std::string& name, const std::string& fallback = "") const {
        const auto it = options.find(name);
        return it == options.end() ? fallback : it->second.back();
    }
    bool has(const std::string& name) const { return options.count(name) != 0; }
};

// Words without a leading "--" form the command wherever they stand: "--db X competition add"
// gives the words "competition" and "add".
CommandLine parse(const std::vector<std::string>& args) {
    static const char* const flags[] = {"--behind-proxy"};
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            line.words.push_back(a);
            continue;
        }
        bool isFlag = false;
        for (const char* f : flags) isFlag = isFlag || a == f;
        if (isFlag) {
            line.options[a].push_back("1");
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like; ++i keeps the loop from
            // reading it again as an option or a command word.
            line.options[a].push_back(args[++i]);
        } else {
            line.error = a + " needs a value";
        }
    }
    return line;
}

int64_t epochNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accepts a text only when the whole of it is a number: "12x" stops stoll after 2 of 3 characters
// and is refused, though out then already holds 12, so callers must not use out after false. 19
// characters are enough for the largest int64_t; a number beyond the range makes stoll throw,
// which also gives false.
bool toInt(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    size_t used = 0;
    try {
        out = std::stoll(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

int fail(const std::string& why) {
    std::fprintf(stderr, "frostvale-server: %s\n", why.c_str());
    return 1;
}

// For arguments that can't be used, with the usage text and status 2; fail is for a sound command
// that could not be carried out.
int usage(const std::string& why) {
    std::fprintf(stderr, "frostvale-server: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int serve(const CommandLine& line, Database& db, const Courses& courses) {
    const std::string listen = line.get("--listen");
    // The last colon splits host from port, so a host may hold colons itself. Port 0 is allowed
    // and lets the system choose a free one.
    const auto colon = listen.rfind(':');
    int64_t port = -1;
    if (colon == std::string::npos || !toInt(listen.substr(colon + 1), port) || port < 0 || port > 65535)
        return usage("--listen needs HOST:PORT");
    HttpOptions options;
    options.certificate = line.get("--cert");
    options.privateKey = line.get("--key");
    options.behindProxy = line.has("--behind-proxy");
    int64_t threads = 8;
    if (line.has("--threads") && (!toInt(line.get("--threads"), threads) || threads < 1 || threads > 256))
        return usage("--threads needs 1 to 256");
    options.threads = static_cast<int>(threads);
    if (options.certificate.empty() != options.privateKey.empty())
        return usage("--cert and --key go together");

    ApiOptions apiOptions;
    const std::string cost = line.get("--password-cost", "interactive");
    if (cost != "interactive" && cost != "minimal") return usage("--password-cost is interactive or minimal");
    if (cost == "minimal") {
        // For tests that make many accounts: such hashes are cheap to guess.
        apiOptions.passwordCost = PasswordCost::Minimal;
        std::fprintf(stderr, "frostvale-server: passwords hashed at the minimal cost: for tests only\n");
    }
    if (line.has("--social-verifier")) {
        apiOptions.socialVerifier = httpSocialVerifier(line.get("--social-verifier"));
        // An empty verifier means the URL was not usable. Stopping here keeps the server from
        // starting with every social sign-in refused.
        if (!apiOptions.socialVerifier) return usage("--social-verifier needs an http:// or https:// URL");
    }
    // Api holds references to db and courses, so both must outlive it; the caller owns them.
    Api api(db, courses, apiOptions);
    HttpServer http(api, options);
    const std::string host = listen.substr(0, colon);
    const int bound = http.bind(host, static_cast<int>(port));
    if (bound < 0) return fail("can't listen on " + listen);

    // SIGINT and SIGTERM end the server gently: the signals wait for a thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits this mask, so the block must come before the waiter and the server's
    // threads start. A thread with SIGTERM unblocked could take the signal itself, and its default
    // action would end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });
    std::printf("frostvale-server: listening on %s:%d (%s%s)\n", host.c_str(), bound, db.kind(),
                options.certificate.empty() ? "" : ", TLS");
    // Standard output to a pipe or file is buffered; without the flush, a program waiting for this
    // line to learn the bound port would not see it.
    std::fflush(stdout);
    const bool served = http.serve();
    // serve may also return because the listener failed, with the waiter still in sigwait. This
    // signal wakes it so that join can't hang; the join must come before http and stopSignals,
    // which the waiter uses by reference, go out of scope.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : fail("the listener failed");
}

// "PLACE,TYPE,VALUE,NAME,DESCRIPTION": the description may hold commas.
bool parsePrize(const std::string& text, PrizeSpec& prize) {
    std::vector<std::string> parts;
    std::string rest = text;
    // Cuts at the first four commas and leaves the rest whole: "1,3,50,Cup,Red, new" gives "1",
    // "3", "50", "Cup" and "Red, new". The fourth comma is required even when the description is
    // empty.
    for (int i = 0; i < 4; ++i) {
        const auto comma = rest.find(',');
        if (comma == std::string::npos) return false;
        parts.push_back(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
    }
    parts.push_back(rest);
    int64_t place = 0, type = 0, value = 0;
    if (!toInt(parts[0], place) || !toInt(parts[1], type) || !toInt(parts[2], value)) return false;
    if (place < 1 || place > 1000 || (type != 1 && type != 3 && type != 4) || value < 0 || value > 1'000'000)
        return false;
    prize = {static_cast<int>(place), static_cast<int>(type), static_cast<int>(value), parts[3], parts[4]};
    return !prize.name.empty();
}

int addCompetitionCommand(const CommandLine& line, Database& db, const Courses& courses) {
    CompetitionSpec c;
    int64_t track = 0, price = 0;
    if (!toInt(line.get("--track"), track) || !courses.has(static_cast<int>(track)))
        return usage("--track needs the server id of a track of the catalogue");
    c.trackId = static_cast<int>(track);
    c.name = line.get("--name");
    if (c.name.empty()) return usage("--name needs a text");
    if (line.has("--price") && (!toInt(line.get("--price"), price) || price < 0))
        return usage("--price needs coins");
    c.price = price;
    c.start = epochNow();
    if (line.has("--start") && !toInt(line.get("--start"), c.start))
        return usage("--start needs epoch seconds");
    // Without --hours or --end a competition lasts a week, 168 hours. With --start 1000 --hours 2
    // it ends at 1000 + 7200 = 8200; --end replaces that sum when both are given.
    int64_t hours = 24 * 7;
    if (line.has("--hours") && (!toInt(line.get("--hours"), hours) || hours < 1))
        return usage("--hours needs hours");
    c.end = c.start + hours * 3600;
    if (line.has("--end") && !toInt(line.get("--end"), c.end)) return usage("--end needs epoch seconds");
    if (c.end <= c.start) return usage("the competition must end after it starts");
    const auto it = line.options.find("--prize");
    if (it != line.options.end())
        for (const std::string& p : it->second) {
            PrizeSpec prize;
            if (!parsePrize(p, prize)) return usage("--prize needs PLACE,TYPE(1|3|4),VALUE,NAME,DESCRIPTION");
            c.prizes.push_back(prize);
        }
    // Reached after all options have passed their checks, so a bad prize late in the line adds no
    // competition.
    const int64_t id = addCompetition(db, c);
    std::printf("competition %lld added\n", static_cast<long long>(id));
    return 0;
}

}  // namespace

int runCommand(const std::vector<std::string>& args) {
    const CommandLine line = parse(args);
    if (!line.error.empty()) return usage(line.error);
    if (!line.has("--db")) return usage("--db is needed");
    try {
        const Courses courses(line.get("--tracks", FROSTVALE_TRACKS_PLIST));
        // Opening also migrates the schema, and it happens before the command words are looked at,
        // so even an unknown command leaves the database at the latest version.
        std::unique_ptr<Database> db = Database::open(line.get("--db"));
        if (line.words.empty()) {
            if (!line.has("--listen")) return usage("--listen is needed to serve");
            return serve(line, *db, courses);
        }
        // The words must match exactly, in order and number; an extra word makes the command
        // unknown.
        if (line.words == std::vector<std::string>{"competition", "add"})
            return addCompetitionCommand(line, *db, courses);
        if (line.words == std::vector<std::string>{"seed"}) {
            const SeedOutcome outcome =
                seed(*db, courses, line.get("--runs", FROSTVALE_SEED_RUNS), epochNow());
            std::printf("%s\n", outcome.summary.c_str());
            return 0;
        }
        return usage("unknown command: " + line.words.front());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace server
