/*
 * Turns a finger's drag on the knob sprite into a vector for onMove. A touch that begins on the
 * knob is remembered by id and starting point; its moves shift the knob, and its end sends zero
 * and puts the knob back. configure has to find the knob first, since touchesBegan ignores
 * everything without it.
 */
#include "game/shoot/ShootJoystick.h"

#include <algorithm>

#include "engine/event/Touch.h"
#include "engine/scene/Sprite.h"

namespace game {

ShootJoystick* ShootJoystick::create() {
    return engine::createAutoreleased<ShootJoystick>();
}

void ShootJoystick::configure() {
    ctrlMagnSq = _kCtrlMagn * _kCtrlMagn;
    knob_ = dynamic_cast<engine::Sprite*>(getChildByName("sprCtrl"));
    if (knob_) knobHome_ = knob_->getPosition();
}

void ShootJoystick::reset() {
    // Zero is sent first, so the listener stops its motion when the finger lifts.
    if (onMove) onMove(this, engine::Vec2(0, 0));
    if (knob_) knob_->setPosition(knobHome_);
    active_ = false;
}

void ShootJoystick::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (!knob_) return;
    for (engine::Touch* touch : touches) {
        const engine::Rect& rect = knob_->getTextureRect();
        // The texture rectangle's origin lies in the texture, so only its size is used, from the
        // sprite's own corner.
        const engine::Rect own(0, 0, rect.size.width, rect.size.height);
        if (!own.containsPoint(knob_->convertToNodeSpace(touch->getLocation()))) continue;
        touchId_ = touch->getId();
        // Moves are measured from where the finger landed, so the knob does not jump to the
        // finger.
        touchStart_ = convertToNodeSpace(touch->getLocation());
        active_ = true;
    }
}

void ShootJoystick::touchesMoved(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        if (touch->getId() != touchId_ || !active_) continue;
        const engine::Vec2 d = convertToNodeSpace(touch->getLocation()) - touchStart_;
        const float length = d.length();
        // A finger back on its starting point has no direction: the knob rests there.
        const engine::Vec2 position =
            length > 0 ? knobHome_ + d * (std::min(length, _kCtrlMagn) / length) : knobHome_;
        knob_->setPosition(position);
        if (onMove) onMove(this, position);
    }
}

void ShootJoystick::touchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        if (touch->getId() == touchId_) reset();
    }
}

void ShootJoystick::onEnter() {
    engine::Node::onEnter();
    touches_.start(
        this, [this](const auto& t) { touchesBegan(t); }, [this](const auto& t) { touchesMoved(t); },
        [this](const auto& t) { touchesEnded(t); });
}

void ShootJoystick::onExit() {
    touches_.stop();
    engine::Node::onExit();
}

}  // namespace game
