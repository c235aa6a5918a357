/*
 * Works out afresh, from the running scene, which layer keys and pads act on and whether they may
 * act at all. The search goes from the scene to its screen and then up the chain of overlays.
 * Every early return leaves the target blocked, which is its default.
 */
#include "game/input/ControlTarget.h"

#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/LoadingOvl.h"

namespace game {

namespace {

bool isOverlayLayer(engine::Node* node) {
    return dynamic_cast<SceneController*>(node) || dynamic_cast<LoadingOvl*>(node);
}

// The topmost overlay (or loading overlay) laid over `layer`: overlays are their owner's
// children, and an overlay may lie over another one.
engine::Node* topmostOverlay(engine::Node* layer) {
    engine::Node* found = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        // No early exit: a later child is drawn above an earlier one, so the last match is the
        // topmost.
        if (child->isRunning() && child->isVisible() && isOverlayLayer(child)) found = child;
    }
    if (!found) return nullptr;
    engine::Node* deeper = topmostOverlay(found);
    return deeper ? deeper : found;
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
    if (!scene) return target;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<SceneController*>(child)) target.screen = screen;
    }
    if (!target.screen) return target;
    target.layer = target.screen;
    engine::Node* overlay = topmostOverlay(target.screen);
    // The cast of a null overlay is null, so a bare screen passes both casts and stays the layer.
    if (dynamic_cast<LoadingOvl*>(overlay)) return target;  // waits for the server: blocked
    if (auto* controller = dynamic_cast<SceneController*>(overlay)) target.layer = controller;
    target.blocked = director.isSceneChanging();
    // Only a bare screen hands out its widgets; under an overlay they stay null, so race keys
    // cannot reach them.
    if (!target.isOverlay()) {
        target.controls = target.screen->controls();
        target.context = target.controls.context;
    }
    return target;
}

}  // namespace game
