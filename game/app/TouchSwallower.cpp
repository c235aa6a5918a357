/*
 * Registers one touch listener that claims every touch offered to it, and unregisters it again.
 * The listener pointer doubles as the started flag, which lets start, stop and the destructor run
 * in any order.
 */
#include "game/app/TouchSwallower.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"

namespace game {

void TouchSwallower::start(engine::Node* node) {
    stop();
    listener_ = engine::EventListenerTouchOneByOne::create();
    // The raw pointer needs a reference of its own, as stop() uses it later; the release there
    // balances this one.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](engine::Touch*, engine::TouchEvent*) { return true; };
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, node);
}

void TouchSwallower::stop() {
    if (!listener_) return;
    engine::Director::i().getEventDispatcher().removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
}

}  // namespace game
