/*
 * Collects four text fields through an AuthForm, checks them locally and sends one sign-up
 * request, whose reply is written into the shared User profile before coins and character are
 * uploaded. Control runs from the go button through the form's submit to signUp, then signedUp,
 * then openMenu. The loading overlay travels along this path as a counted reference, so it can
 * still be hidden after the screen has been destroyed, and each way out of the request hides it.
 */
#include "game/screens/auth/RegistScene.h"

#include "engine/base/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/ui/Button.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/auth/AuthScene.h"
#include "game/screens/main/MainScene.h"
#include "game/server/RequestClient.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

RegistScene* RegistScene::create() {
    return engine::createAutoreleased<RegistScene>();
}

bool RegistScene::init() {
    if (!SceneController::init()) return false;
    engine::Node* root = addScreenLayout(this, kLayout);
    engine::Node* center = root ? root->getChildByName("nodeCenter") : nullptr;
    engine::Node* pane = center ? center->getChildByName("nodePane") : nullptr;
    // Logged only when the layout itself loaded but lacks the pane. Either way the button lookups
    // accept a null pane and init still returns true.
    if (root && !pane) engine::logLine("[EE] csd/Auth/RegistScene.csb has no nodeCenter/nodePane");
    form_.setPane(pane);
    email_ = form_.addField("tfEmail", 0);
    name_ = form_.addField("tfLogin", 1);
    pass_ = form_.addField("tfPass", 2);
    repeat_ = form_.addField("tfPassRepeat", 3);
    if (auto* go = pane ? dynamic_cast<engine::ui::Button*>(pane->getChildByName("butGo")) : nullptr) {
        go->addClickEventListener([this](engine::Ref*) { form_.submit([this] { signUp(); }); });
    }
    if (auto* close = pane ? dynamic_cast<engine::ui::Button*>(pane->getChildByName("butClose")) : nullptr) {
        close->addClickEventListener([](engine::Ref*) {
            Navigator::i()->change(AuthScene::create(), Navigator::Animation::CrossFade);
        });
    }
    return true;
}

void RegistScene::onTextField(engine::ui::TextField* field, engine::ui::TextField::EventType event) {
    form_.onTextField(field, event);
}

void RegistScene::signUp() {
    Sound::i()->playFx(Sound::FxButton);
    const std::string email = AuthForm::textOf(email_);
    const std::string name = AuthForm::textOf(name_);
    const std::string password = AuthForm::textOf(pass_);
    // The checks follow the order of the fields and stop at the first failure, since each later
    // one runs only while problem is empty. A bad e-mail together with an empty name reports just
    // the e-mail.
    std::string problem = AuthForm::checkEmail(email);
    if (problem.empty() && name.empty()) problem = "Please enter your name.";
    if (problem.empty()) problem = AuthForm::checkNewPassword(password, AuthForm::textOf(repeat_));
    if (!problem.empty()) {
        engine::MessageBox::show("Frostvale", problem);
        return;
    }
    engine::RefPtr<LoadingOvl> overlay(LoadingOvl::create());
    overlay->show(this);
    // The reply can arrive after this screen is gone, so the callback holds the screen weakly and
    // the overlay strongly: a pending request does not keep the screen alive, yet the overlay is
    // still there to be hidden.
    engine::WeakRef<RegistScene> self(this);
    RequestClient::i()->authService().signup(email, name, password,
                                             [self, overlay](const Error& e, const UserData& d) {
                                                 if (RegistScene* scene = self.get()) {
                                                     scene->signedUp(overlay.get(), e, d);
                                                 } else {
                                                     overlay->hide();
                                                 }
                                             });
}

void RegistScene::signedUp(LoadingOvl* overlay, const Error& error, const UserData& data) {
    // A failed sign-up leaves the profile and this screen as they were.
    if (!error.ok()) {
        overlay->hide();
        return;
    }
    User& user = *User::i();
    user.setServerId(data.id);
    user.setToken(data.token);
    user.setNameFull(data.firstName);
    if (User::getBoolValue(user.getProfile(), "sync", false)) {
        openMenu(overlay);
        return;
    }
    // The coin reply needs its own reference to the overlay, because the sign-up callback that
    // held it may be released first. The lambda does not capture this, so it also works once the
    // screen is destroyed.
    engine::RefPtr<LoadingOvl> wait(overlay);
    RequestClient::i()->userService().addUserCoins(user.getCoins(), [wait](const Error& e, int balance) {
        if (e.ok()) {
            User::i()->setSync(true);
            // The returned balance replaces the local coins instead of being added to them: with
            // 50 local coins and a reply of 120, the profile ends at 120.
            User::i()->setCoins(balance);
        }
        openMenu(wait.get());
    });
    // Sent without waiting for the coin reply. Opening the menu depends on the coin reply alone.
    RequestClient::i()->userService().updateCurrentCharDataOnServer();
}

// The menu opens whether or not this screen is still there: the account exists either way.
void RegistScene::openMenu(LoadingOvl* overlay) {
    if (overlay) overlay->hide();
    Navigator::i()->setRoot(MainScene::create(), Navigator::Animation::CrossFade);
}

}  // namespace game
