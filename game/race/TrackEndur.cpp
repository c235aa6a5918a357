/*
 * Moves a value toward 1 or 0 by elapsed time and mirrors it in the width of a sprite's texture
 * rectangle. runUp() and runDown() only pick the direction; update() does the moving, and
 * setValue() redraws when the value has changed.
 */
#include "game/race/TrackEndur.h"

#include "engine/scene/Sprite.h"
#include "game/app/PaneButtons.h"

namespace game {

TrackEndur* TrackEndur::create() {
    return engine::createAutoreleased<TrackEndur>();
}

void TrackEndur::configure() {
    bindPaneButtons(this, {{"butAdd", 0}}, [this](int) {
        if (Listener listener = onEvent) listener(this, Add);
    });
    indicator = dynamic_cast<engine::Sprite*>(findDescendant("sprInd"));
    // The field already starts at 1, so without this setValue(1) would return early and leave the
    // width as the layout had it.
    value = -1;
    setValue(1);
}

void TrackEndur::setValue(float v) {
    if (v == value) return;
    value = v;
    if (!indicator) return;
    engine::Rect rect = indicator->getTextureRect();
    // Half full gives 0.5 × 113 + 11 = 67.5 units.
    rect.size.width = value * kBarWidth + kBarBase;
    indicator->setTextureRect(rect);
}

void TrackEndur::runUp() {
    isUp = true;
    isRunning = true;
}

void TrackEndur::runDown() {
    isUp = false;
    isRunning = true;
}

void TrackEndur::update(float dt) {
    if (!isRunning) return;
    float v = value;
    if (isUp) {
        v += dt * rateUp;
        if (v >= 1) {
            // Cleared before the listener runs, so a runDown() made there stays in force; a value
            // set there is overwritten by the 1 below.
            isRunning = false;
            if (Listener listener = onEvent) listener(this, Full);
            v = 1;
        }
    } else {
        v -= dt * rateDown;
        if (v <= 0) {
            isRunning = false;
            if (Listener listener = onEvent) listener(this, Empty);
            v = 0;
        }
    }
    setValue(v);
}

void TrackEndur::onEnter() {
    engine::Node::onEnter();
    scheduleUpdate();
}

void TrackEndur::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

}  // namespace game
