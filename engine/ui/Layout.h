#pragma once
// A layout panel: a widget that holds other nodes, with an optional solid background and
// optional clipping of its children to its rectangle. requestDoLayout() runs the layout pass
// over its children (their placement rules against the panel's size).

#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { None, Solid };

    static Layout* create();
    bool init() override;
    const char* className() const override { return "Layout"; }

    void setBackGroundColorType(BackGroundColorType type) { backgroundType_ = type; }
    void setBackGroundColor(Color3B color) { background_ = color; }
    void setBackGroundColorOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const override { return clipping_; }

    /// Places the children by their rules against this panel's size.
    void requestDoLayout();

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    BackGroundColorType backgroundType_ = BackGroundColorType::None;
    Color3B background_{0, 0, 0};
    uint8_t backgroundOpacity_ = 255;
    bool clipping_ = false;
};

/// The world-space rectangle of a node's content box (for clipping; assumes no rotation).
Rect worldRectOf(const Node* node, const AffineTransform& nodeToWorld);

}  // namespace engine::ui
