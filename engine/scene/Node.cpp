/*
 * Keeps a tree of retained children and passes running state, opacity and transforms down through
 * it. Additions go through insertChild() and removals through detachChild(), which keep the parent
 * link, the reference count and the enter and exit calls in step. Transforms and drawing order are
 * worked out lazily: changes only set a flag, and the next read does the work. Actions, schedules
 * and listeners live in the director's managers under this node's address; onEnter() resumes them,
 * onExit() pauses them and the destructor drops them.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// One counter serves all parents, so the numbers have gaps among siblings and only their order
// matters.
unsigned g_nextOrderOfArrival = 1;

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    // A child that someone else still retains outlives this node, so its parent link is cleared
    // first. No onExit() runs here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    // The managers were given this address as their target, so nothing may stay registered once
    // the node is gone.
    Director& director = Director::i();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
}

std::string Node::getDescription() const {
    char buf[256];
    // A long name is cut to fit the buffer; snprintf still ends the text with a zero.
    std::snprintf(buf, sizeof buf, "<%s | Tag = %d, name = %s>", className(), tag_, name_.c_str());
    return buf;
}

// --- geometry ---------------------------------------------------------------------------

void Node::setPosition(Vec2 position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    // The anchor is a fraction of the size, so a new size moves the node's origin in its parent.
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

Rect Node::getBoundingBox() const {
    const AffineTransform& t = getNodeToParentTransform();
    // With anchor (0,0) at the origin, a 100x50 node rotated by 90 gives corners (0,0), (0,-100),
    // (50,-100) and (50,0), so the box is about (0,-100) with size 50x100. Children are not
    // counted.
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                       t.apply({contentSize_.width, contentSize_.height}), t.apply({0, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- look -------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // The parent's displayed value already includes its own ancestors, so looking one level up is
    // enough.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

// The parent's cascade flag decides what arrives here; this node's own flag decides what its
// children get. The product is taken as int and rounded down: 128 under 128 gives 16384 / 255 =
// 64.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    onDisplayedOpacityChanged();
    uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

// --- tree -------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Null returns here because the tag is written before insertChild() could check the pointer.
    if (!child) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    assert(child && "addChild: child is null");
    assert((!child || !child->parent_) && "addChild: child already has a parent");
    // Repeats the asserts for builds that compile them out: a null child, or one that has a
    // parent, is then ignored.
    if (!child || child->parent_ || child == this) return;
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    // A child that is removed and added again gets a new number, so it goes behind its siblings of
    // equal z.
    child->orderOfArrival_ = g_nextOrderOfArrival++;
    children_.push_back(child);
    childrenUnsorted_ = true;
    // Comes before onEnter(), so that callback already sees the right displayed opacity.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    // Under a parent that is not running the child waits; the parent's own onEnter() reaches it
    // later.
    if (running_) child->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    // Out of the list before any callback: an onExit that removes siblings (or the child
    // itself) must not shift the index we erase at, nor detach the child twice.
    Node* child = children_[index];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    // The parent link stays set through onExit() and cleanup(), so both can still use it. The
    // release comes last because it may destroy the child.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // Null or another node's child is not found and nothing happens, so the lookups by name and
    // tag can pass their result straight in.
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

// Reads the size afresh on each turn, so children that a callback adds or removes are accounted
// for.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node may be destroyed when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::sortChildren() const {
    if (!childrenUnsorted_) return;
    // Children with z 1, 0, 0 and arrival numbers 5, 6, 7 end up as 6, 7, 5.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenUnsorted_ = false;
}

// Returns the live list, not a copy: adding or removing a child can invalidate a loop over it.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::findDescendant(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
        // The first child's whole subtree is searched before the second child, so a deep match
        // there wins over a later direct child. The starting node itself is not tested.
        if (Node* found = child->findDescendant(name)) return found;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    localZ_ = z;
    // The arrival number is kept, so among its new equals the node stands by when it was added.
    if (parent_) parent_->childrenUnsorted_ = true;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    // The topmost ancestor counts only if it is a Scene; a detached subtree gives nullptr.
    return const_cast<Scene*>(dynamic_cast<const Scene*>(node));
}

// --- lifecycle --------------------------------------------------------------------------

void Node::onEnter() {
    // Set first, so that a child added during the callbacks below is entered at once by
    // insertChild().
    running_ = true;
    Director& director = Director::i();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
    director.getEventDispatcher().resumeEventListenersForTarget(this);
    // Children may be removed by their own onEnter; walk a retained copy.
    std::vector<Node*> snapshot = getChildren();
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        // Skips a child that an earlier sibling's callback removed or that has already been
        // entered.
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

void Node::onExit() {
    std::vector<Node*> snapshot = getChildren();
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        if (child->parent_ == this && child->running_) child->onExit();
        child->release();
    }
    Director& director = Director::i();
    // Paused rather than removed, so a node detached without cleanup carries on when it enters
    // again.
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
    director.getEventDispatcher().pauseEventListenersForTarget(this);
    running_ = false;
}

void Node::cleanup() {
    // Event listeners are not touched here.
    stopAllActions();
    Director::i().getScheduler().unscheduleAllForTarget(this);
    // By index: releasing a stopped action may destroy what it captured and change the list.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// --- actions and schedules --------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction: action is null");
    if (!action) return nullptr;
    Director::i().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::i().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) Director::i().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::i().getActionManager().removeActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const {
    return Director::i().getActionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() {
    Scheduler& scheduler = Director::i().getScheduler();
    scheduler.scheduleUpdate(this);
    // scheduleUpdate() is given no paused state, so a node off the screen is paused right after;
    // onEnter() resumes it.
    if (!running_) scheduler.pauseTarget(this);
}

void Node::unscheduleUpdate() {
    Director::i().getScheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    Scheduler::ScheduleDef def;
    def.target = this;
    def.key = key;
    def.interval = interval;
    def.paused = !running_;
    Director::i().getScheduler().schedule(std::move(fn), def);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Scheduler::ScheduleDef def;
    def.target = this;
    def.key = key;
    // Zero repeats and the delay together give a single call.
    def.repeat = 0;
    def.delay = delay;
    def.paused = !running_;
    Director::i().getScheduler().schedule(std::move(fn), def);
}

void Node::unschedule(const std::string& key) {
    Director::i().getScheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::i().getScheduler().isScheduled(key, this);
}

// --- transforms -------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    // Only the step to the parent is cached, so moving an ancestor leaves this value valid.
    if (transformDirty_) {
        // parent = translate(position) * rotate * scale * translate(-anchorInPoints)
        float radians = -rotation_ * kDegToRad;  // clockwise degrees, y up
        float cs = std::cos(radians), sn = std::sin(radians);
        float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
        AffineTransform t;
        t.a = cs * scaleX_;
        t.b = sn * scaleX_;
        t.c = -sn * scaleY_;
        t.d = cs * scaleY_;
        // Chosen so that the anchor lands on the position. Size 100x40, anchor (0.5,0.5), scale 2
        // and position (200,100) give an anchor offset of (50,20), so tx = 200 - 100 = 100 and ty
        // = 100 - 40 = 60.
        t.tx = position_.x - (t.a * ax + t.c * ay);
        t.ty = position_.y - (t.b * ax + t.d * ay);
        toParent_ = t;
        transformDirty_ = false;
    }
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform applies after those below it. The product is rebuilt on every
    // call, at a cost that grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

bool Node::hitTest(Vec2 worldPoint) const {
    // Testing in node space keeps the rectangle upright however the node is rotated or scaled.
    // Visibility plays no part.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// --- drawing ----------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hiding a node hides its whole subtree.
    if (!visible_) return;
    AffineTransform toWorld = parentToWorld.after(getNodeToParentTransform());
    const std::vector<Node*>& children = getChildren();
    size_t i = 0;
    // The list is sorted, so the negative z values come first and the second loop carries on from
    // the same index. With z -1, 0 and 3 the order is -1, this node, 0, 3.
    for (; i < children.size() && children[i]->localZ_ < 0; ++i) children[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld);
}

}  // namespace engine
