#pragma once
// A rectangle of one colour (the colour's alpha is its opacity). Without a size of its own it
// fills the screen like every Layer; with one (create(color, width, height)) it keeps it.

#include "engine/scene/Layer.h"

namespace engine {

class ColorLayer : public Layer {
public:
    /// Black, filling the screen.
    static ColorLayer* create();
    /// The colour, filling the screen.
    static ColorLayer* create(Color4B color);
    /// The colour, width × height, which it keeps.
    static ColorLayer* create(Color4B color, float width, float height);
    bool init() override;
    bool init(Color4B color, float width, float height);
    const char* className() const override { return "ColorLayer"; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace engine
