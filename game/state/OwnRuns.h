#pragma once
// The player's own best run on each track, kept on this device: its race time, its split
// times (the race clock at each range reached and at the finish) and its ghost path. The track
// selection shows the best time on the track's card and races it as the ghost when the server
// gives none, or when the player chose it on the card; the race then shows split times
// against it.
//
// File: "runs.plist" in the writable folder, apart from the profile, so that the profile's
// readers and the server's ghost keys never meet it:
//   <dict> "tracks" -> <dict> key (the track's server id in decimal) -> <dict>
//       "time"   integer, the race time in milliseconds
//       "splits" array of integers, milliseconds, ascending, each at most "time"
//       "ghost"  array of samples (GhostPoint's dictionary form), at most kMaxSamples
//       "chosen" boolean, the player races this run as the ghost
// It is outside data like any other: a run whose values are of the wrong kind or out of range
// (a time of 0 or above kMaxTime, splits out of order, a sample that is not a finite number or
// lies farther than kMaxCoordinate) is left out with one "[EE] Own run <key> ..." line. A file
// that is not a readable dictionary is kept aside as "runs.plist.bad-YYYYMMDD-HHMMSS" with one
// "[EE]" line, and the runs start empty. Read on first use; every change is written at once on
// the I/O worker (a copy taken at the change), the file replaced atomically.
//
// Singleton (i(), resetForTests()). Main thread only; the writes run on the I/O worker with
// their own copy.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Singleton.h"
#include "engine/base/Value.h"
#include "game/race/GhostPath.h"

namespace game {

/// The key of a track's runs: its "id_server" as a decimal integer ("" when it has none or it
/// is not a number, and then no run is kept).
std::string trackKeyOf(const engine::ValueMap& track);

class OwnRuns {
public:
    static constexpr const char* kFileName = "runs.plist";
    static constexpr int64_t kMaxTime = 6LL * 3600 * 1000;  ///< ms; six hours
    static constexpr size_t kMaxSplits = 64;
    static constexpr size_t kMaxSamples = 7 * 60 * 60;  ///< an hour at seven samples a second
    static constexpr float kMaxCoordinate = 1.0e6f;

    struct Run {
        int64_t time = 0;             ///< ns
        std::vector<int64_t> splits;  ///< ns, the race clock at each range and at the finish
        GhostPath path;
    };

    static OwnRuns* i();
    /// Waits for the queued writes, then drops the runs: the next i() reads the file afresh.
    static void resetForTests();

    /// The best run on the track, or null. Valid until the next change.
    const Run* best(const std::string& key);
    /// Keeps the run when the track has none or it is faster than the best (and its path is
    /// not empty); writes the file then. True when kept.
    bool offer(const std::string& key, Run run);

    /// Whether the player races their own run on the track as the ghost.
    bool isChosen(const std::string& key);
    void choose(const std::string& key, bool chosen);

    /// The run the race about to start takes as its ghost (null: the server's or none), for
    /// the split times. Set by the track selection just before the race.
    void setRaceGhost(const std::string& key, bool own);
    /// The split times of the race's ghost when the race on `key` runs against an own run;
    /// null otherwise.
    const std::vector<int64_t>* raceGhostSplits(const std::string& key);

    /// Reads a run's dictionary form, checking it (see the top); false when it is refused.
    static bool readRun(const engine::ValueMap& map, Run& run, std::string& why);
    static engine::ValueMap runMap(const Run& run);

private:
    friend class engine::Singleton<OwnRuns>;
    OwnRuns();

    void save();

    struct Entry {
        Run run;
        bool hasRun = false;
        bool chosen = false;
    };
    std::map<std::string, Entry> tracks_;
    std::string raceKey_;
    bool raceOwn_ = false;
};

}  // namespace game
