#pragma once
// The game service: the server calls about races, ratings and competitions.
//
// What exists so far is the upload of a finished race, the one call the race scene makes. It
// leaves through ONE seam, the results sender: the server client installs it
// (setResultsSender) and answers through the completion it is handed. Until one is installed
// the result stays on this device: the completion gets success, place 1 and no rating rows,
// as for a guest, with the log line "[II] GameService: no server client; the result stays on
// this device". Ratings, competitions and ghosts join this class with the server client.
//
// Main thread only; completions run on the main thread, once, never inside the call.

#include <functional>
#include <vector>

#include "game/server/Error.h"
#include "game/server/Records.h"

namespace game {

class GameService {
public:
    /// The reply to an upload: the call's status, the player's place and the race's rating rows.
    using ResultsReply =
        std::function<void(const Error& error, int place, const std::vector<RatingsItem>& rows)>;
    /// Sends a result and calls the reply once, later, on the main thread.
    using ResultsSender = std::function<void(const ResultsItem& item, ResultsReply reply)>;

    /// Installs the server client's sender (empty: results stay on this device, as above).
    static void setResultsSender(ResultsSender sender);

    /// Uploads a finished race; `reply` runs once on the main thread after the call returns.
    static void sendResults(const ResultsItem& item, ResultsReply reply);
};

}  // namespace game
