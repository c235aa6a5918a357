#pragma once
// Touch listeners. A listener is a Ref, created autoreleased by create(); the dispatcher
// retains it while it is registered. Callbacks run on the main thread, inside dispatch; they may
// add or remove listeners and nodes (additions take part from the next event).

#include <functional>
#include <set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/Touch.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce };
    Kind getKind() const { return kind_; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Dispatcher bookkeeping.
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;  // not retained: the node removes its listeners when it goes
    int fixedPriority_ = 0;
};

/// Gets each touch on its own. onTouchBegan answering true claims the touch: its moved, ended
/// and cancelled go to this listener. With swallowing on, a claimed touch goes to no listener
/// after this one. A claim ends with the touch, or earlier when the listener is removed or its
/// node leaves the screen; a disabled claimer hears nothing and lets the claim go at the end.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    /// Registers, for `node`'s whole life, a listener at the node's scene-graph priority that
    /// claims and swallows every touch (an overlay that keeps the screen beneath it from being
    /// used; its own buttons, drawn above `node`, still come first). Made once, like every
    /// listener of a node (see EventDispatcher.h). Returns it; the dispatcher holds it.
    static EventListenerTouchOneByOne* createSwallowerForNode(Node* node);
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}

    std::function<bool(Touch*, TouchEvent*)> onTouchBegan;
    std::function<void(Touch*, TouchEvent*)> onTouchMoved;
    std::function<void(Touch*, TouchEvent*)> onTouchEnded;
    std::function<void(Touch*, TouchEvent*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    bool init() { return true; }
    /// True while this listener holds the touch with this id.
    bool hasClaimed(int touchId) const {
        for (int id : claimed_) {
            if (id == touchId) return true;
        }
        return false;
    }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // ids of the touches this listener claimed
};

/// Gets every touch of an event at once (the touches no one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>&, TouchEvent*)>;

    static EventListenerTouchAllAtOnce* create();
    /// Registers, for `node`'s whole life, a listener at the node's scene-graph priority with
    /// these handlers; `ended` hears cancelled touches too (a cancelled finger lets go like a
    /// lifted one). Made once, like every listener of a node (see EventDispatcher.h): a widget
    /// that leaves the screen and comes back hears each touch once. Any handler may be empty.
    /// Returns the listener; the dispatcher holds it.
    static EventListenerTouchAllAtOnce* createForNode(Node* node, Handler began, Handler moved,
                                                      Handler ended);
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}

    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

    bool init() { return true; }
};

}  // namespace engine
