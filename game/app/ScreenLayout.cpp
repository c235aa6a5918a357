/*
 * Loads layout files into an owner node, plays their timelines and makes an overlay's pane block
 * touches. addOverlayPane in the header calls addScreenLayout first and holdOverlayPane last.
 */
#include "game/app/ScreenLayout.h"

#include "engine/base/Log.h"
#include "engine/event/EventListener.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"

namespace game {

engine::Node* addScreenLayout(engine::Node* owner, const char* file) {
    engine::Node* root = engine::LayoutLoader::i().createNode(file);
    if (!root) return nullptr;
    engine::fitToScreen(root);
    owner->addChild(root);
    return root;
}

void playLayoutTimelineOnce(engine::Node* owner, const char* file) {
    if (engine::ActionTimeline* timeline = engine::LayoutLoader::i().createTimeline(file)) {
        owner->runAction(timeline);
        timeline->gotoFrameAndPlay(0, false);
    }
}

// addOverlayPane has already cast the node, so null means either no such node or one of another
// class; `paneClass` serves only the log line. The layout root is already attached to the owner by
// then and stays there on failure.
bool holdOverlayPane(engine::Node* pane, const char* file, const char* paneClass) {
    if (!pane) {
        engine::log("[EE] %s has no %s \"%s\"", file, paneClass, kOverlayPaneName);
        return false;
    }
    engine::EventListenerTouchOneByOne::createSwallowerForNode(pane);
    return true;
}

}  // namespace game
