#pragma once
// Looking at the running scene from outside, as the headless driver does: writing the node
// tree out as text. Nodes are found by name path with engine::findByNamePath
// (engine/scene/NodePath.h), the finder the test harness uses too. Main thread only.

#include <string>

namespace engine {
class Node;
}

namespace sim {

/// text in double quotes, with '"', '\\' and line breaks escaped ("a \"b\"" for a "b").
std::string quoted(const std::string& text);

/// The tree below (and with) root, one node per line, indented by two spaces per level, in
/// drawing order:
///   Class "name" visible|hidden pos=(x,y) size=(w,h) opacity=N [text="..."]
/// The text is shown for labels, text widgets, text fields and buttons (their title).
std::string dumpTree(const engine::Node* root);

}  // namespace sim
