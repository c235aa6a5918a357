#pragma once
// The steps every screen and overlay takes with its layout file (an overlay's pane: Overlay.h).
// Main thread only.

#include "engine/scene/Node.h"

namespace game {

/// Loads the layout file, gives its root the visible size, runs the layout pass and adds the
/// root to `owner`. Returns the root, or nullptr when the file does not load (the layout loader
/// logs why in one "[EE]" line; nothing is added).
///
/// Every screen answers a missing layout the same way: one "[EE]" line and a screen the
/// player can leave. An ordinary screen is made empty (init() succeeds; back leaves it); a
/// screen that cannot work without its pieces (the race, the range, an overlay) is not made
/// (create() gives nullptr), so the player stays on the screen that asked for it.
engine::Node* addScreenLayout(engine::Node* owner, const char* file);
/// Runs the layout file's timeline on `owner` and plays it once from frame 0 (nothing when the
/// file gives no timeline).
void playLayoutTimelineOnce(engine::Node* owner, const char* file);

}  // namespace game
