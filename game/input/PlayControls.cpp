/*
 * Turns steering, holds and taps into touches, and remembers which fingers are down so that each
 * touch begun is ended once. The steering grab point is kept in the joystick's own space and
 * turned into a world point on each steer() call, so a new direction takes effect only through
 * another call. The destructor and releaseAll() lift whatever is still down.
 */
#include "game/input/PlayControls.h"

#include "engine/event/TouchInput.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/app/Joystick.h"

namespace game {

namespace {

constexpr int kSteerTouch = PlayControls::kFirstTouchId;
constexpr int kTapTouch = PlayControls::kFirstTouchId + 1;
// Force, Breath and Fire get 20002, 20003 and 20004, so another finger's id must stay clear of
// that run.
constexpr int kHoldTouch = PlayControls::kFirstTouchId + 2;  // + the hold's index

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

}  // namespace

PlayControls::~PlayControls() {
    releaseAll();
}

void PlayControls::steer(Joystick* stick, engine::Vec2 direction) {
    // A zero direction and a joystick without a knob both count as not steering, so they lift the
    // finger.
    const bool wanted = stick && stick->knob() && (direction.x != 0 || direction.y != 0);
    // A joystick that let our finger go (the scene reset it) or another joystick: start afresh.
    if (stick_ && (!wanted || stick_.get() != stick || !stick_->isActive())) endSteer();
    if (!wanted) return;
    engine::TouchInput& touches = engine::TouchInput::i();
    if (!stick_) {
        const engine::Vec2 at = centreOf(stick->knob());
        touches.touchBegan(kSteerTouch, at);
        stick_ = stick;
        grabbed_ = stick->convertToNodeSpace(at);
        last_ = at;
    }
    const engine::Vec2 to = stick->convertToWorldSpace(grabbed_ + direction * Joystick::_kCtrlMagn);
    // An unchanged direction on a joystick that stays put reports one move, not one per call.
    if (to == last_) return;
    touches.touchMoved(kSteerTouch, to);
    last_ = to;
}

void PlayControls::endSteer() {
    engine::TouchInput::i().touchEnded(kSteerTouch, last_);
    stick_ = nullptr;
}

void PlayControls::hold(Hold which, engine::Node* node, engine::Vec2 pointInNode, bool down) {
    const int index = static_cast<int>(which);
    engine::TouchInput& touches = engine::TouchInput::i();
    if (down && !holding_[index] && node) {
        // The world point is stored because the release may come without a node (releaseAll()
        // passes nullptr) and must end where the touch began.
        holdAt_[index] = node->convertToWorldSpace(pointInNode);
        touches.touchBegan(kHoldTouch + index, holdAt_[index]);
        holding_[index] = true;
    } else if (!down && holding_[index]) {
        touches.touchEnded(kHoldTouch + index, holdAt_[index]);
        holding_[index] = false;
    }
}

void PlayControls::tap(engine::Node* node) {
    if (!node) return;
    const engine::Vec2 at = centreOf(node);
    engine::TouchInput& touches = engine::TouchInput::i();
    touches.touchBegan(kTapTouch, at);
    touches.touchEnded(kTapTouch, at);
}

void PlayControls::releaseAll() {
    if (stick_) endSteer();
    for (int index = 0; index < static_cast<int>(Hold::Count); ++index) {
        hold(static_cast<Hold>(index), nullptr, {}, false);
    }
}

}  // namespace game
