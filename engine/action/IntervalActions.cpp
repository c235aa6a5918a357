/*
 * The fades and moves here read their starting value from the target in startWithTarget and write
 * an interpolated value back in update, which the base class calls with the progress. The wait has
 * no update of its own. Cloning passes on the duration and the end value or delta but not the
 * starting value, so a copy reads its start from its own target.
 */
#include "engine/action/IntervalActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Where an even change from `from` to `to` stands at t (0..1): exactly `to` once t reaches 1,
// whatever the rounding of the steps before.
template <class T>
T between(T from, T to, float t) {
    return t >= 1 ? to : from + (to - from) * t;
}

}  // namespace

DelayTime* DelayTime::create(float duration) {
    return createAutoreleased<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const {
    return create(getDuration());
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return create(getDuration(), to_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start rather than at creation, so a fade later in a sequence begins from what
    // the earlier parts left.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // stop() clears target_, so an update without a running target changes nothing.
    if (!target_) return;
    const float value = between(static_cast<float>(from_), static_cast<float>(to_), t);
    target_->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration) {
    return createAutoreleased<FadeIn>(duration);
}

FadeIn* FadeIn::clone() const {
    return create(getDuration());
}

FadeOut* FadeOut::create(float duration) {
    return createAutoreleased<FadeOut>(duration);
}

FadeOut* FadeOut::clone() const {
    return create(getDuration());
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, Vec2 position) {
    end_ = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const {
    return create(getDuration(), end_);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(between(start_, end_, t));
}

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
    // Both begin equal, so the first update sees no outside move unless the target has really been
    // shifted.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // With delta 100, the target is placed at 50 at t = 0.5; if something else moves it to 60,
    // start_ goes from 0 to 10 and the move ends at 110.
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + between(Vec2(0, 0), delta_, t);
    target_->setPosition(position);
    previous_ = position;
}

}  // namespace engine
