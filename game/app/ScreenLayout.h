#pragma once
// The steps every screen and overlay takes with its layout file (an overlay's pane: Overlay.h).
// Main thread only.

#include "engine/scene/Node.h"

namespace game {

/// Loads the layout file, gives its root the visible size, runs the layout pass and adds the
/// root to `owner`. Returns the root, or nullptr when the file does not load (the layout loader
/// logs why; nothing is added).
engine::Node* addScreenLayout(engine::Node* owner, const char* file);
/// Runs the layout file's timeline on `owner` and plays it once from frame 0 (nothing when the
/// file gives no timeline).
void playLayoutTimelineOnce(engine::Node* owner, const char* file);

}  // namespace game
