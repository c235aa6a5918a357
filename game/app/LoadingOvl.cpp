/*
 * Builds a dimmed, touch-swallowing layer from a layout file and plays that file's timeline while
 * the layer is attached. init() prepares the pieces, show() attaches the layer and starts the
 * loop, and hide() detaches it.
 */
#include "game/app/LoadingOvl.h"

#include "engine/event/EventListener.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "engine/scene/ColorLayer.h"

namespace game {

namespace {

const char* const kLayout = "csd/LoadingOvl.csb";
constexpr engine::Color4B kDim{0, 0, 0, 127};

}  // namespace

LoadingOvl* LoadingOvl::create() {
    return engine::createAutoreleased<LoadingOvl>();
}

bool LoadingOvl::init() {
    if (!engine::Layer::init()) return false;
    engine::LayoutLoader& loader = engine::LayoutLoader::i();
    layout_ = loader.createNode(kLayout);
    if (layout_) {
        engine::fitToScreen(layout_);
        addChild(layout_);
    }
    // Order -1 draws the dimming behind the layout, although it is added later.
    addChild(engine::ColorLayer::create(kDim), -1);
    // Claim and swallow every touch, at the priority of the layout drawn on top of the screen.
    engine::EventListenerTouchOneByOne::createSwallowerForNode(layout_ ? layout_ : this);
    timeline_ = loader.createTimeline(kLayout);
    return true;
}

void LoadingOvl::show(engine::Node* node) {
    if (!node) return;
    node->addChild(this);
    // May be null; the overlay then shows without animation.
    if (timeline_) {
        runAction(timeline_.get());
        timeline_->gotoFrameAndPlay(0, true);
    }
}

void LoadingOvl::hide() {
    // The parent may hold the last reference, so don't touch the overlay after this unless you
    // retain it.
    removeFromParent();
}

}  // namespace game
