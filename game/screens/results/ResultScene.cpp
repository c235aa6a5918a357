#include "game/screens/results/ResultScene.h"

#include "engine/base/Log.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/results/ResultPane.h"

namespace game {

ResultScene* ResultScene::create() {
    return engine::createAutoreleased<ResultScene>();
}

bool ResultScene::init() {
    if (!SceneController::init()) return false;
    ResultPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root) return false;
    pane_ = dynamic_cast<ResultPane*>(root->findDescendant("nodePane"));
    if (!pane_) {
        engine::log("[EE] %s has no ResultPane \"nodePane\"", kLayout);
        return false;
    }
    pane_->configure();
    pane_->onResult = [this](ResultPane*, int tag) {
        Action action;
        if (!onResult || !actionForTag(tag, action)) return;
        engine::RefPtr<ResultScene> self(this);  // the owner removes the overlay from inside
        ResultCallback callback = onResult;
        callback(this, action);
    };
    playLayoutTimelineOnce(this, kLayout);
    return true;
}

bool ResultScene::actionForTag(int tag, Action& action) {
    static constexpr Action kActions[] = {Quit, Rating, Restart, Quit};
    if (tag < 0 || tag > 3) return false;
    action = kActions[tag];
    return true;
}

void ResultScene::onEnter() {
    SceneController::onEnter();
    swallower_.start(pane_ ? static_cast<engine::Node*>(pane_) : this);
    scheduleUpdate();  // no logic of its own; the pane counts the coins up
}

void ResultScene::onExit() {
    unscheduleUpdate();
    swallower_.stop();
    SceneController::onExit();
}

}  // namespace game
