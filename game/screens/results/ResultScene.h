#pragma once
// The result overlay of a whole race, laid by the race scene over itself after the finish:
// the pane (ResultPane) shows the coins counted up, the race time, the hits of every stage, the
// player's name and place. It answers Rating, Restart or Quit (the overlay contract,
// game/app/Overlay.h); the owner reacts and (after Restart and Quit) removes the overlay.
//
//   ResultScene* overlay = ResultScene::create();
//   overlay->getPane()->setCoins(reward, 0); ... setPlace(place); setRBVisibility(signedIn);
//   overlay->onAction = [this](Overlay* sender, OverlayAction action) { ... };
//   overlay->showOver(this);
//
// Buttons and answers: "butRating" Rating, "butRestart" Restart, "butClose" and "butQuit" Quit;
// the back key answers Quit. Layout "csd/Result/ResultScene.csb" (ResultPaneReader is
// registered first) with the pane "nodePane"; its timeline is played once from frame 0. Main
// thread only.

#include "game/app/Overlay.h"

namespace game {

class ResultPane;

class ResultScene : public Overlay {
public:
    static constexpr const char* kLayout = "csd/Result/ResultScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static ResultScene* create();
    bool init() override;
    const char* className() const override { return "ResultScene"; }

    std::optional<OverlayAction> backAction() const override { return OverlayAction::Quit; }

    ResultPane* getPane() const { return pane_; }

private:
    ResultPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
