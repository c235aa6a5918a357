/*
 * Draws a rectangle of one flat colour: init splits the RGBA value between the node's colour and
 * its opacity, and draw joins the two again for a single quad.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

ColorLayer* ColorLayer::create() {
    return createAutoreleased<ColorLayer>();
}

ColorLayer* ColorLayer::create(Color4B color) {
    Size visible = Director::i().getVisibleSize();
    ColorLayer* layer = createAutoreleased<ColorLayer>(color, visible.width, visible.height);
    if (layer) layer->setFillsScreen(true);
    return layer;
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    return createAutoreleased<ColorLayer>(color, width, height);
}

bool ColorLayer::init() {
    Size visible = Director::i().getVisibleSize();
    if (!init(Color4B{0, 0, 0, 255}, visible.width, visible.height)) return false;
    // Has to follow the sized init, which turns the flag off.
    setFillsScreen(true);
    return true;
}

bool ColorLayer::init(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B{color.r, color.g, color.b});
    // The alpha is kept only as opacity: {255, 0, 0, 128} becomes colour (255, 0, 0) with opacity
    // 128.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    setFillsScreen(false);
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& toWorld) {
    Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    // Each corner is transformed by itself, in order round the rectangle from the local origin, so
    // a rotated layer stays a proper quad.
    const Vec2 corners[4] = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}),
                             toWorld.apply({s.width, s.height}), toWorld.apply({0, s.height})};
    Color3B c = getColor();
    renderer.drawColorQuad(corners, Color4B{c.r, c.g, c.b, getDisplayedOpacity()});
}

}  // namespace engine
