/*
 * Keeps a sprite and a list view in step, in both directions. follow() places the pin from the
 * list's scroll, and touchMoved() scrolls the list from the pin. The dragging_ flag decides which
 * side leads, so follow() never pulls the pin from under a finger.
 */
#include "game/app/ScrollPin.h"

#include <algorithm>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"

namespace game {

void ScrollPin::attach(engine::ui::ListView* list, engine::Sprite* pin, float lo, float hi) {
    list_ = list;
    pin_ = pin;
    lo_ = lo;
    hi_ = hi;
    dragging_ = false;
    if (pin_) rest_ = pin_->getPosition();
}

void ScrollPin::listenOn(engine::Node* owner) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this, owner](engine::Touch* touch, engine::TouchEvent*) {
        touchBegan(owner, touch->getLocation());
        return true;  // every touch is claimed, none swallowed: the list scrolls as well
    };
    listener->onTouchMoved = [this, owner](engine::Touch* touch, engine::TouchEvent*) {
        touchMoved(owner, touch->getLocation());
    };
    listener->onTouchEnded = [this](engine::Touch*, engine::TouchEvent*) { touchEnded(); };
    listener->onTouchCancelled = [this](engine::Touch*, engine::TouchEvent*) { touchEnded(); };
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, owner);
}

float ScrollPin::clampY(float y) const {
    // std::clamp needs the smaller bound first, so a track given with lo above hi is put in order
    // here.
    return std::clamp(y, std::min(lo_, hi_), std::max(lo_, hi_));
}

void ScrollPin::follow() {
    if (!list_ || !pin_ || dragging_) return;
    const float inner = list_->getInnerContainerSize().height;
    const float view = list_->getContentSize().height;
    float y = rest_.y;
    if (inner > view) {
        const float at = list_->getInnerContainerPosition().y;
        // With view 400, inner 1000, track 100..300 and rest 300, an inner y of -600 (top) gives
        // 300, -300 gives 200 and 0 (bottom) gives 100.
        y = clampY(rest_.y - (1 - at / (view - inner)) * (hi_ - lo_));
    }
    pin_->setPosition(engine::Vec2(rest_.x, y));
}

void ScrollPin::touchBegan(engine::Node* owner, engine::Vec2 world) {
    if (!list_ || !pin_) return;
    const engine::Vec2 local = pin_->convertToNodeSpace(world);
    const engine::Rect& frame = pin_->getTextureRect();
    if (local.x < 0 || local.y < 0 || local.x > frame.size.width || local.y > frame.size.height) return;
    // Measured in the owner's space, because the pin moves during the drag and its own space moves
    // with it.
    touchStart_ = owner->convertToNodeSpace(world);
    pinStart_ = pin_->getPosition();
    dragging_ = true;
}

void ScrollPin::touchMoved(engine::Node* owner, engine::Vec2 world) {
    // Every touch is claimed, so moves that began off the pin arrive too and stop here; equal
    // track ends would divide by zero below.
    if (!dragging_ || !list_ || !pin_ || hi_ == lo_) return;
    const engine::Vec2 at = owner->convertToNodeSpace(world);
    const float y = clampY(at.y - touchStart_.y + pinStart_.y);
    pin_->setPosition(engine::Vec2(pinStart_.x, y));
    const float inner = list_->getInnerContainerSize().height;
    const float view = list_->getContentSize().height;
    list_->jumpToLeft();
    const float x = list_->getInnerContainerPosition().x;
    // The inverse of follow(): with the numbers there, a pin y of 200 gives (100 / 200 - 1) x 600
    // = -300.
    list_->setInnerContainerPosition(engine::Vec2(x, ((rest_.y - y) / (hi_ - lo_) - 1) * (inner - view)));
}

}  // namespace game
