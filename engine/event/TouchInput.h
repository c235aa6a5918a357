#pragma once
// Turns the platform's finger and mouse reports into touch events. The platform (desktop
// window, headless driver, tests) reports touches in design coordinates at any time on the main
// thread; the Director dispatches what was reported at the start of its next frame, in order.
// Several fingers at once are told apart by id. A move, lift or cancel of a finger that is not
// down is ignored; a second down of a finger that is down cancels its first touch (the claimer
// hears onTouchCancelled) before the new touch begins. Touch objects stay valid for the whole
// touch; they are reused afterwards, so that a steady stream of touches allocates nothing.

#include <memory>
#include <vector>

#include "engine/event/Touch.h"

namespace engine {

class EventDispatcher;

class TouchInput {
public:
    static TouchInput& i();

    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);

    /// Dispatches every reported touch, oldest first (one event per report). Reports made by
    /// handlers meanwhile wait for the next call. Not re-entrant: a nested call returns at once.
    void dispatchPending(EventDispatcher& dispatcher);
    /// Fingers currently down.
    size_t activeTouchCount() const { return active_.size(); }
    /// Forgets pending reports and active touches (tests, director reset). Not from a handler.
    void reset();

private:
    struct Report {
        TouchEvent::Phase phase;
        int id;
        Vec2 location;
    };
    Touch* find(int id) const;
    Touch* start(int id, Vec2 location);
    void finish(Touch* touch);
    void deliver(EventDispatcher& dispatcher, TouchEvent::Phase phase, Touch* touch);

    std::vector<Report> pending_;
    std::vector<Report> dispatching_;             // capacity reused
    std::vector<std::unique_ptr<Touch>> active_;  // fingers down, in order of going down
    std::vector<std::unique_ptr<Touch>> spare_;   // finished touches, reused by the next downs
    TouchEvent event_;                            // capacity of its touch list reused
    bool inDispatch_ = false;
};

}  // namespace engine
