/*
 * Moves one inner Layout behind a clipped view. Drags, jumps and timed scrolls all work out a
 * position, pass it through clampToBounds() and hand it to setInnerContainerPosition(), which also
 * calls onScrolled(). A timed scroll only records its start, target and duration; update() then
 * advances it each frame until it ends, or until a touch or a jump clears autoScrolling_.
 * Subclasses hook in through onDragEnded() and onScrolled().
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/event/Touch.h"
#include "engine/render/Renderer.h"

namespace engine::ui {
namespace {

constexpr float kScrollBarWidth = 4;
constexpr Color4B kScrollBarColor{255, 255, 255, 150};

}  // namespace

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = Layout::create();
    if (!inner_) return false;
    inner_->setName("innerContainer");
    // inner_ is a plain pointer with no retain of its own; it relies on staying a child of this
    // view.
    addChild(inner_);
    setClippingEnabled(true);
    setTouchEnabled(true);
    setSwallowTouches(false);  // widgets and listeners over the view still hear the touch
    return true;
}

void ScrollView::addToContainer(Node* child, int localZOrder) {
    inner_->addChild(child, localZOrder);
}

Size ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    inner_->setPosition(position);
    onScrolled();
}

void ScrollView::setInnerContainerSize(Size size) {
    Size view = getContentSize();
    // The container is never made smaller than the view, so content that fits leaves no room to
    // scroll.
    size.width = std::max(size.width, view.width);
    size.height = std::max(size.height, view.height);
    // Keep the distance from the top edge while the container grows or shrinks.
    float fromTop = (view.height - inner_->getContentSize().height) - inner_->getPositionY();
    inner_->setContentSize(size);
    Vec2 pos = inner_->getPosition();
    // y is measured from the bottom, so growth has to push the container down to keep the same
    // rows in sight. With view height 100, inner 200 and y -60, fromTop is -40; growing to 300
    // gives y -160, still 40 below the top.
    pos.y = view.height - size.height - fromTop;
    setInnerContainerPosition(clampToBounds(pos));
}

void ScrollView::setContentSize(Size size) {
    Layout::setContentSize(size);
    // Sizes can arrive before init() has made the container. Applying the container's own size
    // again stretches it to the new view if needed and brings the position back in bounds.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

Vec2 ScrollView::clampToBounds(Vec2 p) const {
    Size view = getContentSize(), inner = inner_->getContentSize();
    // The min and max with 0 keep each lower limit at or below its upper one, as std::clamp
    // requires. View 100 and inner 250 give a range of -150 to 0.
    float minX = std::min(0.0f, view.width - inner.width), minY = std::min(0.0f, view.height - inner.height);
    float maxY = std::max(0.0f, view.height - inner.height);
    return Vec2(std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, maxY));
}

Vec2 ScrollView::topLeftPosition() const {
    return Vec2(0, getContentSize().height - inner_->getContentSize().height);
}

void ScrollView::jumpToTop() {
    // Without this, the next update() would carry on the old scroll and undo the jump.
    autoScrolling_ = false;
    setInnerContainerPosition(clampToBounds(Vec2(inner_->getPositionX(), topLeftPosition().y)));
}

void ScrollView::jumpToBottom() {
    autoScrolling_ = false;
    setInnerContainerPosition(clampToBounds(Vec2(inner_->getPositionX(), 0)));
}

void ScrollView::jumpToLeft() {
    autoScrolling_ = false;
    setInnerContainerPosition(clampToBounds(Vec2(0, inner_->getPositionY())));
}

void ScrollView::jumpToRight() {
    autoScrolling_ = false;
    float x = getContentSize().width - inner_->getContentSize().width;
    setInnerContainerPosition(clampToBounds(Vec2(x, inner_->getPositionY())));
}

void ScrollView::scrollToPosition(Vec2 position, float seconds) {
    Vec2 target = clampToBounds(position);
    // Zero or negative durations finish here, so update() never divides by zero.
    if (seconds <= 0) {
        autoScrolling_ = false;
        setInnerContainerPosition(target);
        return;
    }
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoSeconds_ = seconds;
    autoElapsed_ = 0;
    autoScrolling_ = true;
}

void ScrollView::scrollToTop(float seconds) {
    scrollToPosition(Vec2(inner_->getPositionX(), topLeftPosition().y), seconds);
}

void ScrollView::scrollToBottom(float seconds) {
    scrollToPosition(Vec2(inner_->getPositionX(), 0), seconds);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit() {
    unscheduleUpdate();
    // A drag cut off by leaving the scene ends without onDragEnded(). A timed scroll is not
    // cancelled: it goes on when the view enters again.
    dragging_ = false;
    Layout::onExit();
}

void ScrollView::update(float dt) {
    if (!autoScrolling_) return;
    autoElapsed_ += dt;
    float t = std::min(1.0f, autoElapsed_ / autoSeconds_);
    // Fast at first, then slowing: halfway through the time, 0.75 of the distance is covered.
    float eased = 1 - (1 - t) * (1 - t);  // ease out
    setInnerContainerPosition(autoFrom_ + (autoTo_ - autoFrom_) * eased);
    if (t >= 1) autoScrolling_ = false;
}

bool ScrollView::onTouchBegan(Touch* touch, TouchEvent* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    autoScrolling_ = false;
    dragging_ = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, TouchEvent* event) {
    Layout::onTouchMoved(touch, event);
    if (!dragging_) return;
    // Both points are converted to the view's own space, so the content follows the finger even
    // when the view is scaled or rotated.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::Vertical) delta.x = 0;
    if (direction_ == Direction::Horizontal) delta.y = 0;
    if (direction_ == Direction::None) return;
    setInnerContainerPosition(clampToBounds(inner_->getPosition() + delta));
}

void ScrollView::onTouchEnded(Touch* touch, TouchEvent* event) {
    Layout::onTouchEnded(touch, event);
    if (!dragging_) return;
    dragging_ = false;
    onDragEnded();
}

void ScrollView::onTouchCancelled(Touch* touch, TouchEvent* event) {
    Layout::onTouchCancelled(touch, event);
    if (!dragging_) return;
    dragging_ = false;
    // A cancelled touch settles like a finished one, so that a page view isn't left between two
    // pages.
    onDragEnded();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    Layout::visit(renderer, parentToWorld);
    // Drawn after the children so that the bar lies over the content.
    if (scrollBar_ && isVisible()) drawScrollBar(renderer, parentToWorld.after(getNodeToParentTransform()));
}

// A thin bar at the right edge whose length and place show the visible part of a tall container.
void ScrollView::drawScrollBar(Renderer& renderer, const AffineTransform& toWorld) const {
    Size view = getContentSize(), inner = inner_->getContentSize();
    if (inner.height <= view.height || view.height <= 0) return;
    // The bar takes the same share of the view as the view takes of the content: view 100 and
    // inner 400 give a length of 25 and a travel of 75. At the top, y is -300, scrolled is 1 and
    // the bar's lower end is at 75.
    float length = view.height * view.height / inner.height;
    float travel = view.height - length;
    float scrolled = -inner_->getPositionY() / (inner.height - view.height);  // 0 at the bottom, 1 at the top
    // setInnerContainerPosition() accepts positions out of bounds; the clamp keeps the bar inside
    // the view even then.
    float bottom = travel * std::clamp(scrolled, 0.0f, 1.0f);
    float x0 = view.width - kScrollBarWidth, x1 = view.width;
    Vec2 corners[4] = {toWorld.apply({x0, bottom}), toWorld.apply({x1, bottom}),
                       toWorld.apply({x1, bottom + length}), toWorld.apply({x0, bottom + length})};
    Color4B color = kScrollBarColor;
    color.a = static_cast<uint8_t>(color.a * getDisplayedOpacity() / 255);
    renderer.drawColorQuad(corners, color);
}

}  // namespace engine::ui
