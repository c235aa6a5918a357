#include "game/screens/tracksel/TrackGhost.h"

#include <string>

#include "engine/base/Log.h"
#include "game/state/OwnRuns.h"
#include "game/state/User.h"

namespace game {

namespace {

/// The own run becomes the race's ghost when there is one; otherwise the profile keeps what it
/// has.
void raceOwnRunIfAny(const std::string& key) {
    OwnRuns& runs = *OwnRuns::i();
    const OwnRuns::Run* own = key.empty() ? nullptr : runs.best(key);
    runs.setRaceGhost(key, own != nullptr);
    if (own) User::i()->setGhostPath(engine::Value(key).asInt(), own->path);  // a decimal int: trackKeyOf
}

}  // namespace

void prepareTrackGhost(const engine::ValueMap& track, std::function<void()> done) {
    const std::string key = trackKeyOf(track);
    // No ghost download on this build: the server gives none, so the own run (chosen or not)
    // is the ghost.
    engine::logLine("[II] No ghost download; the race takes the player's own run when there is one");
    raceOwnRunIfAny(key);
    if (done) done();
}

}  // namespace game
