#pragma once
// Checks an uploaded run against its course: the recorded ghost must agree with the course
// and with the race time the player claims. docs/server.md gives the rules.
//
// Stateless apart from the catalogue it reads; any thread.

#include <string>

#include "server/Courses.h"

namespace server {

/// What the upload claims.
struct ClaimedRun {
    int trackId = 0;
    int raceSeconds = 0;  ///< minutes × 60 + seconds as sent (penalties included)
    int misses = 0;       ///< over all stages
    std::string ghost;    ///< the ghost's JSON text; empty when none was sent
};

/// "ok" for a run that passes, else the reason it is left out ("no ghost", "teleport", ...).
std::string checkRun(const Courses& courses, const ClaimedRun& run);

}  // namespace server
