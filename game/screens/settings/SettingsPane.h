#pragma once
// The pane of the settings screen (layout node "paneSettings" of "csd/SettingsScene.csb"):
// three switches and the sign-out button.
//
//   switch   button          indicators                       told
//   music    "butIndMusic"   "sprIndMusicOn" / "sprIndMusicOff"   onMusic
//   effects  "butIndFx"      "sprIndFxOn" / "sprIndFxOff"         onFx
//   tips     "butIndQuest"   "sprIndQuestOn" / "sprIndQuestOff"   onQuest
//
// A click on a switch's button flips the switch (its setter) and then tells its callable the
// new state. "logoutBtn" is shown and takes touches only for a signed-in player (the profile's
// token is not empty); its click asks through the native alert whether to sign out, and a
// confirmation sends the sign-out request with the old token (AuthService::logout), clears the profile
// (User::clear) and hides the button at once. Built by SettingsPaneReader (register it as
// "SettingsPaneReader" before the layout is loaded). Main thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine::ui {
class Button;
}

namespace game {

class SettingsPane : public engine::Node {
public:
    /// Told (pane, new state) after a switch was flipped by a click; empty drops it.
    using SwitchCallback = std::function<void(SettingsPane* sender, bool on)>;

    static SettingsPane* create();
    bool init() override;
    const char* className() const override { return "SettingsPane"; }

    /// Binds the buttons and puts every indicator in its off look (the states read false until
    /// the owner shows the stored ones). Missing children are left out.
    void configure();
    /// Shows the state: the "On" indicator and not the "Off" one, or the reverse. A state equal
    /// to the shown one changes nothing.
    void setMusicOn(bool on);
    void setFxOn(bool on);
    void setQuestOn(bool on);
    bool isMusicOn() const { return musicOn_; }
    bool isFxOn() const { return fxOn_; }
    bool isQuestOn() const { return questOn_; }
    /// The sign-out question; a confirmation (button value 1) signs out. Any other answer
    /// changes nothing.
    void logout();

    SwitchCallback onMusic;
    SwitchCallback onFx;
    SwitchCallback onQuest;

private:
    struct Switch;
    static const Switch kMusic, kFx, kQuest;
    void setSwitch(const Switch& which, bool on);
    void bindSwitch(const Switch& which);
    void showLogout(bool shown);

    bool musicOn_ = false;
    bool fxOn_ = false;
    bool questOn_ = false;
    engine::ui::Button* logoutBtn_ = nullptr;  // below the pane; the tree owns it
};

/// Registered as "SettingsPaneReader".
class SettingsPaneReader : public WidgetReader<SettingsPane, SettingsPaneReader> {
public:
    static constexpr const char* kName = "SettingsPaneReader";
};

}  // namespace game
