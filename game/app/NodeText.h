#pragma once
// Text of the labels a layout holds. A layout's text label may be an engine label or a text
// widget; screens set and read it through these without caring which. Main thread only.

#include <string>

namespace engine {
class Node;
}

namespace game {

/// Sets the text of a Label or ui::Text; false (nothing changed) for another node or null.
bool setNodeText(engine::Node* node, const std::string& text);
/// The text of a Label or ui::Text; "" for another node or null.
std::string nodeText(const engine::Node* node);

}  // namespace game
