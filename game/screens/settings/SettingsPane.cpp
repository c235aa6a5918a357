/*
 * Runs the three on/off switches of the settings and the sign-out button. Each switch is described
 * by a Switch record, so one set of functions serves music, effects and quest alike. A click flips
 * the state, updates the two indicator sprites and then tells the switch's callable. Signing out
 * asks first and acts only when the answer arrives.
 */
#include "game/screens/settings/SettingsPane.h"

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "game/app/NativeAlert.h"
#include "game/server/RequestClient.h"
#include "game/state/User.h"

namespace game {

// One switch: its names in the layout, its state field and its callable.
struct SettingsPane::Switch {
    const char* button;
    const char* on;
    const char* off;
    // Pointers to members name a field without a pane; ->* applies them to the pane at hand.
    bool SettingsPane::*state;
    SwitchCallback SettingsPane::*callback;
};

const SettingsPane::Switch SettingsPane::kMusic{"butIndMusic", "sprIndMusicOn", "sprIndMusicOff",
                                                &SettingsPane::musicOn_, &SettingsPane::onMusic};
const SettingsPane::Switch SettingsPane::kFx{"butIndFx", "sprIndFxOn", "sprIndFxOff", &SettingsPane::fxOn_,
                                             &SettingsPane::onFx};
const SettingsPane::Switch SettingsPane::kQuest{"butIndQuest", "sprIndQuestOn", "sprIndQuestOff",
                                                &SettingsPane::questOn_, &SettingsPane::onQuest};

namespace {

constexpr const char* kLogoutQuestion = "Are you sure you want to sign out?";

}  // namespace

SettingsPane* SettingsPane::create() {
    return engine::createAutoreleased<SettingsPane>();
}

bool SettingsPane::init() {
    onMusic = onFx = onQuest = nullptr;
    musicOn_ = fxOn_ = questOn_ = false;
    logoutBtn_ = nullptr;
    return engine::Node::init();
}

void SettingsPane::configure() {
    logoutBtn_ = dynamic_cast<engine::ui::Button*>(findDescendant("logoutBtn"));
    if (logoutBtn_) logoutBtn_->addClickEventListener([this](engine::Ref*) { logout(); });
    // Sign-out is offered only while the user holds a token.
    showLogout(!User::i()->getToken().empty());
    // Whatever the layout shows, every indicator starts in the off look.
    for (const Switch* which : {&kMusic, &kFx, &kQuest}) {
        // setSwitch() returns early when the state doesn't change, so true is forced first;
        // otherwise the call below would leave the sprites as the layout drew them.
        this->*(which->state) = true;
        setSwitch(*which, false);
        bindSwitch(*which);
    }
}

void SettingsPane::bindSwitch(const Switch& which) {
    auto* button = dynamic_cast<engine::ui::Button*>(findDescendant(which.button));
    if (!button) return;
    // The record is captured by reference, which holds because the three records are static and
    // outlive every pane.
    button->addClickEventListener([this, &which](engine::Ref*) {
        const bool on = !(this->*(which.state));
        // The state and sprites change before the callable runs, so the callable sees the new
        // value in the pane.
        setSwitch(which, on);
        if (const SwitchCallback& told = this->*(which.callback)) {
            SwitchCallback callback = told;  // the callable may change the pane's callables
            callback(this, on);
        }
    });
}

void SettingsPane::setSwitch(const Switch& which, bool on) {
    bool& state = this->*(which.state);
    // An unchanged state leaves the sprites untouched.
    if (state == on) return;
    state = on;
    if (engine::Node* lit = findDescendant(which.on)) lit->setVisible(on);
    if (engine::Node* unlit = findDescendant(which.off)) unlit->setVisible(!on);
}

// This setter and the two below change state and look without telling the callable; only a click
// does that.
void SettingsPane::setMusicOn(bool on) {
    setSwitch(kMusic, on);
}
void SettingsPane::setFxOn(bool on) {
    setSwitch(kFx, on);
}
void SettingsPane::setQuestOn(bool on) {
    setSwitch(kQuest, on);
}

void SettingsPane::showLogout(bool shown) {
    if (!logoutBtn_) return;
    logoutBtn_->setVisible(shown);
    // Touch follows visibility, so the button takes input only while it is shown.
    logoutBtn_->setTouchEnabled(shown);
}

void SettingsPane::logout() {
    // The answer comes later; the pane may be gone by then (the player left the screen).
    engine::RefPtr<SettingsPane> self(this);
    NativeAlert::showWithCallback("Frostvale", kLogoutQuestion, "Нет", "Да", "", 0,
                                  [self](int, NativeAlert::ButtonType button) {
                                      // Every other answer leaves the user signed in.
                                      if (button != NativeAlert::ButtonType::Positive) return;
                                      // Called before clear(), so the service still finds the
                                      // user's state in place.
                                      RequestClient::i()->authService().logout();
                                      User::i()->clear();
                                      // Hidden directly, as configure() checks the token only
                                      // once.
                                      self->showLogout(false);
                                  });
}

}  // namespace game
