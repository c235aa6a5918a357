#pragma once
// The sign-in screen: e-mail and password, or a social account, and the way to registration.
// The sign-in gate (GameApp::checkAuthAndExecute) shows it to a guest with two actions: one to
// run after a successful sign-in (over a fresh main menu), one when the player closes it. Each
// runs at most once.
//
// A successful sign-in writes "id_server", "token" and "name_full" into the profile, then
// merges the guest's progress with the account: the guest's coins go to the account once per
// device ("sync"), or 0 is sent just to learn the balance; the account's characters and tracks
// come down, or the local character goes up when the account has none. When that coin step
// fails the profile becomes the guest it was (token "", "id_server" -1, and its own name again:
// the name the guest had before, "Gamer" when they had none) and the screen stays.
//
// Before any request the e-mail must look like an address and the password must not be empty:
// otherwise one message box titled "Frostvale" says what is wrong. The password field is
// masked; the password goes nowhere but into the request.
//
// Layout "csd/Auth/AuthScene.csb": nodeCenter > nodePane > tfLogin (tag 0), tfPass (tag 1),
// butGo, butFb, butRegist, butClose. A missing layout leaves an empty screen (one "[EE]") that
// Escape still closes. Main thread only.

#include <functional>
#include <string>

#include "game/app/SceneController.h"
#include "game/screens/auth/AuthForm.h"

namespace game {

class LoadingOvl;
struct Error;
struct UserData;

class AuthScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Auth/AuthScene.csb";
    /// The name a guest is given back after a failed coin step when they had none of their own.
    static constexpr const char* kGuestName = "Gamer";

    static AuthScene* create();
    bool init() override;
    const char* className() const override { return "AuthScene"; }
    void onEnter() override;

    /// Run after a successful sign-in, over a fresh main menu (may be empty).
    std::function<void()> onAuthorized;
    /// Run after the player closed the screen, over a fresh main menu (may be empty).
    std::function<void()> onCancel;

    /// The handler of both fields (see AuthForm).
    void onTextField(engine::ui::TextField* field, engine::ui::TextField::EventType event);
    /// The completion of both sign-ins: overlay is the wait shown for them.
    void authComplete(LoadingOvl* overlay, const Error& error, const UserData& data);

    /// Leaves for the main menu and runs onCancel (the close button, Escape, Android's back).
    void close();

private:
    void bindButtons(engine::Node* pane);
    void signIn();
    void signInWithFacebook();
    void coinStep(LoadingOvl* overlay, const Error& error, int balance);
    LoadingOvl* showLoading();

    AuthForm form_;
    engine::ui::TextField* login_ = nullptr;  // in the layout; the tree owns it
    engine::ui::TextField* pass_ = nullptr;
    // The profile's name before this sign-in wrote the account's, for the undo of the coin step.
    std::string guestName_;
    bool left_ = false;  // an action already ran or the screen was left: nothing runs twice
};

}  // namespace game
