#pragma once
// The registration screen: e-mail, name, password and its repeat. A new account is written into
// the profile ("id_server", "token", "name_full") and the guest's coins and character go up to it
// (unless this device merged its coins before: "sync"); then a fresh main menu becomes the only
// screen, signed in. A failed coin step still opens the menu signed in, with the local coins and
// "sync" untouched, so the merge is tried again at the next sign-in.
//
// Before any request: an e-mail that is not an address, an empty name, a password shorter than
// AuthForm::kMinPasswordLength or a repeat that differs gets one message box titled "Frostvale".
// "butClose" (and Escape) goes back to a sign-in screen without actions.
//
// Layout "csd/Auth/RegistScene.csb": nodeCenter > nodePane > tfEmail (tag 0), tfLogin (tag 1),
// tfPass (tag 2), tfPassRepeat (tag 3), butGo, butClose. Main thread only.

#include "game/app/SceneController.h"
#include "game/screens/auth/AuthForm.h"

namespace game {

class LoadingOvl;
struct Error;
struct UserData;

class RegistScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Auth/RegistScene.csb";

    static RegistScene* create();
    bool init() override;
    const char* className() const override { return "RegistScene"; }

    /// The handler of every field (see AuthForm).
    void onTextField(engine::ui::TextField* field, engine::ui::TextField::EventType event);

private:
    void signUp();
    void signedUp(LoadingOvl* overlay, const Error& error, const UserData& data);
    static void openMenu(LoadingOvl* overlay);

    AuthForm form_;
    engine::ui::TextField* email_ = nullptr;  // in the layout; the tree owns them
    engine::ui::TextField* name_ = nullptr;
    engine::ui::TextField* pass_ = nullptr;
    engine::ui::TextField* repeat_ = nullptr;
};

}  // namespace game
