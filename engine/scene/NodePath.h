#pragma once
// Finding a node by the names on its way down from a scene: the one finder of the test harness
// (tests/support/Headless.h), the headless driver (tools/sim, docs/driver.md) and whatever else
// taps or looks up a node from outside. Main thread only.
//
// A path is one or more names joined by '/' ("butTraining", "nodeCenter/butTraining"); empty
// steps are ignored. A node matches when its name chain (its own name and those of its named
// ancestors below the root, from the top down; nodes without a name left out) ends with the
// path, whole names only. The search looks at the children drawn on top first (later children
// before earlier ones, each subtree depth first), so an overlay added over a screen is found
// before the screen's nodes of the same name, as a finger would meet it.

#include <string>

namespace engine {

class Node;

/// What findByNamePath found.
struct NodeSearch {
    Node* node = nullptr;   ///< the first match that is on the screen (isOnScreen), or nullptr
    Node* first = nullptr;  ///< the first match, on the screen or not, or nullptr
    int matches = 0;        ///< matches seen until the search stopped, on the screen or not

    /// The node to look at: the one on the screen, else the first match (hidden, or not
    /// running), else nullptr.
    Node* best() const { return node ? node : first; }
};

/// Searches below root (root itself is not a candidate) as described above, stopping at the
/// first match on the screen. An empty path or a null root finds nothing.
NodeSearch findByNamePath(Node* root, const std::string& path);

/// True when the node is running and it and every ancestor are visible.
bool isOnScreen(const Node* node);

/// The scene being shown, where a path is searched: the director's running scene, or its
/// incoming scene while a transition runs; nullptr when none runs.
Node* shownScene();

}  // namespace engine
