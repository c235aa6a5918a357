#pragma once
// Looking at the running scene from outside, as the headless driver does: finding a node by
// the names on its way down from the scene, and writing the node tree out as text.
// Main thread only.

#include <string>

namespace engine {
class Node;
}

namespace sim {

/// What findByNamePath found.
struct NodeSearch {
    engine::Node* node = nullptr;  ///< the first match that is on the screen, or nullptr
    int matches = 0;               ///< matches seen, on the screen or not
};

/// Searches below root for a node whose name chain (the names of the node and its named
/// ancestors from the top down, joined by '/'; nodes without a name left out) ends with path
/// ("butTraining", "nodeCenter/butTraining"; whole names only). Children drawn on top are searched first
/// (later children before earlier ones, each subtree depth first), so an overlay added over a
/// screen wins over the screen. Only nodes on the screen count as found: running, and visible
/// together with every ancestor. Empty steps in path are ignored; an empty path finds nothing.
NodeSearch findByNamePath(engine::Node* root, const std::string& path);

/// True when the node is running and it and every ancestor are visible.
bool isOnScreen(const engine::Node* node);

/// text in double quotes, with '"', '\\' and line breaks escaped ("a \"b\"" for a "b").
std::string quoted(const std::string& text);

/// The tree below (and with) root, one node per line, indented by two spaces per level, in
/// drawing order:
///   Class "name" visible|hidden pos=(x,y) size=(w,h) opacity=N [text="..."]
/// The text is shown for labels, text widgets, text fields and buttons (their title).
std::string dumpTree(const engine::Node* root);

}  // namespace sim
