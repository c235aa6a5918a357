/*
 * Loads the overlay of a finished race and translates the pane's button tags into overlay actions.
 */
#include "game/screens/results/ResultScene.h"

#include "game/screens/results/ResultPane.h"

namespace game {

ResultScene* ResultScene::create() {
    return engine::createAutoreleased<ResultScene>();
}

bool ResultScene::init() {
    if (!Overlay::init()) return false;
    ResultPaneReader::registerReader();
    pane_ = loadPane<ResultPane>(kLayout, "ResultPane");
    // Failing here makes create() return null instead of an overlay nobody could leave.
    if (!pane_) return false;
    pane_->configure();
    // Actions are listed by button tag, 0 to 3.
    pane_->onResult = [this](ResultPane*, int tag) {
        answerTag(tag,
                  {OverlayAction::Quit, OverlayAction::Rating, OverlayAction::Restart, OverlayAction::Quit});
    };
    return true;
}

}  // namespace game
