/*
 * Loads the overlay of a shooting series and translates the pane's button tags into overlay
 * actions.
 */
#include "game/screens/results/RestrainScene.h"

#include "engine/base/Log.h"
#include "game/screens/results/RestrainPane.h"

namespace game {

RestrainScene* RestrainScene::create(bool practice) {
    return engine::createAutoreleased<RestrainScene>(practice);
}

bool RestrainScene::init(bool practice) {
    if (!Overlay::init()) return false;
    practice_ = practice;
    // Must precede loadPane(), which expects the layout to yield a RestrainPane.
    RestrainPaneReader::registerReader();
    pane_ = loadPane<RestrainPane>(kLayout, "RestrainPane");
    if (!pane_) return false;
    pane_->configure(practice);
    // The actions stand in tag order: 0 close, 1 restart, 2 resume, 3 quit. Renumbering the pane's
    // buttons means reordering this list.
    pane_->onResult = [this](RestrainPane*, int tag) {
        answerTag(tag,
                  {OverlayAction::Quit, OverlayAction::Restart, OverlayAction::Resume, OverlayAction::Quit});
    };
    engine::logLine("RESTRAIN SCENE INIT");
    return true;
}

}  // namespace game
