/*
 * Places the target at a start plus a share of delta, and shifts that start by whatever moved the
 * target between updates.
 */
#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const {
    return create(getDuration(), delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // If the target was placed at 30 and is found at 34, start_ rises by 4.
    start_ += target_->getPosition() - previous_;
    Vec2 position = start_ + (t >= 1 ? delta_ : delta_ * t);
    target_->setPosition(position);
    previous_ = position;
}

}  // namespace engine
