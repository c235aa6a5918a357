/*
 * Turns frame times into progress: step adds dt to the elapsed time, advanceTo clamps and stores
 * it, and apply divides it by the duration for update.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    duration_ = duration > 0 ? duration : 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    advanceTo(elapsed_ + dt);
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::advanceTo(double elapsed) {
    elapsed_ = std::clamp(elapsed, 0.0, duration_);
    // Snapping within the tolerance makes elapsed_ equal the duration, so apply passes exactly 1.
    if (elapsed + kTimeEpsilon >= duration_) elapsed_ = duration_;
    apply(elapsed_);
}

void ActionInterval::apply(double elapsed) {
    float t = 1;
    if (duration_ > 0 && elapsed < duration_) t = static_cast<float>(elapsed / duration_);
    update(t);
}

}  // namespace engine
