#pragma once
// The steps every screen and overlay takes with its layout file. Main thread only.

#include "engine/scene/Node.h"

namespace game {

/// The name of an overlay's pane in its layout: the node that holds the overlay's buttons.
inline constexpr const char* kOverlayPaneName = "nodePane";

/// Loads the layout file, gives its root the visible size, runs the layout pass and adds the
/// root to `owner`. Returns the root, or nullptr when the file does not load (the layout loader
/// logs why; nothing is added).
engine::Node* addScreenLayout(engine::Node* owner, const char* file);
/// Runs the layout file's timeline on `owner` and plays it once from frame 0 (nothing when the
/// file gives no timeline).
void playLayoutTimelineOnce(engine::Node* owner, const char* file);

/// The part of addOverlayPane that needs no Pane: false with the "[EE]" line for a missing
/// pane; otherwise makes the pane swallow touches and returns true.
bool holdOverlayPane(engine::Node* pane, const char* file, const char* paneClass);

/// An overlay's layout (addScreenLayout) and its pane, the descendant "nodePane" of class Pane.
/// From then on, whenever the overlay is on the screen, the pane claims and swallows every touch
/// its own buttons (drawn above it) do not take, so nothing beneath the overlay can be used.
/// Returns the pane, or nullptr when the layout does not load (logged by the loader) or has no
/// such pane (one "[EE] <file> has no <paneClass> "nodePane"" line): an overlay without its
/// buttons would hold the player for good, so its owner gives up.
template <class Pane>
Pane* addOverlayPane(engine::Node* owner, const char* file, const char* paneClass) {
    engine::Node* root = addScreenLayout(owner, file);
    if (!root) return nullptr;
    auto* pane = dynamic_cast<Pane*>(root->findDescendant(kOverlayPaneName));
    return holdOverlayPane(pane, file, paneClass) ? pane : nullptr;
}

}  // namespace game
