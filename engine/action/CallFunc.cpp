/*
 * Hangs a function on a zero-length action, whose first step already reports progress 1.
 */
#include "engine/action/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) {
    return createAutoreleased<CallFunc>(std::move(fn));
}

bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return initWithDuration(0);
}

CallFunc* CallFunc::clone() const {
    return create(fn_);
}

void CallFunc::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float t) {
    if (called_ || t < 1) return;
    // Set before the call, so an update reached from inside fn_ does not call it again.
    called_ = true;
    if (fn_) fn_();
}

}  // namespace engine
