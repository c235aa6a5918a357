/*
 * Shows the pause pane over the current scene and turns its button tags into actions for the
 * owner. Creation fails if the pane is not there.
 */
#include "game/race/PauseScene.h"

#include "engine/base/Log.h"
#include "game/app/PaneButtons.h"
#include "game/app/ScreenLayout.h"
#include "game/race/PausePane.h"

namespace game {

PauseScene* PauseScene::create() {
    return engine::createAutoreleased<PauseScene>();
}

bool PauseScene::init() {
    if (!SceneController::init()) return false;
    PausePaneReader::registerReader();
    pane_ = addOverlayPane<PausePane>(this, kLayout, "PausePane");
    if (!pane_) return false;
    pane_->configure();
    pane_->onClick = [this](PausePane*, int tag) { onPaneClick(tag); };
    playLayoutTimelineOnce(this, kLayout);
    return true;
}

PauseScene::~PauseScene() {
    engine::logLine("~PauseScene DESTRUCT");
}

bool PauseScene::actionForTag(int tag, Action& action) {
    // Indexed by tag, not by Action value: tag 1 gives Restart, whose own value is 0.
    static constexpr Action kActions[] = {Resume, Restart, Resume, Quit};
    if (tag < 0 || tag > 3) return false;
    action = kActions[tag];
    return true;
}

void PauseScene::onPaneClick(int tag) {
    Action action;
    // action is uninitialised until actionForTag returns true, so it is read only then.
    if (actionForTag(tag, action)) tellOwner(this, onAction, action);
}

}  // namespace game
