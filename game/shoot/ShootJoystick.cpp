#include "game/shoot/ShootJoystick.h"

#include <algorithm>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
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
    if (onMove) onMove(this, engine::Vec2(0, 0));
    if (knob_) knob_->setPosition(knobHome_);
    active_ = false;
}

void ShootJoystick::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (!knob_) return;
    for (engine::Touch* touch : touches) {
        const engine::Rect& rect = knob_->getTextureRect();
        const engine::Rect own(0, 0, rect.size.width, rect.size.height);
        if (!own.containsPoint(knob_->convertToNodeSpace(touch->getLocation()))) continue;
        touchId_ = touch->getId();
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
    if (listener_) return;
    listener_ = engine::EventListenerTouchAllAtOnce::create();
    listener_->retain();
    listener_->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::TouchEvent*) {
        touchesBegan(t);
    };
    listener_->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::TouchEvent*) {
        touchesMoved(t);
    };
    // A cancelled touch (the platform took it away) lets the knob go as a lifted finger does.
    auto ended = [this](const std::vector<engine::Touch*>& t, engine::TouchEvent*) { touchesEnded(t); };
    listener_->onTouchesEnded = ended;
    listener_->onTouchesCancelled = ended;
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void ShootJoystick::onExit() {
    if (listener_) {
        engine::Director::i().getEventDispatcher().removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
    engine::Node::onExit();
}

}  // namespace game
