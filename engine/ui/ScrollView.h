#pragma once
// A clipped view over a larger inner container that the player drags. Children added with
// addToContainer (and a layout's children) live in the inner container. The inner container's
// position is kept in bounds: its left edge between (view width − inner width) and 0, its bottom
// between (view height − inner height) and 0; an inner container smaller than the view sits at
// the top-left. Main thread only.

#include "engine/ui/Layout.h"

namespace engine::ui {

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static ScrollView* create();
    bool init() override;
    const char* className() const override { return "ScrollView"; }

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    /// The node that holds the scrolled content.
    Layout* getInnerContainer() const { return inner_; }
    void addToContainer(Node* child, int localZOrder = 0);
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    /// Sets the position as given (not kept in bounds: the caller drives it).
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    /// Moves the inner container to a position (kept in bounds) over `seconds`.
    void scrollToPosition(Vec2 position, float seconds);
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);
    bool isAutoScrolling() const { return autoScrolling_; }

    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }

    void setContentSize(Size size) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    bool onTouchBegan(Touch* touch, TouchEvent* event) override;
    void onTouchMoved(Touch* touch, TouchEvent* event) override;
    void onTouchEnded(Touch* touch, TouchEvent* event) override;
    void onTouchCancelled(Touch* touch, TouchEvent* event) override;
    /// Called when a drag ends (page views snap to a page here).
    virtual void onDragEnded() {}
    /// Called after the inner container moved.
    virtual void onScrolled() {}

    Vec2 clampToBounds(Vec2 position) const;
    Vec2 topLeftPosition() const;

private:
    void drawScrollBar(Renderer& renderer, const AffineTransform& toWorld) const;

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool scrollBar_ = true;
    bool dragging_ = false;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoSeconds_ = 0, autoElapsed_ = 0;
};

}  // namespace engine::ui
