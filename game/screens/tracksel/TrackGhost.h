#pragma once
// The ghost a single race on a track runs against, made ready before the race is built. The
// race reads the profile's ghost stored under the track's server id; the track selection first
// asks the server for it (GameService::updateGhostTrajectory, silent: no box). The player's own
// best run (OwnRuns) takes its place when the player chose it on the card, or when the server
// gives none (a failed download, or none stored for the track afterwards). OwnRuns is told
// whether the race runs against the own run, for the split times. Main thread only.

#include <functional>

#include "engine/base/Value.h"

namespace game {

/// Makes the ghost of `track` (a catalogue entry) ready and then calls `done` once, later, on
/// the main thread, whatever the outcome: the race starts anyway.
void prepareTrackGhost(const engine::ValueMap& track, std::function<void()> done);

}  // namespace game
