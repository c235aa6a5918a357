#include "game/screens/tracksel/TrackGhost.h"

#include <string>

#include "game/server/RequestClient.h"
#include "game/state/OwnRuns.h"
#include "game/state/User.h"

namespace game {

namespace {

/// After the download: the own run replaces the stored ghost when it was chosen or when the
/// profile holds none for the track.
void settleGhost(const std::string& key, int serverId, bool downloaded) {
    OwnRuns& runs = *OwnRuns::i();
    const OwnRuns::Run* own = key.empty() ? nullptr : runs.best(key);
    const bool useOwn =
        own && (runs.isChosen(key) || !downloaded || User::i()->getGhostPath(serverId).empty());
    runs.setRaceGhost(key, useOwn);
    if (useOwn) User::i()->setGhostPath(serverId, own->path);
}

}  // namespace

void prepareTrackGhost(const engine::ValueMap& track, std::function<void()> done) {
    const std::string key = trackKeyOf(track);
    const int serverId = User::getIntValue(track, "id_server", 0);
    RequestClient::i()->gameService().updateGhostTrajectory(
        serverId,
        [key, serverId, done = std::move(done)](const Error& error, const std::string&) {
            settleGhost(key, serverId, error.code == 0);
            if (done) done();
        },
        false);
}

}  // namespace game
