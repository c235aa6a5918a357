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
// the overlay and calls `start`. An empty title or text (or an empty or missing array) leaves
// the layout's own texts. When the overlay cannot be built (its layout is missing) `start` runs
// at once, so the player is never left behind a screen without buttons (likewise when the
// layout has no pane).
//
// Building one by hand: TipScene::create(), set onEvent BEFORE a button can be pressed, set the
// texts, add it as a child of the screen. While it is on the screen it claims and swallows
// every touch, so nothing under it can be used; the screen's keys and gamepad reach it first
// (Escape / B answers it as "butClose" does, Enter / A presses the focused button).
//
// Layout "csd/Tip/TipScene.csb": the pane "nodePane" (class TipPane, see TipPane.h) with
// "txtTitle", "txtValue", "butClose" and "butGo"; its timeline is played once from frame 0 when
// the overlay is made. Main thread only.

#include <functional>
#include <string>

#include "game/app/SceneController.h"

namespace game {

class TipPane;

class TipScene : public SceneController {
public:
    enum class Event : int { Dismissed = 0 };
    /// Told (this scene, Dismissed) when either button is pressed; empty drops the press. The
    /// callback may remove the scene from its parent.
    using EventCallback = std::function<void(TipScene* sender, Event event)>;

    static constexpr const char* kLayout = "csd/Tip/TipScene.csb";
    static constexpr const char* kTipsFile = "res/data/tips.plist";

    /// A new overlay (autoreleased), or nullptr when its layout or its pane cannot be loaded
    /// (logged): an overlay without buttons would hold the player forever.
    static TipScene* create();
    /// See the file comment. `parent` null: `start` runs at once. `start` may be empty.
    static void showThen(engine::Node* parent, const std::string& kind, std::function<void()> start);

    bool init() override;
    const char* className() const override { return "TipScene"; }

    void setText(const std::string& text);
    void setTitle(const std::string& title);
    TipPane* getPane() const { return pane_; }

    EventCallback onEvent;

private:
    TipPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
