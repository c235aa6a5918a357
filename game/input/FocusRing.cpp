#include "game/input/FocusRing.h"

#include "engine/render/Renderer.h"

namespace game {

namespace {

constexpr engine::Color3B kAmber{244, 181, 52};

}  // namespace

FocusRing* FocusRing::create() {
    return engine::createAutoreleased<FocusRing>();
}

bool FocusRing::init() {
    setName(kName);
    return engine::Node::init();
}

void FocusRing::draw(engine::Renderer& renderer, const engine::AffineTransform& toWorld) {
    // The ring's size is its parent's: the button it frames.
    const engine::Size size = getParent() ? getParent()->getContentSize() : getContentSize();
    const float x0 = -kMargin, y0 = -kMargin, x1 = size.width + kMargin, y1 = size.height + kMargin;
    const float t = kThickness;
    const engine::Color4B colour{kAmber.r, kAmber.g, kAmber.b, getDisplayedOpacity()};
    // Four bars; the side bars stop short of the corners so the frame's corners look cut.
    const float bars[4][4] = {
        {x0 + t, y1 - t, x1 - t, y1},  // top
        {x0 + t, y0, x1 - t, y0 + t},  // bottom
        {x0, y0 + t, x0 + t, y1 - t},  // left
        {x1 - t, y0 + t, x1, y1 - t},  // right
    };
    for (const auto& bar : bars) {
        const engine::Vec2 corners[4] = {toWorld.apply({bar[0], bar[1]}), toWorld.apply({bar[2], bar[1]}),
                                         toWorld.apply({bar[2], bar[3]}), toWorld.apply({bar[0], bar[3]})};
        renderer.drawColorQuad(corners, colour);
    }
}

}  // namespace game
