#pragma once
// The main menu's training race: a random track among those the player may use, raced with no
// ghost, reward or upload (TrackScene with the training flag).
//
// A track (entry i of the catalogue's "list") is eligible when the player's level is at least
// its "level_min" and its "cost" is 0 or the track is bought (User::isTrackBought(i)). One of
// the k eligible ones is chosen, number r mod k in list order (r a fresh 32-bit random value).
//
// Where the description leaves it open: with no eligible track the menu writes
// "[EE] No track is open for a training race at level %d" and stays; a "res/data/tips.plist"
// that reads but has no key "track" is a data format error ("[EE] Internal data format error:
// tips.plist don't contains key at path \"/track\".") and the menu stays too (a missing file or
// an empty list only leaves the tip overlay's own texts). Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Value.h"

namespace engine {
class Node;
}

namespace game {

/// The catalogue index chosen for a training race, or nothing when no track is eligible.
/// `bought(i)` answers whether track i is bought; `r` is the random draw.
std::optional<size_t> pickTrainingTrack(const engine::ValueVector& list, int level,
                                        const std::function<bool(int)>& bought, uint32_t r);

/// The click of "butTraining" on `menu`: the optional tip "track", then the race pushed with a
/// cross-fade. Any failure is logged and leaves the player on the menu.
void startTrainingFrom(engine::Node* menu);

/// False (logged as above) when tips are on and "res/data/tips.plist" reads as a dictionary
/// without the key `kind`; true otherwise.
bool tipsHaveKind(const std::string& kind);

}  // namespace game
