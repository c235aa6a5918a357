/*
 * Fills a new database with rival players, their recorded runs and one open competition, and reads
 * and writes the runs file those runs come from. seed first looks for the first rival and stops if
 * it is there; otherwise it loads the runs, stores rivals and runs in one transaction, then adds
 * the competition through addCompetition. Each run is judged by checkRun like any claimed run, and
 * its verdict is stored with it.
 */
#include "server/Seed.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/RunCheck.h"
#include "server/Secrets.h"
#include "server/Store.h"

namespace server {

namespace {

// The rivals' e-mails are on a domain of their own: no one can sign in as them (their
// passwords are random and thrown away), and a second seed finds them.
const char* const kRivalDomain = "@rivals.frostvale.invalid";
// The first name marks a seeded database: change it, and seed no longer recognises databases
// filled under the old one.
const char* const kRivals[] = {"Aino", "Bjorn", "Kaisa", "Lars", "Maija"};

}  // namespace

// The competition and its prizes go in as one transaction, so a failing prize insert leaves no
// competition with part of its prizes.
int64_t addCompetition(Database& db, const CompetitionSpec& c) {
    return db.transaction([&](Tx& tx) {
        const int64_t id = tx.one(
                                 "INSERT INTO competitions (track_id, name, price, date_start, date_end)"
                                 " VALUES (?, ?, ?, ?, ?) RETURNING id",
                                 {int64_t{c.trackId}, c.name, c.price, c.start, c.end})
                               ->integer(0);
        for (const PrizeSpec& p : c.prizes) {
            // Every type id other than 1 and 3 is named "experience"; seed uses 4 for it.
            const char* typeName = p.typeId == 1 ? "physical" : p.typeId == 3 ? "coins" : "experience";
            tx.exec(
                "INSERT INTO prizes (competition_id, position, name, description, type_id, type_name, value)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)",
                {id, int64_t{p.place}, p.name, p.description, int64_t{p.typeId}, std::string(typeName),
                 int64_t{p.value}});
        }
        return id;
    });
}

// All or nothing: the first run with a missing or mistyped field throws, and no runs are returned.
std::vector<RecordedRun> readRuns(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("can't read the runs file " + path);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("runs") || !doc["runs"].IsArray())
        throw std::runtime_error("the runs file " + path + " is not a runs file");
    std::vector<RecordedRun> runs;
    for (const auto& r : doc["runs"].GetArray()) {
        RecordedRun run;
        // The order matters: HasMember comes before each operator[], which must not be used for a
        // name the object lacks.
        if (!r.IsObject() || !r.HasMember("track_id") || !r["track_id"].IsInt() ||
            !r.HasMember("race_seconds") || !r["race_seconds"].IsInt() || !r.HasMember("misses") ||
            !r["misses"].IsArray() || r["misses"].Size() != 5 || !r.HasMember("ghost") ||
            !r["ghost"].IsString())
            throw std::runtime_error("a run of " + path + " lacks its fields");
        run.trackId = r["track_id"].GetInt();
        run.raceSeconds = r["race_seconds"].GetInt();
        for (rapidjson::SizeType i = 0; i < 5; ++i) run.misses[i] = r["misses"][i].GetInt();
        // golds is optional; when absent or not an integer it becomes 0 instead of refusing the
        // file.
        run.golds = r.HasMember("golds") && r["golds"].IsInt() ? r["golds"].GetInt() : 0;
        run.ghost = r["ghost"].GetString();
        runs.push_back(std::move(run));
    }
    return runs;
}

// Writes the layout readRuns expects, so a key renamed here must be renamed there. The ghost is
// JSON kept as a string inside JSON, and the writer escapes its quotes.
std::string runsText(const std::vector<RecordedRun>& runs) {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    w.StartObject();
    w.Key("runs");
    w.StartArray();
    for (const RecordedRun& run : runs) {
        w.StartObject();
        w.Key("track_id");
        w.Int(run.trackId);
        w.Key("race_seconds");
        w.Int(run.raceSeconds);
        w.Key("misses");
        w.StartArray();
        for (int m : run.misses) w.Int(m);
        w.EndArray();
        w.Key("golds");
        w.Int(run.golds);
        w.Key("ghost");
        w.String(run.ghost.c_str(), static_cast<rapidjson::SizeType>(run.ghost.size()));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(b.GetString(), b.GetSize()) + "\n";
}

SeedOutcome seed(Database& db, const Courses& courses, const std::string& runsFile, int64_t now) {
    const std::string firstRival = std::string(kRivals[0]) + kRivalDomain;
    // The lookup lowers the address just as the insert below does; if the two differed, a seeded
    // database would not be found.
    const bool done = db.reading([&](Tx& tx) {
        return tx.one("SELECT id FROM users WHERE email = ?", {lowered(firstRival)}).has_value();
    });
    if (done) return {false, "seed: the database was seeded before; nothing changed"};
    // Read before the first write, so a missing or malformed file throws with the database
    // unchanged.
    const std::vector<RecordedRun> runs = readRuns(runsFile);

    int stored = 0, counted = 0;
    db.transaction([&](Tx& tx) {
        // Reset inside the body, so that running it again would not add to the counts of an
        // earlier attempt.
        stored = counted = 0;
        std::vector<int64_t> rivals;
        for (const char* name : kRivals) {
            const std::string email = lowered(std::string(name) + kRivalDomain);
            rivals.push_back(
                tx.one("INSERT INTO users (email, first_name, password_hash, created_at)"
                       " VALUES (?, ?, ?, ?) RETURNING id",
                       {email, std::string(name), hashPassword(newToken(), PasswordCost::Minimal), now})
                    ->integer(0));
        }
        // The runs go round the rivals, so that each track's runs belong to different players.
        for (size_t i = 0; i < runs.size(); ++i) {
            const RecordedRun& r = runs[i];
            // A run on a track outside the catalogue is left out of both counts, but it still uses
            // up its index, and with it a rival's turn and a second of the timeline.
            if (!courses.has(r.trackId)) continue;
            UploadedRun run;
            run.trackId = r.trackId;
            run.raceSeconds = r.raceSeconds;
            for (int s = 0; s < 5; ++s) run.misses[s] = r.misses[s];
            run.golds = r.golds;
            run.ghost = r.ghost;
            // A run that fails is stored as well, with the reason as its verdict; only "ok" raises
            // counted.
            run.verdict = checkRun(courses, {r.trackId, r.raceSeconds, run.misses, r.ghost});
            // With five rivals, run 7 goes to the third one (7 % 5 = 2). Times start an hour
            // before now and rise by a second per run, so run 7 is dated now - 3593 and file order
            // is kept.
            storeRun(tx, rivals[i % rivals.size()], run, now - 3600 + static_cast<int64_t>(i));
            ++stored;
            counted += run.verdict == "ok";
        }
    });
    CompetitionSpec c;
    // Takes the first course of the catalogue, which therefore must not be empty.
    c.trackId = courses.all().begin()->first;
    c.name = "Frostvale Cup";
    c.price = 20;
    // The start lies an hour back, so the competition is already running when seed returns, and it
    // ends seven days from now.
    c.start = now - 3600;
    c.end = now + 7 * 24 * 3600;
    // Each entry is place, type id, value, name and description; the ids 3 and 4 become "coins"
    // and "experience" in addCompetition.
    c.prizes = {{1, 3, 500, "500 coins", "500 coins for the winner"},
                {2, 4, 300, "300 experience", "300 experience points for the second place"},
                {3, 3, 100, "100 coins", "100 coins for the third place"}};
    addCompetition(db, c);
    return {true, "seed: " + std::to_string(std::size(kRivals)) + " rivals, " + std::to_string(stored) +
                      " results (" + std::to_string(counted) + " counted), 1 competition"};
}

}  // namespace server
