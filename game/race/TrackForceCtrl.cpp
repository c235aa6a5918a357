/*
 * Lets one touch hold an on/off control. touchesBegan() tests each new touch against a circle and
 * stores its id; touchesEnded() looks for that id and calls turnOff(). Since turnOff() also clears
 * the id, a finger lifted after a forced switch-off matches nothing and sends no second Off.
 */
#include "game/race/TrackForceCtrl.h"

#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/layout/LayoutLoader.h"

namespace game {

TrackForceCtrl* TrackForceCtrl::create() {
    return engine::createAutoreleased<TrackForceCtrl>();
}

bool TrackForceCtrl::init() {
    if (!engine::Node::init()) return false;
    // No handler for moves: a finger that slides out of the circle keeps the control on until it
    // lifts.
    engine::EventListenerTouchAllAtOnce::createForNode(
        this, [this](const auto& t, engine::TouchEvent*) { touchesBegan(t); }, nullptr,
        [this](const auto& t, engine::TouchEvent*) { touchesEnded(t); });
    return true;
}

void TrackForceCtrl::configure() {
    // Stops the earlier timeline while this node still has a pointer to it.
    if (timeline) stopAction(timeline.get());
    timeline = engine::LayoutLoader::i().createTimeline(kLayout);
    if (!timeline) return;
    timeline->setTimeSpeed(kTimeSpeed);
    runAction(timeline.get());
}

void TrackForceCtrl::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (canTurnOn && !canTurnOn(this, 0)) return;
    for (engine::Touch* touch : touches) {
        const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
        // Compares squares, so no root is needed; a touch at (60, 80) gives exactly 10000 and is
        // refused.
        if (p.x * p.x + p.y * p.y >= radiusSq) continue;
        if (timeline) timeline->play("animUp", false);
        touchId = touch->getId();
        if (Listener listener = onEvent) listener(this, On);
    }
}

void TrackForceCtrl::touchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        if (touch->getId() == touchId) turnOff();
    }
}

void TrackForceCtrl::turnOff() {
    touchId = -1;
    if (timeline) {
        const int down = timeline->getAnimationInfo("animDown").startIndex;
        const int up = timeline->getAnimationInfo("animUp").endIndex;
        // If "animUp" ends at 30, "animDown" starts at 31 and the rise stopped at 10, play starts
        // at 51, skipping the 20 frames never risen.
        timeline->gotoFrameAndPlay(down + up - timeline->getCurrentFrame(), false);
    }
    if (Listener listener = onEvent) listener(this, Off);
}

}  // namespace game
