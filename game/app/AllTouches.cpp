/*
 * Wraps three handlers in one engine listener and registers it with the event dispatcher. The
 * listener pointer doubles as the "listening" flag, so start() and stop() pair up and repeats do
 * nothing.
 */
#include "game/app/AllTouches.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"

namespace game {

void AllTouches::start(engine::Node* node, Handler began, Handler moved, Handler ended) {
    if (listener_) return;
    listener_ = engine::EventListenerTouchAllAtOnce::create();
    listener_->retain();
    auto wrap = [](Handler handler) {
        return
            [handler = std::move(handler)](const std::vector<engine::Touch*>& touches, engine::TouchEvent*) {
                if (handler) handler(touches);
            };
    };
    listener_->onTouchesBegan = wrap(std::move(began));
    listener_->onTouchesMoved = wrap(std::move(moved));
    // Copied, not moved: the cancelled slot below still needs the same handler.
    listener_->onTouchesEnded = wrap(ended);
    listener_->onTouchesCancelled = wrap(std::move(ended));
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, node);
}

void AllTouches::stop() {
    if (!listener_) return;
    engine::Director::i().getEventDispatcher().removeEventListener(listener_);
    // Balances the retain() in start(), after the dispatcher has let go.
    listener_->release();
    listener_ = nullptr;
}

}  // namespace game
