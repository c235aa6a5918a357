#pragma once
// Filling a database: competitions with prizes, and the first content of a new server: a few
// rival players with results on every track whose ghosts the driver's autopilot recorded when
// the game was built (the runs file), and one running competition with prizes.

#include <cstdint>
#include <string>
#include <vector>

#include "server/Courses.h"
#include "server/Database.h"

namespace server {

struct PrizeSpec {
    int place = 1;
    int typeId = 3;  ///< 1 handed over in person, 3 coins, 4 experience
    int value = 0;
    std::string name;
    std::string description;
};

struct CompetitionSpec {
    int trackId = 1;
    std::string name;
    int64_t price = 0;
    int64_t start = 0;  ///< seconds since the epoch
    int64_t end = 0;
    std::vector<PrizeSpec> prizes;
};

/// Adds the competition and its prizes; returns its id.
int64_t addCompetition(Database& db, const CompetitionSpec& competition);

/// A recorded run as the runs file holds it.
struct RecordedRun {
    int trackId = 0;
    int raceSeconds = 0;
    int misses[5] = {};
    int golds = 0;
    std::string ghost;
};
/// The runs file's runs; throws std::runtime_error when it can't be read.
std::vector<RecordedRun> readRuns(const std::string& path);
/// Writes runs as the runs file (the recorder's output).
std::string runsText(const std::vector<RecordedRun>& runs);

struct SeedOutcome {
    bool seeded = false;  ///< false: the database had been seeded before; nothing changed
    std::string summary;
};
/// Seeds a database once: rivals, their results (checked like uploads) and a competition.
SeedOutcome seed(Database& db, const Courses& courses, const std::string& runsFile, int64_t now);

}  // namespace server
