/*
 * Builds a node tree from a layout file under an owner, and separately runs that file's timeline
 * on a node, so a layout can be added without being animated.
 */
#include "game/app/ScreenLayout.h"

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"

namespace game {

engine::Node* addScreenLayout(engine::Node* owner, const char* file) {
    engine::Node* root = engine::LayoutLoader::i().createNode(file);
    if (!root) return nullptr;
    // Fitted before it joins the owner, which therefore never holds a root of the wrong size.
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

}  // namespace game
