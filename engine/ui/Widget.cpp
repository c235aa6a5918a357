/*
 * Carries a touch from the dispatcher to the owner's callbacks. updateListener keeps a registered
 * listener in step with touchEnabled_, and its lambdas lead into the four touch handlers. A touch
 * is claimed only after the state and hit tests pass; the handlers then share highlighted_, which
 * remembers whether the touch was last seen over the widget and so decides between a click and a
 * cancel.
 */
#include "engine/ui/Widget.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"

namespace engine::ui {

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    return Node::init();
}

Widget::~Widget() {
    // The listener's lambdas capture this, so it must leave the dispatcher before the widget is
    // gone. The release pairs with the retain in updateListener.
    if (listener_) {
        Director::i().getEventDispatcher().removeEventListener(listener_);
        listener_->release();
    }
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Cleared directly rather than through setHighlighted, so that onLookChanged runs once for
    // both changes.
    if (!enabled) highlighted_ = false;
    onLookChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    // Without a listener the value waits in swallow_, and updateListener applies it on creation.
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onLookChanged();
}

void Widget::onEnter() {
    Node::onEnter();
    updateListener();
}

void Widget::onExit() {
    // A widget removed in the middle of a touch must not come back still looking pressed.
    setHighlighted(false);
    Node::onExit();
}

// The listener exists while the widget is touch-enabled; it is registered once and the
// dispatcher pauses it while the widget is off the screen.
void Widget::updateListener() {
    EventDispatcher& dispatcher = Director::i().getEventDispatcher();
    if (touchEnabled_ && !listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // This is the widget's own reference, given back when touches are switched off or in the
        // destructor.
        listener_->retain();
        listener_->setSwallowTouches(swallow_);
        listener_->onTouchBegan = [this](Touch* t, TouchEvent* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, TouchEvent* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, TouchEvent* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, TouchEvent* e) { onTouchCancelled(t, e); };
        dispatcher.addEventListenerWithSceneGraphPriority(listener_, this);
    } else if (!touchEnabled_ && listener_) {
        dispatcher.removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
        highlighted_ = false;
    }
}

bool Widget::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

namespace {

// A node squashed to nothing (scale 0, as at the start of a pop-in) covers no point; its
// transform has no inverse, and mapping the point through a stand-in would hit its corner.
bool covers(const Node* node, Vec2 worldPoint) {
    AffineTransform t = node->getNodeToWorldTransform();
    if (t.a * t.d - t.b * t.c == 0) return false;
    Size s = node->getContentSize();
    // The point is mapped into the node's own space, so scaling and rotation need no special case.
    // With a 100x40 node whose corner is at the origin and whose scale is 2, world point (150, 60)
    // becomes (75, 30) and is inside.
    return Rect(0, 0, s.width, s.height).containsPoint(t.inverse().apply(worldPoint));
}

}  // namespace

bool Widget::hitTestWorld(Vec2 worldPoint) const {
    if (!covers(this, worldPoint)) return false;
    // Starts at the parent, since the widget's own rectangle was tested above.
    for (const Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<const Widget*>(node);
        if (widget && widget->isClippingEnabled() && !covers(widget, worldPoint)) return false;
    }
    return true;
}

void Widget::report(TouchEventType type) {
    RefPtr<Widget> self(this);  // a callback may remove the widget
    if (onTouch_) {
        // Called through a copy, because the callback may replace or clear the listener and would
        // otherwise destroy the function while it runs.
        auto fn = onTouch_;
        fn(this, type);
    }
    if (type == TouchEventType::Ended && onClick_) {
        auto fn = onClick_;
        fn(this);
    }
}

bool Widget::onTouchBegan(Touch* touch, TouchEvent*) {
    if (!enabled_ || !touchEnabled_ || !isRunning() || !isVisibleInTree()) return false;
    if (!hitTestWorld(touch->getLocation())) return false;
    // Both are set, so a touch that never moves does not show the previous touch's move position.
    touchBegan_ = touchMoved_ = touch->getLocation();
    setHighlighted(true);
    report(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch, TouchEvent*) {
    touchMoved_ = touch->getLocation();
    // Sliding off drops the highlight and sliding back restores it, so such a touch can still end
    // as a click.
    setHighlighted(hitTestWorld(touch->getLocation()));
    report(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch, TouchEvent*) {
    touchEnded_ = touch->getLocation();
    // Read before the next line clears it. A touch that slid off and was released there reports
    // Canceled, with no click. enabled_ is tested as well, because a move after disabling can set
    // the highlight again.
    bool wasOver = highlighted_;
    setHighlighted(false);
    report(wasOver && enabled_ ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Widget::onTouchCancelled(Touch*, TouchEvent*) {
    setHighlighted(false);
    report(TouchEventType::Canceled);
}

}  // namespace engine::ui
