/*
 * Turns raw touches into the actions sent through onAction and keeps the look of both buttons. The
 * listener made in init feeds press, slide and lift with points in this node's space. configure
 * has to run first, because until it has found the sprites and radii no point counts as on a
 * button. There is no separate pressed flag: the visibility of the rest sprites is the state that
 * slide and lift read back. The gauge answers through onBreath, which either ends the hold or
 * unlocks the breath button.
 */
#include "game/shoot/ShootFireCtrl.h"

#include <vector>

#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "game/shoot/ShootBreath.h"

namespace game {

namespace {

// A sprite 100 wide gives 50 * 50 = 2500. Keeping the square spares the hit tests a square root.
float halfWidthSq(const engine::Node* sprite) {
    if (!sprite) return 0;
    const float half = sprite->getContentSize().width * 0.5f;
    return half * half;
}

bool within(const engine::Node* rest, float radiusSq, engine::Vec2 point) {
    if (!rest) return false;
    const engine::Vec2 d = point - rest->getPosition();
    // The rim itself is outside: with radiusSq 2500, a point (30, 40) away gives 900 + 1600 = 2500
    // and misses.
    return d.x * d.x + d.y * d.y < radiusSq;
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

ShootFireCtrl* ShootFireCtrl::create() {
    return engine::createAutoreleased<ShootFireCtrl>();
}

bool ShootFireCtrl::init() {
    if (!engine::Node::init()) return false;
    // The gauge is nested in the fire control's own children: its reader must be known first.
    ShootBreathReader::registerReader();
    using Touches = std::vector<engine::Touch*>;
    // The sprites' positions are in this node's space, so touch locations are converted before
    // they are compared. A lift needs no point, just the id.
    engine::EventListenerTouchAllAtOnce::createForNode(
        this,
        [this](const Touches& touches, engine::TouchEvent*) {
            for (engine::Touch* t : touches) press(t->getId(), convertToNodeSpace(t->getLocation()));
        },
        [this](const Touches& touches, engine::TouchEvent*) {
            for (engine::Touch* t : touches) slide(t->getId(), convertToNodeSpace(t->getLocation()));
        },
        [this](const Touches& touches, engine::TouchEvent*) {
            for (engine::Touch* t : touches) lift(t->getId());
        });
    return true;
}

void ShootFireCtrl::configure() {
    breath_ = dynamic_cast<ShootBreath*>(getChildByName("nodeBreath"));
    if (breath_) {
        breath_->configure();
        breath_->onBreath = [this](ShootBreath*, bool ready) { onBreath(ready); };
    }
    breathNorm_ = getChildByName("sprBreathNorm");
    breathHigh_ = getChildByName("sprBreathHigh");
    fireNorm_ = getChildByName("sprFireNorm");
    fireHigh_ = getChildByName("sprFireHigh");
    breathRadiusSq_ = halfWidthSq(breathNorm_);
    fireRadiusSq_ = halfWidthSq(fireNorm_);
}

void ShootFireCtrl::onBreath(bool ready) {
    if (ready) {
        breathLocked_ = false;
        return;
    }
    showBreathPressed(false);
    tell(BreathOff);
    if (breath_) breath_->switchToOn(false);
    breathLocked_ = true;
}

void ShootFireCtrl::press(int touchId, engine::Vec2 point) {
    if (onBreathButton(point)) {
        // A locked button swallows the press: the followed touch stays as it was and the fire
        // button is not tried.
        if (breathLocked_) return;
        touchId_ = touchId;
        showBreathPressed(true);
        tell(BreathOn);
        if (breath_) breath_->switchToOn(true);
    } else if (onFireButton(point)) {
        touchId_ = touchId;
        showFirePressed(true);
        tell(Fire);
    }
}

void ShootFireCtrl::slide(int touchId, engine::Vec2 point) {
    if (touchId != touchId_) return;
    // The breath button is shown at rest further down, which makes this test fail on later moves;
    // that is what limits a slide to one shot while the finger stays on the fire button.
    if (!isBreathPressed() || !onFireButton(point)) return;
    showFirePressed(true);
    tell(Fire);
    showBreathPressed(false);
    breathLocked_ = true;
}

void ShootFireCtrl::lift(int touchId) {
    if (touchId != touchId_) return;
    if (isBreathPressed()) {
        showBreathPressed(false);
        // The gauge keeps running after the lift, so the button stays locked until onBreath(true)
        // clears it.
        breathLocked_ = true;
    }
    if (isFirePressed()) showFirePressed(false);
}

engine::Vec2 ShootFireCtrl::breathCentre() const {
    return breathNorm_ ? breathNorm_->getPosition() : engine::Vec2();
}

engine::Vec2 ShootFireCtrl::fireCentre() const {
    return fireNorm_ ? fireNorm_->getPosition() : engine::Vec2();
}

bool ShootFireCtrl::isBreathPressed() const {
    return breathNorm_ && !breathNorm_->isVisible();
}

bool ShootFireCtrl::isFirePressed() const {
    return fireNorm_ && !fireNorm_->isVisible();
}

bool ShootFireCtrl::onBreathButton(engine::Vec2 point) const {
    return within(breathNorm_, breathRadiusSq_, point);
}

bool ShootFireCtrl::onFireButton(engine::Vec2 point) const {
    return within(fireNorm_, fireRadiusSq_, point);
}

void ShootFireCtrl::showBreathPressed(bool pressed) {
    setShown(breathNorm_, !pressed);
    setShown(breathHigh_, pressed);
}

void ShootFireCtrl::showFirePressed(bool pressed) {
    setShown(fireNorm_, !pressed);
    setShown(fireHigh_, pressed);
}

void ShootFireCtrl::tell(Action action) {
    if (onAction) onAction(this, action);
}

}  // namespace game
