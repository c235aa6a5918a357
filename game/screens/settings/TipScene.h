#pragma once
// The tip overlay: one hint (a title and a text) laid over the main menu before a training race
// or a shooting practice, while tips are switched on in the settings. Either of its two
// buttons dismisses it; closing and going on are the same answer.
//
// How to show a tip (the main menu's buttons):
//
//   // "track" before a training race, "shoot" before shooting practice:
//   TipScene::showThen(this, "track", [] { /* start the training race */ });
//
// showThen() does the whole road: with tips off it calls `start` at once; otherwise it reads
// "res/data/tips.plist", picks hint r mod n of the array under the key (r a fresh 32-bit random
// value), lays the overlay over `parent` and, when the player presses either button, removes
// the overlay and calls `start`; the back key only removes it (back means back: the player
// stays on the menu). An empty title or text (or an empty or missing array) leaves
// the layout's own texts. When the overlay cannot be built (its layout is missing) `start` runs
// at once, so the player is never left behind a screen without buttons (likewise when the
// layout has no pane).
//
// Building one by hand: TipScene::create(), set onAction BEFORE a button can be pressed, set
// the texts, showOver() the screen. It follows the overlay contract (game/app/Overlay.h):
// either button answers Go; the back key (Escape / B / Android's back) answers Close; Enter / A
// presses the focused button.
//
// Layout "csd/Tip/TipScene.csb": the pane "nodePane" (class TipPane, see TipPane.h) with
// "txtTitle", "txtValue", "butClose" and "butGo"; its timeline is played once from frame 0 when
// the overlay is made. Main thread only.

#include <functional>
#include <string>

#include "game/app/Overlay.h"

namespace game {

class TipPane;

class TipScene : public Overlay {
public:
    static constexpr const char* kLayout = "csd/Tip/TipScene.csb";
    static constexpr const char* kTipsFile = "res/data/tips.plist";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static TipScene* create();
    /// See the file comment. `parent` null: `start` runs at once. `start` may be empty.
    static void showThen(engine::Node* parent, const std::string& kind, std::function<void()> start);

    bool init() override;
    const char* className() const override { return "TipScene"; }
    std::optional<OverlayAction> backAction() const override { return OverlayAction::Close; }

    void setText(const std::string& text);
    void setTitle(const std::string& title);
    TipPane* getPane() const { return pane_; }

private:
    TipPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
