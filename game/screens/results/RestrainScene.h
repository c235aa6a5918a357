#pragma once
// The result overlay of one shooting series, laid by the shooting scene over itself after the
// series: the pane (RestrainPane) shows the fallen targets, the coins and the race time; its
// buttons' tags go unchanged to onResult, and the owner reacts and removes the overlay.
//
//   RestrainScene* overlay = RestrainScene::create(practice);
//   overlay->getPane()->setTargetsRes(result);
//   overlay->getPane()->setDuration(Game::i()->getDuration());
//   overlay->onResult = [](RestrainScene* sender, int tag) { ...; sender->removeFromParent(); };
//   addChild(overlay, kOnTop);
//
// While on the screen it claims and swallows every touch at the pane's priority, so only the
// pane's buttons take touches. Layout "csd/Result/RestrainScene.csb" (RestrainPaneReader is
// registered first) with the pane "nodePane"; its timeline is played once from frame 0; init
// writes "RESTRAIN SCENE INIT". Main thread only.

#include <functional>

#include "game/app/SceneController.h"

namespace game {

class RestrainPane;

class RestrainScene : public SceneController {
public:
    /// Told (this overlay, the pressed button's tag); empty drops it. It may remove the overlay.
    using ResultCallback = std::function<void(RestrainScene* sender, int tag)>;

    static constexpr const char* kLayout = "csd/Result/RestrainScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static RestrainScene* create(bool practice);
    bool init(bool practice);
    const char* className() const override { return "RestrainScene"; }

    RestrainPane* getPane() const { return pane_; }
    bool isPractice() const { return practice_; }

    ResultCallback onResult;

private:
    bool practice_ = false;
    RestrainPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
