/*
 * Takes a player from typed credentials or a Facebook login to a signed-in profile. Both routes
 * show a waiting overlay, send their request and meet in authComplete(), which writes the account
 * into User and asks for the coin balance; coinStep() then either confirms the sign-in or restores
 * the guest. Replies hold the screen weakly and the overlay strongly, so a late one can still take
 * the overlay down. The flag left_ is shared by the ways out and keeps a second one from
 * navigating again.
 */
#include "game/screens/auth/AuthScene.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/ui/Button.h"
#include "game/app/Gateway.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/auth/RegistScene.h"
#include "game/screens/main/MainScene.h"
#include "game/server/RequestClient.h"
#include "game/social/Facebook.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

// Gives nullptr for a null pane, a missing child or a child of another type; bindButtons() then
// leaves that button unbound.
engine::ui::Button* buttonIn(engine::Node* pane, const char* name) {
    return pane ? dynamic_cast<engine::ui::Button*>(pane->getChildByName(name)) : nullptr;
}

// What the sign-in screens say before any request, titled as every box of the game.
void tell(const std::string& text) {
    engine::MessageBox::show("Frostvale", text);
}

}  // namespace

AuthScene* AuthScene::create() {
    return engine::createAutoreleased<AuthScene>();
}

bool AuthScene::init() {
    if (!SceneController::init()) return false;
    engine::Node* root = addScreenLayout(this, kLayout);
    engine::Node* center = root ? root->getChildByName("nodeCenter") : nullptr;
    form_.setPane(center ? center->getChildByName("nodePane") : nullptr);
    if (root && !form_.pane()) engine::logLine("[EE] csd/Auth/AuthScene.csb has no nodeCenter/nodePane");
    login_ = form_.addField("tfLogin", 0);
    pass_ = form_.addField("tfPass", 1);
    bindButtons(form_.pane());
    return true;
}

void AuthScene::onEnter() {
    SceneController::onEnter();
    Gateway::onLoad();
}

void AuthScene::bindButtons(engine::Node* pane) {
    if (auto* go = buttonIn(pane, "butGo")) {
        // signIn() reads the fields inside the submitted step, so after an edit it runs only once
        // the keyboard is dismissed and the pane is back home.
        go->addClickEventListener([this](engine::Ref*) { form_.submit([this] { signIn(); }); });
    }
    if (auto* fb = buttonIn(pane, "butFb")) {
        fb->addClickEventListener([this](engine::Ref*) { signInWithFacebook(); });
    }
    if (auto* regist = buttonIn(pane, "butRegist")) {
        regist->addClickEventListener([this](engine::Ref*) {
            left_ = true;  // the actions are dropped with this screen
            Navigator::i()->change(RegistScene::create(), Navigator::Animation::CrossFade);
        });
    }
    if (auto* closeButton = buttonIn(pane, "butClose")) {
        closeButton->addClickEventListener([this](engine::Ref*) { close(); });
    }
}

void AuthScene::onTextField(engine::ui::TextField* field, engine::ui::TextField::EventType event) {
    form_.onTextField(field, event);
}

void AuthScene::close() {
    if (left_) return;
    // left_ is already set here, so a second close returns early and a coin reply that arrives
    // during the transition does not navigate.
    left_ = true;
    // Kept alive by the copy: the transition releases this screen.
    const std::function<void()> cancel = std::move(onCancel);
    onAuthorized = nullptr;
    Navigator::i()->change(MainScene::create(), Navigator::Animation::CrossFade);
    if (cancel) cancel();
}

// Returns a plain pointer; callers wrap it in a RefPtr at once, so the overlay lasts until the
// reply even if this screen does not.
LoadingOvl* AuthScene::showLoading() {
    LoadingOvl* overlay = LoadingOvl::create();
    overlay->show(this);
    return overlay;
}

void AuthScene::signIn() {
    Sound::i()->playFx(Sound::FxButton);
    const std::string email = AuthForm::textOf(login_);
    const std::string password = AuthForm::textOf(pass_);
    std::string problem = AuthForm::checkEmail(email);
    // Asked only once the e-mail has passed, so two empty fields produce the e-mail message alone.
    if (problem.empty() && password.empty()) problem = "Please enter your password.";
    if (!problem.empty()) {
        tell(problem);
        return;
    }
    engine::RefPtr<LoadingOvl> overlay(showLoading());
    engine::WeakRef<AuthScene> self(this);
    RequestClient::i()->authService().login(email, password,
                                            [self, overlay](const Error& e, const UserData& d) {
                                                if (AuthScene* scene = self.get()) {
                                                    scene->authComplete(overlay.get(), e, d);
                                                } else {
                                                    overlay->hide();
                                                }
                                            });
}

void AuthScene::signInWithFacebook() {
    Sound::i()->playFx(Sound::FxButton);
    engine::RefPtr<LoadingOvl> overlay(showLoading());
    engine::WeakRef<AuthScene> self(this);
    Facebook::i()->login(
        [self, overlay](Facebook*, const std::string& email, const std::string& error, bool cancelled) {
            AuthScene* scene = self.get();
            // A cancelled login ends quietly, without a message box; so does one whose screen has
            // gone.
            if (cancelled || !scene) {
                overlay->hide();
                return;
            }
            if (!error.empty()) {
                engine::log("[EE] Facebook error: %s", error.c_str());
                engine::MessageBox::show(
                    "Facebook", error == "Could not connect to the server." ? "Connection error" : error);
                overlay->hide();
                return;
            }
            SocialPlugin& social = SocialPlugin::current();
            // The same overlay is captured again, so a single wait covers both the Facebook login
            // and the game server's request.
            RequestClient::i()->authService().login_fb(social.getUserID(), email, social.getAccessToken(),
                                                       [self, overlay](const Error& e, const UserData& d) {
                                                           if (AuthScene* signIn = self.get()) {
                                                               signIn->authComplete(overlay.get(), e, d);
                                                           } else {
                                                               overlay->hide();
                                                           }
                                                       });
        });
}

void AuthScene::authComplete(LoadingOvl* overlay, const Error& error, const UserData& data) {
    engine::RefPtr<LoadingOvl> wait(overlay);
    // A failed login returns before anything is written, so the guest's profile stays as it was.
    if (!error.ok()) {
        if (overlay) overlay->hide();
        return;
    }
    User& user = *User::i();
    // Must be read before setNameFull() below overwrites it, since coinStep() needs it to restore
    // the guest.
    guestName_ = user.getNameFull();
    user.setServerId(data.id);
    user.setToken(data.token);
    user.setNameFull(data.firstName);

    const bool merged = User::getBoolValue(user.getProfile(), "sync", false);
    // A guest with 250 coins who has not merged yet sends 250; one who has sends 0. Either way the
    // reply carries the balance that coinStep() stores, so the local count is replaced, not added
    // to.
    const int delta = merged ? 0 : user.getCoins();
    engine::WeakRef<AuthScene> self(this);
    RequestClient::i()->userService().addUserCoins(delta, [self, wait](const Error& e, int balance) {
        if (AuthScene* scene = self.get()) {
            scene->coinStep(wait.get(), e, balance);
        } else if (wait) {
            wait->hide();
        }
    });
    // These steps start without waiting for the coin reply. An empty track list leaves the local
    // tracks untouched.
    if (!data.characters.empty()) {
        user.syncChars(data.characters);
    } else {
        RequestClient::i()->userService().updateCurrentCharDataOnServer();
    }
    if (!data.tracks.empty()) user.syncTraks(data.tracks);
}

void AuthScene::coinStep(LoadingOvl* overlay, const Error& error, int balance) {
    if (overlay) overlay->hide();
    User& user = *User::i();
    if (!error.ok()) {
        user.setToken("");
        user.setNameFull(guestName_.empty() ? kGuestName : guestName_);
        user.setServerId(-1);
        return;
    }
    // The sync mark is set only on success, so after a failed coin step an unmerged guest's coins
    // are offered again at the next sign-in.
    user.setSync(true);
    user.setCoins(balance);
    // With no action to run, or with the screen already left, the profile keeps the signed-in
    // state but no navigation follows.
    if (!onAuthorized || left_) return;
    left_ = true;
    // Moved to a local because setRoot() may release this screen and its members; the call after
    // it must touch only the stack. Clearing onCancel ensures that just one of the two actions
    // runs.
    const std::function<void()> authorized = std::move(onAuthorized);
    onCancel = nullptr;
    Navigator::i()->setRoot(MainScene::create(), Navigator::Animation::CrossFade);
    authorized();
}

}  // namespace game
