#pragma once
// The plain records the game works with in place of the servers' JSON. They are filled from a
// parsed reply by the adapters (game/server/Adapters.h) and read by the profile, the services
// and the screens. Plain value types, copied freely; no shared state.
//
// Units: times are wall-clock time points in nanoseconds since the Unix epoch (the wire sends
// whole seconds; seconds x 10^9 in 64 bits); durations are nanoseconds. Ids and indices: the
// server counts characters, tracks and levels from 1, the game from 0 - the records say which
// one each field holds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/race/GhostPath.h"

namespace game {

/// One character's progress as the server keeps it.
struct CharData {
    int charId = -1;  ///< the game's character index ("character_id" - 1)
    int stamina = 0;  ///< the game's endurance
    int breath = 0;
    int speed = 0;
    int sportingSpirit = 0;  ///< morale in hundredths, as on the wire (see moraleFromSportingSpirit)
    int experience = 0;
    int level = 0;  ///< zero-based, like the profile's "level" ("lvl" - 1)
    int skillPoints = 0;
};

/// The profile's morale (a fraction, 0 to 1) of a downloaded "sporting_spirit" (hundredths):
/// sportingSpirit / 100. The inverse of sportingSpiritFromMorale up to its truncation.
float moraleFromSportingSpirit(int sportingSpirit);
/// The "sporting_spirit" to upload for the profile's morale: morale x 100, truncated toward
/// zero (0.755 gives 75), where a float within 10^-5 below a whole hundredth counts as that
/// hundredth (0.29f, stored as 0.28999999, gives 29), so download and upload round-trip.
/// Saturates to the int range; NaN gives 0.
int sportingSpiritFromMorale(float morale);

/// A user account as the server returns it.
struct UserData {
    int id = 0;
    std::string token;      ///< present in sign-in replies only; never log it
    std::string firstName;  ///< the display name
    std::string secondName;
    std::string lastName;
    std::string email;
    int coins = 0;
    std::vector<int> tracks;  ///< the game's track indices ("id" - 1) of the account's tracks
    std::vector<CharData> characters;
};

/// One prize of a competition.
struct PrizeData {
    int id = -1;
    std::string name;
    std::string desc;
    std::string typeName;
    int typeId = 0;
    bool physical = false;  ///< typeId == 1: handed over in person (the winner gives a phone number)
    int position = 0;       ///< the place that wins this prize
    int value = 0;          ///< coins for typeId 3, experience for typeId 4
};

/// An online competition.
struct Competition {
    int id = -1;
    int trackId = 1;  ///< the server's 1-based track number, unchanged (index trackId - 1)
    std::string name;
    int price = 0;      ///< entry fee in coins
    int64_t dtBeg = 0;  ///< start, nanoseconds since the epoch
    int64_t dtEnd = 0;  ///< end, nanoseconds since the epoch
    std::vector<PrizeData> prizes;
};

/// One row of a rating table or of a competition's result table.
struct RatingsItem {
    int userId = 0;
    std::string name;
    int rating = 0;
    int64_t time = 0;       ///< result rows only: race time, nanoseconds
    std::vector<int> hits;  ///< result rows only: targets hit at each shooting stage, in order
    /// The server's id of the row's run (a result row's run; an overall rating row's best
    /// run), by which its ghost is asked for; -1 when the reply names none.
    int64_t resultId = -1;
};

/// A run to watch, as the server hands it out by its result id.
struct WatchedRun {
    int trackId = -1;  ///< the server's 1-based track number of the run's course; -1: none
    RatingsItem row;   ///< the run as a table shows it: who, race time, hits
    GhostPath ghost;   ///< its recording (the countdown, the course and the stages)
};

/// A finished race as the game sends it (built by the race scene, sent by the game service).
struct ResultsItem {
    int trackId = -1;        ///< the track's server id, or -1 for a competition race
    int competitionId = -1;  ///< the competition's id, or -1 outside a competition
    int64_t duration = 0;    ///< race time, nanoseconds
    std::vector<int> hits;   ///< targets hit at each shooting stage, at most five entries
    int golds = 0;           ///< coins earned in the race
    /// The path recorded during the race; may be null. Shared so that the upload can keep it
    /// alive after the race scene is gone.
    std::shared_ptr<const GhostPath> ghost;
};

}  // namespace game
