#include "engine/event/TouchInput.h"

#include "engine/event/EventDispatcher.h"

namespace engine {

TouchInput& TouchInput::i() {
    static TouchInput input;
    return input;
}

void TouchInput::touchBegan(int id, Vec2 location) { pending_.push_back({TouchEvent::Phase::Began, id, location}); }
void TouchInput::touchMoved(int id, Vec2 location) { pending_.push_back({TouchEvent::Phase::Moved, id, location}); }
void TouchInput::touchEnded(int id, Vec2 location) { pending_.push_back({TouchEvent::Phase::Ended, id, location}); }
void TouchInput::touchCancelled(int id, Vec2 location) {
    pending_.push_back({TouchEvent::Phase::Cancelled, id, location});
}

void TouchInput::dispatchPending(EventDispatcher& dispatcher) {
    if (pending_.empty()) return;
    dispatching_.swap(pending_);
    TouchEvent event;
    for (const Report& report : dispatching_) {
        auto it = active_.find(report.id);
        if (report.phase == TouchEvent::Phase::Began) {
            if (it != active_.end()) {  // a finger that went down twice: end the first one
                event.phase = TouchEvent::Phase::Cancelled;
                event.touches.assign(1, it->second.get());
                dispatcher.dispatchTouchEvent(event);
                active_.erase(it);
            }
            it = active_.emplace(report.id, std::make_unique<Touch>(report.id, report.location)).first;
        } else if (it == active_.end()) {
            continue;  // moved or lifted a finger that never went down
        } else {
            it->second->moveTo(report.location);
        }
        event.phase = report.phase;
        event.touches.assign(1, it->second.get());
        dispatcher.dispatchTouchEvent(event);
        if (report.phase == TouchEvent::Phase::Ended || report.phase == TouchEvent::Phase::Cancelled) {
            active_.erase(report.id);
        }
    }
    dispatching_.clear();
}

void TouchInput::reset() {
    pending_.clear();
    active_.clear();
}

}  // namespace engine
