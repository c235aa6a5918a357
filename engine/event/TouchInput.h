#pragma once
// Turns the platform's finger and mouse reports into touch events. The platform (desktop
// window, headless driver, tests) reports touches in design coordinates at any time on the main
// thread; the Director dispatches what was reported at the start of its next frame, in order.
// Several fingers at once are told apart by id.

#include <map>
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

    /// Dispatches every reported touch, oldest first (one event per report).
    void dispatchPending(EventDispatcher& dispatcher);
    /// Fingers currently down.
    size_t activeTouchCount() const { return active_.size(); }
    /// Forgets pending reports and active touches (tests, director reset).
    void reset();

private:
    struct Report {
        TouchEvent::Phase phase;
        int id;
        Vec2 location;
    };
    std::vector<Report> pending_;
    std::vector<Report> dispatching_;  // capacity reused
    std::map<int, std::unique_ptr<Touch>> active_;
};

}  // namespace engine
