/*
 * Works out, from the running scene's node tree, where a press should act at this moment. find()
 * takes the scene's SceneController as the screen, looks for the topmost overlay under it, and
 * settles layer, blocked and context from the two. Nothing is cached, so callers ask again for
 * each event or frame.
 */
#include "game/input/ControlTarget.h"

#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/LoadingOvl.h"

namespace game {

namespace {

// The topmost overlay (or loading overlay) in the tree below `node`, in drawing order.
engine::Node* topmostOverlay(engine::Node* node) {
    engine::Node* found = nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (!child->isRunning() || !child->isVisible()) continue;
        if (dynamic_cast<SceneController*>(child) || dynamic_cast<LoadingOvl*>(child)) found = child;
        // A match inside the child replaces the child itself, and a match in a later sibling
        // replaces both, so the last match of the depth-first walk wins.
        if (engine::Node* deeper = topmostOverlay(child)) found = deeper;
    }
    return found;
}

}  // namespace

bool isShown(const engine::Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

ControlTarget ControlTarget::find() {
    ControlTarget target;
    engine::Director& director = engine::Director::i();
    engine::Scene* scene = director.getRunningScene();
    // Leaves blocked at its default of true, as the other early returns do.
    if (!scene) return target;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<SceneController*>(child)) target.screen = screen;
    }
    if (!target.screen) return target;
    target.layer = target.screen;
    engine::Node* overlay = topmostOverlay(target.screen);
    if (dynamic_cast<LoadingOvl*>(overlay)) return target;  // waits for the server: blocked
    if (auto* controller = dynamic_cast<SceneController*>(overlay)) target.layer = controller;
    target.blocked = director.isSceneChanging();
    if (!target.isOverlay()) {
        if (target.screen->findDescendant("nodeForceCtrl")) {
            target.context = ControlContext::Race;
        } else if (target.screen->findDescendant("nodeFireCtrl")) {
            target.context = ControlContext::Range;
        }
    }
    return target;
}

}  // namespace game
