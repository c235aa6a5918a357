#pragma once
// Dispatches touch events to listeners. Owned by the Director. Main thread only.
//
// Order of one event: fixed-priority listeners below 0 (lowest first), then the scene-graph
// listeners of the running scene with the node drawn on top first (higher z before lower, later
// siblings before earlier ones, children before their parent, children with negative z after
// it; listeners of one node in the order they were added), then fixed priorities above 0. Each
// touch goes through the one-by-one listeners in that order until one that claimed it swallows
// it; the touches nobody swallowed then go to the all-at-once listeners (see EventListener.h).
// The order is worked out afresh for every event from the nodes' places in the tree, so tree
// and z changes between events always count.
//
// Handlers may add and remove listeners and nodes (even their own): an added listener takes
// part from the next event; a removed one, or one whose node is destroyed, hears nothing more.
// A listener that is removed, or whose node leaves the screen, forgets the touches it claimed:
// it hears no move or end of them even when it comes back while the finger is still down.
// Once warm, dispatching allocates nothing.

#include <memory>

namespace engine {

class Node;
class EventListener;
class EventListenerTouchOneByOne;
struct TouchEvent;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// A listener tied to a node: called in drawing order (the node on top first), only while
    /// the node is running, removed when the node is destroyed. The dispatcher retains it.
    /// Register a node's listener once, from its init (or, as the engine's widgets do, the
    /// first time it enters): the dispatcher pauses it whenever the node leaves the screen and
    /// resumes it when the node comes back. One registered on every enter is one more listener
    /// each time, and the node hears every touch once per registration.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// A listener called before (priority < 0) or after (> 0) the scene-graph ones, lowest first.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    /// Delivers one touch event (began/moved/ended/cancelled with one or more touches).
    void dispatchTouchEvent(TouchEvent& event);

private:
    static void dropClaims(EventListener* listener);
    static void dropClaim(EventListenerTouchOneByOne* listener, int touchId);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
