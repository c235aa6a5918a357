#pragma once
// The result overlay of one shooting series, laid by the shooting scene over itself after the
// series: the pane (RestrainPane) shows the fallen targets, the coins and the race time. It
// answers through the overlay contract (game/app/Overlay.h); the owner reacts and removes it.
//
//   RestrainScene* overlay = RestrainScene::create(practice);
//   overlay->getPane()->setTargetsRes(result);
//   overlay->getPane()->setDuration(Game::i()->getDuration());
//   overlay->onAction = [this](Overlay* sender, OverlayAction action) { ...; sender->removeFromParent(); };
//   overlay->showOver(this);
//
// Buttons and answers: "butClose" and "butQuit" Quit, "butRestart" Restart (those three are
// shown in practice only), "butResume" Resume. The back key answers Resume in a race and Quit
// in practice. Layout "csd/Result/RestrainScene.csb" (RestrainPaneReader is registered first)
// with the pane "nodePane"; its timeline is played once from frame 0; init writes "RESTRAIN
// SCENE INIT". Main thread only.

#include "game/app/Overlay.h"

namespace game {

class RestrainPane;

class RestrainScene : public Overlay {
public:
    static constexpr const char* kLayout = "csd/Result/RestrainScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static RestrainScene* create(bool practice);
    bool init(bool practice);
    const char* className() const override { return "RestrainScene"; }

    std::optional<OverlayAction> backAction() const override {
        return practice_ ? OverlayAction::Quit : OverlayAction::Resume;
    }

    RestrainPane* getPane() const { return pane_; }
    bool isPractice() const { return practice_; }

private:
    bool practice_ = false;
    RestrainPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
