/*
 * Queues finger reports as they arrive and replays them, one single-touch event per report, when
 * dispatchPending() runs. A down takes a Touch from the spare list or makes one, later reports
 * find it by id, and an end or cancel returns it to the spares after delivery. Arriving reports
 * and those being delivered sit in separate vectors.
 */
#include "engine/event/TouchInput.h"

#include <algorithm>

#include "engine/base/Singleton.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

TouchInput& TouchInput::i() {
    return Singleton<TouchInput>::get();
}

void TouchInput::touchBegan(int id, Vec2 location) {
    pending_.push_back({TouchEvent::Phase::Began, id, location});
}
void TouchInput::touchMoved(int id, Vec2 location) {
    pending_.push_back({TouchEvent::Phase::Moved, id, location});
}
void TouchInput::touchEnded(int id, Vec2 location) {
    pending_.push_back({TouchEvent::Phase::Ended, id, location});
}
void TouchInput::touchCancelled(int id, Vec2 location) {
    pending_.push_back({TouchEvent::Phase::Cancelled, id, location});
}

Touch* TouchInput::find(int id) const {
    for (const auto& touch : active_) {
        if (touch->getId() == id) return touch.get();
    }
    return nullptr;
}

Touch* TouchInput::start(int id, Vec2 location) {
    std::unique_ptr<Touch> touch;
    if (spare_.empty()) {
        touch = std::make_unique<Touch>(id, location);
    } else {
        // The assignment below resets the id and all three locations, so nothing of the finished
        // touch carries over.
        touch = std::move(spare_.back());
        spare_.pop_back();
        *touch = Touch(id, location);
    }
    active_.push_back(std::move(touch));
    return active_.back().get();
}

void TouchInput::finish(Touch* touch) {
    auto it =
        std::find_if(active_.begin(), active_.end(), [touch](const auto& t) { return t.get() == touch; });
    if (it == active_.end()) return;
    spare_.push_back(std::move(*it));
    active_.erase(it);
}

void TouchInput::deliver(EventDispatcher& dispatcher, TouchEvent::Phase phase, Touch* touch) {
    event_.phase = phase;
    event_.touches.assign(1, touch);
    dispatcher.dispatchTouchEvent(event_);
}

void TouchInput::dispatchPending(EventDispatcher& dispatcher) {
    if (pending_.empty() || inDispatch_) return;
    inDispatch_ = true;
    // After the swap a handler's report lands in pending_, so its push_back can't invalidate the
    // loop over dispatching_.
    dispatching_.swap(pending_);
    for (const Report& report : dispatching_) {
        Touch* touch = find(report.id);
        if (report.phase == TouchEvent::Phase::Began) {
            if (touch) {  // a finger that went down twice: end the first touch
                // The old touch must go before the new one starts: both have the same id, and
                // find() returns the first match.
                deliver(dispatcher, TouchEvent::Phase::Cancelled, touch);
                finish(touch);
            }
            touch = start(report.id, report.location);
        } else if (!touch) {
            continue;  // moved or lifted a finger that never went down
        } else {
            // An end or cancel moves the touch too, so its getDelta() covers the last step: from
            // (10,10) to (15,10) it is (5,0).
            touch->moveTo(report.location);
        }
        deliver(dispatcher, report.phase, touch);
        if (report.phase == TouchEvent::Phase::Ended || report.phase == TouchEvent::Phase::Cancelled)
            finish(touch);
    }
    dispatching_.clear();
    event_.touches.clear();
    inDispatch_ = false;
}

void TouchInput::reset() {
    pending_.clear();
    dispatching_.clear();
    // No Cancelled event goes out for these touches.
    for (auto& touch : active_) spare_.push_back(std::move(touch));
    active_.clear();
}

}  // namespace engine
