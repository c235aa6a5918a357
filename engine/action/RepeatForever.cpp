/*
 * Drives an inner action through advanceTo and restarts it for each round. stop() clears both
 * innerRunning_ and target_, which is how the loop in step learns that the round itself ended the
 * repeat.
 */
#include "engine/action/RepeatForever.h"

#include <cassert>

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    assert(action && "RepeatForever: null action");
    inner_ = action;
    return action != nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
    innerRunning_ = true;
}

void RepeatForever::step(float dt) {
    const double duration = inner_->getDuration();
    double time = inner_->getElapsed() + dt;
    while (target_ && innerRunning_) {
        if (time + kTimeEpsilon < duration) {
            inner_->advanceTo(time);
            return;
        }
        inner_->advanceTo(duration);
        if (!target_ || !innerRunning_) return;  // the round stopped us
        inner_->stop();
        inner_->startWithTarget(target_);
        // With a 1 s action at 0.75 s, a dt of 0.5 gives 1.25: the round ends and 0.25 goes into
        // the next.
        time -= duration;
        // Without this a zero-length action would loop without end, as time never falls below its
        // duration.
        if (duration <= kTimeEpsilon) return;
    }
}

void RepeatForever::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    Action::stop();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

}  // namespace engine
