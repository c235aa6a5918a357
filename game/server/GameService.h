#pragma once
// The game service: races and competitions on the site's server (base RequestBase::kURLBaseV1)
// - the overall rating, the online competitions, a competition's result table, the check
// whether a competition has finished, the upload of a finished race and the download of a
// ghost path. Reached as RequestClient::i()->gameService(); stateless.
//
// Every callback may be empty and runs exactly once, later, on the main thread, whatever the
// outcome. On a non-zero Error code the lists are empty, finished is false, the Competition
// has its defaults (id -1, track id 1) and the position is -1. Every call but the ghost
// download is not silent: a failure shows the request layer's box (game/server/RequestBase.h).
// A callback that refers to a screen holds it weakly (engine::WeakRef).
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/server/Error.h"
#include "game/server/Records.h"
#include "game/server/RequestBase.h"

namespace game {

class GameService : public RequestBase {
public:
    using RatingsCallback = std::function<void(const Error& error, const std::vector<RatingsItem>& rows)>;
    using CompetitionsCallback =
        std::function<void(const Error& error, const std::vector<Competition>& list)>;
    using CheckCallback =
        std::function<void(const Error& error, bool finished, const Competition& competition,
                           const std::vector<RatingsItem>& rows)>;
    using ResultsCallback =
        std::function<void(const Error& error, int position, const std::vector<RatingsItem>& rows)>;
    using GhostCallback = std::function<void(const Error& error, const std::string& empty)>;
    using RunCallback = std::function<void(const Error& error, const WatchedRun& run)>;

    /// GET "users/ratings?=": the reply's "users" rows (RatingsAdapter), in order.
    void ratings(RatingsCallback callback);
    /// GET "competitions?=": the reply's "competitions" (CompetitionAdapter), in order.
    void competitions(CompetitionsCallback callback);
    /// GET "results" with "competition_id": the reply's "results" rows (ResultsAdapter).
    void results(int competitionId, RatingsCallback callback);
    /// GET "competitions/check/<id>?": finished exactly when the reply's "finished" is the JSON
    /// true; the reply's "competition" and its "results" rows.
    void checkCompet(int competitionId, CheckCallback callback);
    /// POST "results": "token", "user_id" (the profile's "id_server"), "minutes" and
    /// "seconds" of the race time (whole seconds; minutes modulo 60, the hours dropped),
    /// "golds", "miss_circle_1".."miss_circle_5" (5 - hits of that stage, not below 0; 5 for a
    /// stage not run), "track_id" unless -1, "competition_id" unless -1, "ghost_trajectory"
    /// (GhostPath::asJsonString) when the ghost has a sample. position = the reply's
    /// "user_position" when it is a number, else -1; rows = its "results".
    void sendResults(const ResultsItem& item, ResultsCallback callback);
    /// Silent GET "results/ghost" with "competition_id" = id when competition, else
    /// "track_id" = id. A reply whose "ghost_trajectory" is a string holding a JSON array of
    /// samples stores the path in the profile (User::setGhostPath) under -id for a competition,
    /// else under id; anything else leaves the stored ghost as it was. The callback gets the
    /// Error and an empty string; no box ever.
    void updateGhostTrajectory(int id, GhostCallback callback, bool competition);

    /// GET "results/ghost" with "result_id": the run of a table's row (RatingsItem::resultId).
    /// run.ghost from the reply's string "ghost_trajectory" (empty when it is not one holding
    /// a JSON array of samples), run.trackId from "track_id" (-1 when absent), run.row from
    /// "result" (ResultsAdapter). A refusal ("This run was not counted") shows its box.
    void runGhost(int64_t resultId, RunCallback callback);

    /// The parameters sendResults sends for item, with the profile's token and server id.
    static Params resultsParams(const ResultsItem& item);
};

}  // namespace game
