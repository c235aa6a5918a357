#pragma once
// The ghost a single race on a track runs against, made ready before the race is built: the
// profile's ghost of the track (under its server id, where the race reads it) becomes the
// player's own best run (OwnRuns) when the player chose it on the card, or when the server
// gives no ghost. Without a server client on this build there is no download, so the own run
// stands in whenever there is one. OwnRuns is told which ghost the race takes (for the split
// times). Main thread only.

#include <functional>

#include "engine/base/Value.h"

namespace game {

/// Makes the ghost of `track` (a catalogue entry) ready and then calls `done` once, on the
/// main thread, whatever the outcome: the race starts anyway.
void prepareTrackGhost(const engine::ValueMap& track, std::function<void()> done);

}  // namespace game
