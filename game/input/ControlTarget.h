#pragma once
// Where keys and pads act: the screen shown (the navigator's screen inside the running scene)
// or the overlay on top of it (a pause, tip or result overlay, game/app/Overlay.h, laid over
// the screen), and what the screen says it controls there (SceneController::controls()).
// Finding it looks at the running scene's children and the chain of overlays on the screen,
// never through the whole tree. Main thread only.

#include "game/input/ControlMap.h"

namespace engine {
class Node;
}

namespace game {

class SceneController;

struct ControlTarget {
    /// The screen shown; null while there is none.
    SceneController* screen = nullptr;
    /// What the keys act on: the topmost overlay on the screen, else the screen.
    SceneController* layer = nullptr;
    /// True while nothing may be pressed: a scene change runs, or a loading overlay waits.
    bool blocked = true;
    /// What the screen says it controls; on an overlay the menu focus only.
    ScreenControls controls;
    /// controls.context: Race, Range or Menu (any other screen, and every overlay).
    ControlContext context = ControlContext::Menu;

    bool isOverlay() const { return layer && layer != screen; }

    /// The target now.
    static ControlTarget find();
    /// Calls fn(node) for every running node of `layer`'s tree that is visible up to the layer,
    /// in drawing order, leaving out the trees of overlays laid over it.
    template <class Fn>
    static void forEachOwnNode(engine::Node* layer, Fn&& fn);
};

/// True for a running node visible together with its ancestors.
bool isShown(const engine::Node* node);

}  // namespace game

#include "engine/scene/Node.h"
#include "game/app/SceneController.h"

template <class Fn>
void game::ControlTarget::forEachOwnNode(engine::Node* layer, Fn&& fn) {
    for (engine::Node* child : layer->getChildren()) {
        if (!child->isRunning() || !child->isVisible()) continue;
        if (dynamic_cast<SceneController*>(child)) continue;  // an overlay of its own
        fn(child);
        forEachOwnNode(child, fn);
    }
}
