#pragma once
// Dispatches touch events to listeners. Owned by the Director. Main thread only.
// (The listener kinds and dispatch order are declared in the touch event headers.)

#include <memory>

namespace engine {

class Node;
class EventListener;
struct TouchEvent;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// A listener tied to a node: called in drawing order (the node on top first), only while
    /// the node is running, removed when the node is destroyed. The dispatcher retains it.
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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
