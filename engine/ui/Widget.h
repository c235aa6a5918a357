#pragma once
// The base of the touchable widgets. A widget takes touches through its own one-by-one
// listener (scene-graph priority: the widget drawn on top gets a touch first) while it is on
// the screen, touch-enabled, enabled and visible up to the root, and the touch falls inside its
// content rectangle and inside every clipping ancestor. It reports to its owner through two
// callables: the touch callback (every phase) and the click callback (a touch that began and
// ended on it). Main thread only; callbacks may remove the widget.

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
struct TouchEvent;
}  // namespace engine

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using ClickCallback = std::function<void(Ref* sender)>;
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;
    const char* className() const override { return "Widget"; }

    /// A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// Touch handling on or off (off by default for plain widgets and panels, on for buttons).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// A claimed touch goes to no listener below (default on).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    /// True while a claimed touch is over the widget.
    bool isHighlighted() const { return highlighted_; }
    /// Where the last claimed touch began, last moved to and ended (world space).
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    /// A widget has one listener of each kind: "add" (the widget API's name) replaces the one
    /// set before; an empty callback removes it.
    void addClickEventListener(ClickCallback callback) { onClick_ = std::move(callback); }
    void addTouchEventListener(TouchCallback callback) { onTouch_ = std::move(callback); }
    /// True when a click or touch callback is set: a touch on the widget does something.
    bool hasListener() const { return onClick_ || onTouch_; }

    /// True when the world point is inside the widget and inside every clipping ancestor.
    virtual bool hitTestWorld(Vec2 worldPoint) const;
    /// True when this widget and every ancestor are visible.
    bool isVisibleInTree() const;
    /// Widgets whose children are cut to their rectangle (scroll views) answer true.
    virtual bool isClippingEnabled() const { return false; }

    void onEnter() override;
    void onExit() override;

    ~Widget() override;

protected:
    virtual bool onTouchBegan(Touch* touch, TouchEvent* event);
    virtual void onTouchMoved(Touch* touch, TouchEvent* event);
    virtual void onTouchEnded(Touch* touch, TouchEvent* event);
    virtual void onTouchCancelled(Touch* touch, TouchEvent* event);
    /// Called when the highlighted or enabled state changes: buttons swap their looks here.
    virtual void onLookChanged() {}
    void setHighlighted(bool highlighted);

private:
    void updateListener();
    void report(TouchEventType type);

    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool highlighted_ = false;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    EventListenerTouchOneByOne* listener_ = nullptr;  // registered with the dispatcher while on screen
    ClickCallback onClick_;
    TouchCallback onTouch_;
};

}  // namespace engine::ui
