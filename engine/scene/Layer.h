#pragma once
// A full-screen node meant to receive input: its content size is the visible size, also after
// the visible size changes (it fills the screen, Node::setFillsScreen, so the director gives it
// the new size and lays its children out again), and its anchor is the bottom-left corner. A
// layer given a size of its own (a layout's "size", ColorLayer::create with a size) keeps it.

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* className() const override { return "Layer"; }
};

}  // namespace engine
