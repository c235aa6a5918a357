/*
 * Lays the shooting result pane over a scene and forwards its button tags to the overlay's owner.
 */
#include "game/screens/results/RestrainScene.h"

#include "engine/base/Log.h"
#include "game/app/PaneButtons.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/results/RestrainPane.h"

namespace game {

RestrainScene* RestrainScene::create(bool practice) {
    return engine::createAutoreleased<RestrainScene>(practice);
}

bool RestrainScene::init(bool practice) {
    if (!SceneController::init()) return false;
    practice_ = practice;
    RestrainPaneReader::registerReader();
    pane_ = addOverlayPane<RestrainPane>(this, kLayout, "RestrainPane");
    // Returning false makes creation fail, so a caller must test create() for null before it uses
    // getPane().
    if (!pane_) return false;
    pane_->configure(practice);
    pane_->onResult = [this](RestrainPane*, int tag) { tellOwner(this, onResult, tag); };
    playLayoutTimelineOnce(this, kLayout);
    engine::logLine("RESTRAIN SCENE INIT");
    return true;
}

}  // namespace game
