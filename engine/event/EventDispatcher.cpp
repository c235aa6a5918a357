#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::createSwallowerForNode(Node* node) {
    EventListenerTouchOneByOne* listener = create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, TouchEvent*) { return true; };
    Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::createForNode(Node* node, Handler began,
                                                                        Handler moved, Handler ended) {
    EventListenerTouchAllAtOnce* listener = create();
    listener->onTouchesBegan = std::move(began);
    listener->onTouchesMoved = std::move(moved);
    listener->onTouchesCancelled = ended;
    listener->onTouchesEnded = std::move(ended);
    Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

namespace {

// Where a node stands among its siblings: drawn in order of z, then of arrival.
struct SiblingKey {
    int z;
    unsigned arrival;
    bool operator==(const SiblingKey& o) const { return z == o.z && arrival == o.arrival; }
    bool operator<(const SiblingKey& o) const { return z != o.z ? z < o.z : arrival < o.arrival; }
};

// A scene-graph listener of the running scene, with the path from the scene down to its node
// (one key per node below the scene, the node's own last) kept in Scratch::keys.
struct Placed {
    EventListener* listener;
    uint32_t pathStart;
    uint32_t pathLength;
    uint32_t sequence;  // registration order: listeners of one node keep it
    bool operator==(const Placed& o) const {
        return listener == o.listener && pathStart == o.pathStart && pathLength == o.pathLength &&
               sequence == o.sequence;
    }
};

}  // namespace

// Scratch space reused by every dispatch, so dispatching allocates nothing once warm.
struct DispatchScratch {
    std::vector<EventListener*> order;
    std::vector<Placed> placed;  // in registration order
    std::vector<SiblingKey> keys;
    std::vector<Touch*> remaining;
};

// The last scene-graph order worked out. It is a function of the listeners on the screen and
// their nodes' paths alone, so when those are as they were, sorting again would give it again.
struct SortedGraph {
    std::vector<Placed> placed;  // as placed (registration order) when it was sorted
    std::vector<SiblingKey> keys;
    std::vector<Placed> sorting;  // scratch for the sort
    std::vector<EventListener*> order;
};

struct EventDispatcher::Impl {
    std::vector<EventListener*> fixed;  // retained; sorted by priority, stable
    std::vector<EventListener*> graph;  // retained; scene-graph listeners in registration order
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;  // the same, by node
    DispatchScratch scratch;
    SortedGraph sorted;
    int depth = 0;  // > 0 while dispatching; nested dispatches use fresh scratch
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    // Listeners may outlive the dispatcher (their owners keep a reference): mark them no longer
    // registered, so that removing them later does not release them a second time.
    auto drop = [](EventListener* l) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    };
    for (EventListener* l : impl_->fixed) drop(l);
    for (EventListener* l : impl_->graph) drop(l);
}

// A listener that leaves the dispatcher or the screen holds no touch any more: a later touch
// with the same id must not reach it as if it were still the one it claimed.
void EventDispatcher::dropClaims(EventListener* l) {
    if (l->getKind() == EventListener::Kind::TouchOneByOne) {
        static_cast<EventListenerTouchOneByOne*>(l)->claimed_.clear();
    }
}

void EventDispatcher::dropClaim(EventListenerTouchOneByOne* l, int touchId) {
    auto& c = l->claimed_;
    c.erase(std::remove(c.begin(), c.end(), touchId), c.end());
}

namespace {

void erase(std::vector<EventListener*>& list, const EventListener* l) {
    list.erase(std::remove(list.begin(), list.end(), l), list.end());
}

}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && !listener->registered_);
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = !node->isRunning();
    dropClaims(listener);
    impl_->graph.push_back(listener);
    impl_->byNode[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && !listener->registered_ && priority != 0);
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    dropClaims(listener);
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
            erase(it->second, listener);
            if (it->second.empty()) impl_->byNode.erase(it);
        }
        erase(impl_->graph, listener);
    } else {
        erase(impl_->fixed, listener);
    }
    listener->node_ = nullptr;
    dropClaims(listener);
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    std::vector<EventListener*> list = std::move(it->second);
    impl_->byNode.erase(it);
    auto& graph = impl_->graph;
    graph.erase(std::remove_if(graph.begin(), graph.end(),
                               [node](const EventListener* l) { return l->node_ == node; }),
                graph.end());
    for (EventListener* l : list) {
        l->registered_ = false;
        l->node_ = nullptr;
        dropClaims(l);
        l->release();
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    for (EventListener* l : it->second) {
        l->paused_ = true;
        dropClaims(l);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    for (EventListener* l : it->second) l->paused_ = false;
}

namespace {

bool isActive(const EventListener* l) {
    return l->isRegistered() && l->isEnabled() && !l->isPaused() &&
           (!l->getNode() || l->getNode()->isRunning());
}

// True when a's node is drawn after b's (so a is asked first). Drawing order: a node's children
// with negative z, the node, its other children; siblings by z, then by order of arrival.
bool drawnAfter(const Placed& a, const Placed& b, const std::vector<SiblingKey>& keys) {
    const SiblingKey* pa = keys.data() + a.pathStart;
    const SiblingKey* pb = keys.data() + b.pathStart;
    uint32_t common = std::min(a.pathLength, b.pathLength);
    uint32_t i = 0;
    while (i < common && pa[i] == pb[i]) ++i;
    if (i < common) return pb[i] < pa[i];                              // different branches
    if (a.pathLength == b.pathLength) return a.sequence < b.sequence;  // the same node
    if (a.pathLength > b.pathLength) return pa[i].z >= 0;              // a is below b's node
    return pb[i].z < 0;                                                // b is below a's node
}

// The scene-graph listeners whose nodes are in the running scene, with their paths.
void placeSceneGraphListeners(const std::vector<EventListener*>& graph, const Scene* scene,
                              DispatchScratch& s) {
    s.placed.clear();
    s.keys.clear();
    for (size_t n = 0; n < graph.size(); ++n) {
        EventListener* l = graph[n];
        auto start = static_cast<uint32_t>(s.keys.size());
        const Node* walk = l->getNode();
        for (; walk->getParent(); walk = walk->getParent()) {
            s.keys.push_back({walk->getLocalZOrder(), walk->getOrderOfArrival()});
        }
        if (walk != scene) {  // not on the screen
            s.keys.resize(start);
            continue;
        }
        std::reverse(s.keys.begin() + start, s.keys.end());
        s.placed.push_back(
            {l, start, static_cast<uint32_t>(s.keys.size()) - start, static_cast<uint32_t>(n)});
    }
}

// Appends the placed listeners to the order, the node on top first.
void appendInDrawingOrder(const DispatchScratch& s, SortedGraph& sorted, std::vector<EventListener*>& order) {
    if (s.placed != sorted.placed || s.keys != sorted.keys) {
        sorted.placed = s.placed;
        sorted.keys = s.keys;
        sorted.sorting = s.placed;
        const std::vector<SiblingKey>& keys = sorted.keys;
        std::sort(sorted.sorting.begin(), sorted.sorting.end(),
                  [&keys](const Placed& a, const Placed& b) { return drawnAfter(a, b, keys); });
        sorted.order.clear();
        for (const Placed& p : sorted.sorting) sorted.order.push_back(p.listener);
    }
    order.insert(order.end(), sorted.order.begin(), sorted.order.end());
}

}  // namespace

void EventDispatcher::dispatchTouchEvent(TouchEvent& event) {
    // A nested dispatch (a handler dispatching) gets its own scratch space.
    DispatchScratch local;
    DispatchScratch& scratch = impl_->depth == 0 ? impl_->scratch : local;
    ++impl_->depth;

    // Listener order: negative fixed priorities, then the node on top first, then the rest.
    std::vector<EventListener*>& order = scratch.order;
    order.clear();
    for (EventListener* l : impl_->fixed) {
        if (l->fixedPriority_ < 0) order.push_back(l);
    }
    Scene* scene = Director::i().getRunningScene();
    if (scene && !impl_->graph.empty()) {
        placeSceneGraphListeners(impl_->graph, scene, scratch);
        appendInDrawingOrder(scratch, impl_->sorted, order);
    }
    for (EventListener* l : impl_->fixed) {
        if (l->fixedPriority_ > 0) order.push_back(l);
    }
    // Handlers may remove listeners: keep every one alive until the dispatch ends.
    for (EventListener* l : order) l->retain();

    const bool ending =
        event.phase == TouchEvent::Phase::Ended || event.phase == TouchEvent::Phase::Cancelled;
    std::vector<Touch*>& remaining = scratch.remaining;
    remaining.clear();
    for (Touch* touch : event.touches) {
        const int id = touch->getId();
        bool swallowed = false;
        for (EventListener* base : order) {
            if (base->kind_ != EventListener::Kind::TouchOneByOne) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isActive(base)) {
                if (ending) dropClaim(l, id);  // a disabled claimer still lets the touch go
                continue;
            }
            bool handled = false;
            if (event.phase == TouchEvent::Phase::Began) {
                dropClaim(l, id);  // a stale claim of an earlier finger with this id
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    if (l->isRegistered() && !l->isPaused()) l->claimed_.push_back(id);
                    handled = true;
                }
            } else if (l->hasClaimed(id)) {
                handled = true;
                if (event.phase == TouchEvent::Phase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    dropClaim(l, id);
                    auto& handler =
                        event.phase == TouchEvent::Phase::Ended ? l->onTouchEnded : l->onTouchCancelled;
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
                case TouchEvent::Phase::Began:
                    handler = &l->onTouchesBegan;
                    break;
                case TouchEvent::Phase::Moved:
                    handler = &l->onTouchesMoved;
                    break;
                case TouchEvent::Phase::Ended:
                    handler = &l->onTouchesEnded;
                    break;
                case TouchEvent::Phase::Cancelled:
                    handler = &l->onTouchesCancelled;
                    break;
            }
            if (*handler) (*handler)(remaining, &event);
        }
    }

    for (EventListener* l : order) l->release();
    order.clear();
    --impl_->depth;
}

}  // namespace engine
