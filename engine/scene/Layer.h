#pragma once
// A full-screen node meant to receive input: its content size is the visible size and its
// anchor is the bottom-left corner.

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* className() const override { return "Layer"; }
};

}  // namespace engine
