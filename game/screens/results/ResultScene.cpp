/*
 * Builds the race result overlay and turns the pane's button tags into actions for the owner. A
 * click runs from the pane's onResult through actionForTag to tellOwner; a tag without an action
 * is dropped.
 */
#include "game/screens/results/ResultScene.h"

#include "game/app/PaneButtons.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/results/ResultPane.h"

namespace game {

ResultScene* ResultScene::create() {
    return engine::createAutoreleased<ResultScene>();
}

bool ResultScene::init() {
    if (!SceneController::init()) return false;
    ResultPaneReader::registerReader();
    pane_ = addOverlayPane<ResultPane>(this, kLayout, "ResultPane");
    if (!pane_) return false;
    pane_->configure();
    pane_->onResult = [this](ResultPane*, int tag) {
        Action action;
        if (actionForTag(tag, action)) tellOwner(this, onResult, action);
    };
    playLayoutTimelineOnce(this, kLayout);
    return true;
}

bool ResultScene::actionForTag(int tag, Action& action) {
    // The tag is the index, so the range check below must match the length.
    static constexpr Action kActions[] = {Quit, Rating, Restart, Quit};
    if (tag < 0 || tag > 3) return false;
    action = kActions[tag];
    return true;
}

}  // namespace game
