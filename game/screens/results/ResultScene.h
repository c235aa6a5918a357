#pragma once
// The result overlay of a whole race, laid by the race scene over itself after the finish:
// the pane (ResultPane) shows the coins counted up, the race time, the hits of every stage, the
// player's name and place; its buttons become actions for the owner, which reacts and (after
// Restart and Quit) removes the overlay.
//
//   ResultScene* overlay = ResultScene::create();
//   overlay->getPane()->setCoins(reward, 0); ... setPlace(place); setRBVisibility(signedIn);
//   overlay->onResult = [this](ResultScene* sender, ResultScene::Action action) { ... };
//   addChild(overlay, kOnTop);
//
// Tags to actions: 1 ("butRating") Rating, 2 ("butRestart") Restart, 0 ("butClose") and 3
// ("butQuit") Quit. While on the screen it claims and swallows every touch at the pane's
// priority, so only the pane's buttons take touches. Layout "csd/Result/ResultScene.csb"
// (ResultPaneReader is registered first) with the pane "nodePane"; its timeline is played once
// from frame 0. Main thread only.

#include <functional>

#include "game/app/SceneController.h"

namespace game {

class ResultPane;

class ResultScene : public SceneController {
public:
    enum Action : int { Rating = 0, Restart = 1, Quit = 2 };
    /// Told (this overlay, action); empty drops it. It may remove the overlay.
    using ResultCallback = std::function<void(ResultScene* sender, Action action)>;

    static constexpr const char* kLayout = "csd/Result/ResultScene.csb";

    /// A new overlay (autoreleased), or nullptr when its layout or pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static ResultScene* create();
    bool init() override;
    const char* className() const override { return "ResultScene"; }

    /// The action of a pane tag; false for a tag outside 0 to 3.
    static bool actionForTag(int tag, Action& action);

    ResultPane* getPane() const { return pane_; }

    ResultCallback onResult;

private:
    ResultPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
