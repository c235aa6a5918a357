#pragma once
// A rectangle of one colour (the colour's alpha is its opacity). Defaults to the visible size.

#include "engine/scene/Layer.h"

namespace engine {

class ColorLayer : public Layer {
public:
    /// Black, the visible size.
    static ColorLayer* create();
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    bool init() override;
    bool init(Color4B color, float width, float height);
    const char* className() const override { return "ColorLayer"; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace engine
