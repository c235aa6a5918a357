/*
 * Draws a panel's optional background and clips its subtree when asked, leaving child placement to
 * the layout pass.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/layout/LayoutPass.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

Rect worldRectOf(const Node* node, const AffineTransform& t) {
    Size s = node->getContentSize();
    Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    // Sorting the corners keeps the size positive under a mirroring scale: x values 300 and 100
    // give x = 100 and width 200.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Layout* Layout::create() {
    return createAutoreleased<Layout>();
}

bool Layout::init() {
    return Widget::init();
}

void Layout::requestDoLayout() {
    doLayout(this);
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!clipping_ || !isVisible()) {
        Widget::visit(renderer, parentToWorld);
        return;
    }
    // visit receives the parent's transform, so the panel's own is applied first. The clip covers
    // the background and children, and each push needs its pop.
    renderer.pushClip(worldRectOf(this, parentToWorld.after(getNodeToParentTransform())));
    Widget::visit(renderer, parentToWorld);
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (backgroundType_ != BackGroundColorType::Solid) return;
    Size s = getContentSize();
    Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({s.width, 0}),
                       nodeToWorld.apply({s.width, s.height}), nodeToWorld.apply({0, s.height})};
    // The product is computed as int, so it can't overflow a byte: 128 * 128 / 255 gives 64.
    uint8_t alpha = static_cast<uint8_t>(backgroundOpacity_ * getDisplayedOpacity() / 255);
    renderer.drawColorQuad(corners, Color4B{background_.r, background_.g, background_.b, alpha});
}

}  // namespace engine::ui
