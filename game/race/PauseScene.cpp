/*
 * Loads the pause layout and turns a click on its pane into the overlay's answer, chosen by the
 * button's tag.
 */
#include "game/race/PauseScene.h"

#include "engine/base/Log.h"
#include "game/race/PausePane.h"

namespace game {

PauseScene* PauseScene::create() {
    return engine::createAutoreleased<PauseScene>();
}

bool PauseScene::init() {
    if (!Overlay::init()) return false;
    PausePaneReader::registerReader();
    pane_ = loadPane<PausePane>(kLayout, "PausePane");
    if (!pane_) return false;
    pane_->configure();
    pane_->onClick = [this](PausePane*, int tag) {
        // The answers stand in tag order, 0 to 3, so they must change together with the tags
        // PausePane sets.
        answerTag(
            tag, {OverlayAction::Resume, OverlayAction::Restart, OverlayAction::Resume, OverlayAction::Quit});
    };
    return true;
}

PauseScene::~PauseScene() {
    engine::logLine("~PauseScene DESTRUCT");
}

}  // namespace game
