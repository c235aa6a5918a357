#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}

struct EventDispatcher::Impl {
    std::vector<EventListener*> fixed;  // retained; sorted by priority, stable
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;  // retained
    // Scratch space reused by every dispatch, so dispatching allocates nothing once warm.
    std::vector<EventListener*> order;
    std::vector<const Node*> visitOrder;
    std::vector<Touch*> remaining;
    int depth = 0;  // > 0 while dispatching; nested dispatches use fresh scratch
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : impl_->fixed) l->release();
    for (auto& [node, list] : impl_->byNode) {
        for (EventListener* l : list) l->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && !listener->registered_);
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = !node->isRunning();
    impl_->byNode[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && !listener->registered_ && priority != 0);
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    auto& fixed = impl_->fixed;
    auto at = std::upper_bound(fixed.begin(), fixed.end(), listener->fixedPriority_,
                               [](int p, const EventListener* l) { return p < l->fixedPriority_; });
    fixed.insert(at, listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    if (listener->node_) {
        auto it = impl_->byNode.find(listener->node_);
        if (it != impl_->byNode.end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
            if (list.empty()) impl_->byNode.erase(it);
        }
    } else {
        auto& fixed = impl_->fixed;
        fixed.erase(std::remove(fixed.begin(), fixed.end(), listener), fixed.end());
    }
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    std::vector<EventListener*> list = std::move(it->second);
    impl_->byNode.erase(it);
    for (EventListener* l : list) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    for (EventListener* l : it->second) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    for (EventListener* l : it->second) l->paused_ = false;
}

namespace {

void collectVisitOrder(const Node* node, std::vector<const Node*>& out) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectVisitOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectVisitOrder(children[i], out);
}

bool isActive(const EventListener* l) {
    return l->isRegistered() && l->isEnabled() && !l->isPaused() &&
           (!l->getNode() || l->getNode()->isRunning());
}

}  // namespace

void EventDispatcher::dispatchTouchEvent(TouchEvent& event) {
    // A nested dispatch (a handler dispatching) gets its own scratch space.
    Impl local;
    Impl& scratch = impl_->depth == 0 ? *impl_ : local;
    ++impl_->depth;

    // Listener order: negative fixed priorities, then the node on top first, then the rest.
    std::vector<EventListener*>& order = scratch.order;
    order.clear();
    for (EventListener* l : impl_->fixed) {
        if (l->fixedPriority_ < 0) order.push_back(l);
    }
    Scene* scene = Director::i().getRunningScene();
    if (scene && !impl_->byNode.empty()) {
        scratch.visitOrder.clear();
        collectVisitOrder(scene, scratch.visitOrder);
        for (auto it = scratch.visitOrder.rbegin(); it != scratch.visitOrder.rend(); ++it) {
            auto found = impl_->byNode.find(*it);
            if (found != impl_->byNode.end()) order.insert(order.end(), found->second.begin(), found->second.end());
        }
    }
    for (EventListener* l : impl_->fixed) {
        if (l->fixedPriority_ > 0) order.push_back(l);
    }
    // Handlers may remove listeners: keep every one alive until the dispatch ends.
    for (EventListener* l : order) l->retain();

    std::vector<Touch*>& remaining = scratch.remaining;
    remaining.clear();
    for (Touch* touch : event.touches) {
        bool swallowed = false;
        for (EventListener* base : order) {
            if (base->kind_ != EventListener::Kind::TouchOneByOne || !isActive(base)) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            bool handled = false;
            if (event.phase == TouchEvent::Phase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    if (l->isRegistered()) l->claimed_.push_back(touch->getId());
                    handled = true;
                }
            } else if (l->hasClaimed(touch->getId())) {
                handled = true;
                if (event.phase == TouchEvent::Phase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    auto& c = l->claimed_;
                    c.erase(std::remove(c.begin(), c.end(), touch->getId()), c.end());
                    auto& handler = event.phase == TouchEvent::Phase::Ended ? l->onTouchEnded : l->onTouchCancelled;
                    if (handler) handler(touch, &event);
                }
            }
            if (handled && l->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) remaining.push_back(touch);
    }

    if (!remaining.empty()) {
        for (EventListener* base : order) {
            if (base->kind_ != EventListener::Kind::TouchAllAtOnce || !isActive(base)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            EventListenerTouchAllAtOnce::Handler* handler = nullptr;
            switch (event.phase) {
                case TouchEvent::Phase::Began: handler = &l->onTouchesBegan; break;
                case TouchEvent::Phase::Moved: handler = &l->onTouchesMoved; break;
                case TouchEvent::Phase::Ended: handler = &l->onTouchesEnded; break;
                case TouchEvent::Phase::Cancelled: handler = &l->onTouchesCancelled; break;
            }
            if (*handler) (*handler)(remaining, &event);
        }
    }

    for (EventListener* l : order) l->release();
    order.clear();
    --impl_->depth;
}

}  // namespace engine
