#pragma once
// The one contract of every overlay (pause, the results, the tips, and every new one): a
// full-screen layer that a screen lays over itself. Its layout holds a pane ("nodePane") with
// the overlay's buttons; while the overlay is on the screen the pane claims and swallows every
// touch its buttons do not take, so nothing beneath can be used. A pressed button becomes an
// OverlayAction, told to the owner through onAction; the owner reacts and removes the overlay
// (or leaves it, as the race's result stays under the rating table). The overlay itself
// changes nothing in the game's state.
//
//   PauseScene* pause = PauseScene::create();
//   pause->onAction = [this](Overlay* sender, OverlayAction action) {
//       ...;
//       sender->removeFromParent();
//   };
//   pause->showOver(this);
//
// A new overlay derives from Overlay, loads its layout and pane with loadPane() in init(),
// routes its pane's button tags through answerTag() and says what the back key answers
// (backAction). The keys and the gamepad reach an overlay through this contract only: Escape,
// the B button and Android's back answer backAction(); Return and A press the focused button.
//
// Main thread only.

#include <functional>
#include <initializer_list>
#include <optional>

#include "game/app/SceneController.h"
#include "game/app/ScreenLayout.h"

namespace game {

/// What a player answers an overlay. Each overlay gives only the answers its buttons mean.
enum class OverlayAction : int {
    Resume = 0,  ///< go on with what the overlay paused
    Restart,     ///< run the race or the series again
    Quit,        ///< leave the race or the series
    Rating,      ///< show the rating table of this race
    Go,          ///< go on to what the overlay stood before (a tip before a race)
    Close,       ///< close the overlay and do nothing else
};

/// The name of an action, for logs and test messages: "Resume", "Restart", ...
const char* overlayActionName(OverlayAction action);

class Overlay : public SceneController {
public:
    /// Told (this overlay, the answer) for each press; empty drops it. It may remove the
    /// overlay: the overlay and the callback stay alive until it returns.
    using ActionCallback = std::function<void(Overlay* sender, OverlayAction action)>;

    /// Overlays lie above everything else of their owner.
    static constexpr int kOverlayZ = 1000;

    const char* className() const override { return "Overlay"; }

    /// Adds this overlay over `owner` (a child, above its other children). Nothing when null.
    void showOver(engine::Node* owner);

    /// Tells the owner `action` (see ActionCallback). Also what the back key calls.
    void answer(OverlayAction action);
    /// What the back key answers; nothing for an overlay that back does not leave.
    virtual std::optional<OverlayAction> backAction() const { return std::nullopt; }

    ActionCallback onAction;

protected:
    /// The overlay's layout (addScreenLayout) and its pane, the descendant "nodePane" of class
    /// Pane, made to swallow touches; the layout's timeline is played once from frame 0. nullptr
    /// when the layout does not load (logged by the loader) or has no such pane (one "[EE]
    /// <file> has no <paneClass> "nodePane"" line): an overlay without its buttons would hold
    /// the player for good, so init() then fails and create() gives nullptr.
    template <class Pane>
    Pane* loadPane(const char* file, const char* paneClass) {
        engine::Node* root = addScreenLayout(this, file);
        auto* pane = root ? dynamic_cast<Pane*>(root->findDescendant(kPaneName)) : nullptr;
        return root && holdPane(pane, file, paneClass) ? pane : nullptr;
    }
    /// Answers byTag[tag], the action of the pane's button with that tag; a tag outside the
    /// table answers nothing.
    void answerTag(int tag, std::initializer_list<OverlayAction> byTag);

    /// The name of an overlay's pane in its layout: the node that holds its buttons.
    static constexpr const char* kPaneName = "nodePane";

private:
    // loadPane's part that needs no Pane type: the "[EE]" line for a missing pane, else the
    // swallower and the timeline; true when the pane is there.
    bool holdPane(engine::Node* pane, const char* file, const char* paneClass);
};

}  // namespace game
