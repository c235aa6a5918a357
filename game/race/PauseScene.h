#pragma once
// The pause overlay that the race and the shooting scene lay over themselves when the player
// pauses (or the application goes to the background during a race). It answers Resume,
// Restart or Quit (the overlay contract, game/app/Overlay.h); the owner resumes, restarts or
// quits and then removes the overlay.
//
//   PauseScene* pause = PauseScene::create();
//   pause->onAction = [this](Overlay* sender, OverlayAction action) { ...; sender->removeFromParent(); };
//   pause->showOver(this);
//
// Buttons and answers: "butClose" and "butResume" Resume, "butRestart" Restart, "butQuit" Quit;
// the back key answers Resume. Layout "csd/Track/PauseScene.csb" with the pane "nodePane"
// (PausePane); its timeline is played once from frame 0. Destruction writes the log line
// "~PauseScene DESTRUCT". Main thread only.

#include "game/app/Overlay.h"

namespace game {

class PausePane;

class PauseScene : public Overlay {
public:
    static constexpr const char* kLayout = "csd/Track/PauseScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static PauseScene* create();
    bool init() override;
    const char* className() const override { return "PauseScene"; }
    ~PauseScene() override;

    std::optional<OverlayAction> backAction() const override { return OverlayAction::Resume; }

    PausePane* getPane() const { return pane_; }

private:
    PausePane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
