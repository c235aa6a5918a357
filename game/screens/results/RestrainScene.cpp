#include "game/screens/results/RestrainScene.h"

#include "engine/base/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "game/screens/results/RestrainPane.h"

namespace game {

RestrainScene* RestrainScene::create(bool practice) {
    return engine::createAutoreleased<RestrainScene>(practice);
}

bool RestrainScene::init(bool practice) {
    if (!SceneController::init()) return false;
    practice_ = practice;
    RestrainPaneReader::registerReader();
    engine::LayoutLoader& loader = engine::LayoutLoader::i();
    engine::Node* root = loader.createNode(kLayout);
    if (!root) return false;
    engine::fitToScreen(root);
    addChild(root);
    pane_ = dynamic_cast<RestrainPane*>(root->findDescendant("nodePane"));
    if (!pane_) {
        engine::log("[EE] %s has no RestrainPane \"nodePane\"", kLayout);
        return false;
    }
    pane_->configure(practice);
    pane_->onResult = [this](RestrainPane*, int tag) {
        if (!onResult) return;
        engine::RefPtr<RestrainScene> self(this);  // the owner removes the overlay from inside
        ResultCallback callback = onResult;
        callback(this, tag);
    };
    if (engine::ActionTimeline* timeline = loader.createTimeline(kLayout)) {
        runAction(timeline);
        timeline->gotoFrameAndPlay(0, false);
    }
    engine::logLine("RESTRAIN SCENE INIT");
    return true;
}

void RestrainScene::onEnter() {
    SceneController::onEnter();
    swallower_.start(pane_ ? static_cast<engine::Node*>(pane_) : this);
    scheduleUpdate();  // no logic of its own; kept as the overlay's frame hook
}

void RestrainScene::onExit() {
    unscheduleUpdate();
    swallower_.stop();
    SceneController::onExit();
}

}  // namespace game
