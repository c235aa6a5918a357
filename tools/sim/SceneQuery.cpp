/*
 * Writes a node tree as text by a depth-first walk that appends to one string, each parent's line
 * ahead of its children's. Names and shown texts go through quoted, so a line break in them cannot
 * split a node's line. A null root gives an empty string.
 */
#include "tools/sim/SceneQuery.h"

#include <cstdio>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace sim {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escaping the backslash too keeps a typed backslash and n distinct from a real line
        // break.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

// The text a node shows, if it is a kind that shows one.
bool textOf(const engine::Node* node, std::string& text) {
    // A node of these kinds with empty text still returns true, so its line ends in text="".
    if (auto* label = dynamic_cast<const engine::Label*>(node)) {
        text = label->getString();
    } else if (auto* widget = dynamic_cast<const engine::ui::Text*>(node)) {
        text = widget->getString();
    } else if (auto* field = dynamic_cast<const engine::ui::TextField*>(node)) {
        text = field->getString();
    } else if (auto* button = dynamic_cast<const engine::ui::Button*>(node)) {
        text = button->getTitleText();
    } else {
        return false;
    }
    return true;
}

std::string number(float value) {
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros: 12.50 becomes 12.5, 480 stays 480.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

void dump(const engine::Node* node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node->className();
    out += ' ' + quoted(node->getName());
    out += node->isVisible() ? " visible" : " hidden";
    const engine::Vec2 pos = node->getPosition();
    const engine::Size size = node->getContentSize();
    out += " pos=(" + number(pos.x) + "," + number(pos.y) + ")";
    out += " size=(" + number(size.width) + "," + number(size.height) + ")";
    out += " opacity=" + std::to_string(node->getOpacity());
    std::string text;
    if (textOf(node, text)) out += " text=" + quoted(text);
    out += '\n';
    // Children of hidden nodes are written too, marked by their own visibility flag.
    for (const engine::Node* child : node->getChildren()) dump(child, depth + 1, out);
}

}  // namespace

std::string dumpTree(const engine::Node* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

}  // namespace sim
