#pragma once
// The settings screen, pushed by the main menu: the music, sound-effect and tip switches, the
// sign-out button (SettingsPane) and the keyboard and gamepad controls. It reads the stored
// switches once, when it is built; every flip plays the button sound and then stores the
// switch at once (Settings), so switching effects off still clicks and switching them on does
// not. The music follows its switch at once. "butClose" (and Escape / the B button) plays the
// click and goes back to the menu.
//
// Layout "csd/SettingsScene.csb": the pane "paneSettings" (class SettingsPane) with
// "butClose"; the label "txtControls" anywhere in the layout gets the controls' description.
// Main thread only.

#include "game/app/SceneController.h"

namespace game {

class SettingsPane;

class SettingsScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/SettingsScene.csb";

    /// A new screen (autoreleased); nullptr when its base cannot initialise. A missing layout
    /// is logged by the loader and leaves an empty screen that Escape still leaves.
    static SettingsScene* create();
    bool init() override;
    const char* className() const override { return "SettingsScene"; }

    SettingsPane* getPane() const { return pane_; }

private:
    void bindPane();

    SettingsPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
