#pragma once
// The pause overlay that the race and the shooting scene lay over themselves when the player
// pauses (or the application goes to the background during a race). It turns the pressed
// button into one of three actions and reports it to its owner, which resumes, restarts or
// quits and then removes the overlay. The overlay changes nothing in the game state.
//
//   PauseScene* pause = PauseScene::create();
//   pause->onAction = [this](PauseScene* sender, PauseScene::Action action) { ...;
//                                                                    sender->removeFromParent(); };
//   addChild(pause, kOnTop);
//
// Buttons and actions: "butClose" and "butResume" Resume, "butRestart" Restart, "butQuit" Quit.
// While on the screen it claims and swallows every touch (at the pane's priority, so only the
// pane's buttons take touches). Layout "csd/Track/PauseScene.csb" with the pane "nodePane"
// (PausePane); its timeline is played once from frame 0. Destruction writes the log line
// "~PauseScene DESTRUCT". Main thread only.

#include <functional>

#include "game/app/SceneController.h"

namespace game {

class PausePane;

class PauseScene : public SceneController {
public:
    enum Action : int { Restart = 0, Resume = 1, Quit = 2 };
    /// Told (this overlay, action) for each press; empty drops it. It may remove the overlay.
    using ActionCallback = std::function<void(PauseScene* sender, Action action)>;

    static constexpr const char* kLayout = "csd/Track/PauseScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (the loader logs which): an overlay without buttons would hold the player forever.
    static PauseScene* create();
    bool init() override;
    const char* className() const override { return "PauseScene"; }
    ~PauseScene() override;

    /// The action of a pane tag: 0 and 2 Resume, 1 Restart, 3 Quit; nothing for another tag.
    static bool actionForTag(int tag, Action& action);

    PausePane* getPane() const { return pane_; }

    ActionCallback onAction;

private:
    void onPaneClick(int tag);

    PausePane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
