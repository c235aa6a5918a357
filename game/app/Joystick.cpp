/*
 * Turns a finger dragging the knob into knob positions and onMove reports. init() wires one
 * listener to the three touch methods, which share touchId_, touchStart_ and active_: a touch that
 * begins on the knob sets them, moves read them, and its end goes through reset(). configure() has
 * to come first, because no touch is grabbed until it has found the knob.
 */
#include "game/app/Joystick.h"

#include <algorithm>

#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/scene/Sprite.h"

namespace game {

Joystick* Joystick::create() {
    return engine::createAutoreleased<Joystick>();
}

bool Joystick::init() {
    if (!engine::Node::init()) return false;
    engine::EventListenerTouchAllAtOnce::createForNode(
        this, [this](const auto& t, engine::TouchEvent*) { touchesBegan(t); },
        [this](const auto& t, engine::TouchEvent*) { touchesMoved(t); },
        [this](const auto& t, engine::TouchEvent*) { touchesEnded(t); });
    return true;
}

void Joystick::configure() {
    ctrlMagnSq = _kCtrlMagn * _kCtrlMagn;
    knob_ = dynamic_cast<engine::Sprite*>(getChildByName("sprCtrl"));
    if (knob_) knobHome_ = knob_->getPosition();
}

void Joystick::reset() {
    if (onMove) onMove(this, engine::Vec2(0, 0));
    if (knob_) knob_->setPosition(knobHome_);
    active_ = false;
}

void Joystick::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (!knob_) return;
    for (engine::Touch* touch : touches) {
        const engine::Rect& rect = knob_->getTextureRect();
        const engine::Rect own(0, 0, rect.size.width, rect.size.height);
        if (!own.containsPoint(knob_->convertToNodeSpace(touch->getLocation()))) continue;
        touchId_ = touch->getId();
        // Kept in the joystick's space, not the knob's, which shifts as the knob follows the
        // finger.
        touchStart_ = convertToNodeSpace(touch->getLocation());
        active_ = true;
    }
}

void Joystick::touchesMoved(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        // touchId_ keeps its value after reset(), so active_ is what stops a finger still down
        // from moving the knob.
        if (touch->getId() != touchId_ || !active_) continue;
        // A drag of (90, 120) is 150 long, so it is scaled by 60 / 150 = 0.4 to (36, 48).
        const engine::Vec2 d = convertToNodeSpace(touch->getLocation()) - touchStart_;
        const float length = d.length();
        // A finger back on its starting point has no direction: the knob rests there.
        const engine::Vec2 position =
            length > 0 ? knobHome_ + d * (std::min(length, _kCtrlMagn) / length) : knobHome_;
        knob_->setPosition(position);
        if (onMove) onMove(this, position);
    }
}

void Joystick::touchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        if (touch->getId() == touchId_) reset();
    }
}

}  // namespace game
