// The sign-in and registration screens over their shipped layouts, against a real HTTP server
// on the loopback address that plays the account server's replies.

#include "game/screens/auth/AuthScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/app/Navigator.h"
#include "game/app/ResetForTests.h"
#include "game/screens/auth/RegistScene.h"
#include "game/screens/main/MainScene.h"
#include "game/server/RequestBase.h"
#include "game/server/RequestClient.h"
#include "game/social/Facebook.h"
#include "game/state/User.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScriptedSocial.h"

using namespace game;
using engine::ui::TextField;
using testsupport::RecordedRequest;
using testsupport::ScriptedReply;

namespace {

// The parameters of a form-encoded query or body (no %-decoding: the tests send plain text).
std::map<std::string, std::string> paramsOf(const std::string& text) {
    std::map<std::string, std::string> params;
    size_t start = 0;
    // Cuts at each '&', then at the first '=' of the piece: "a=1&b&c=x=y" gives a="1", b="" and
    // c="x=y". Empty text gives an empty map, a trailing '&' adds nothing, and the last value wins
    // for a repeated key.
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        params[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        start = end + 1;
    }
    return params;
}

// Joins the real screens to a scripted account server. A test sets the status fields, opens a
// screen, fills and taps nodes by name, then runs frames until the reply has taken effect. It
// judges the outcome by the user's state, the navigator's top screen, the recorded requests, the
// captured message boxes and the two gate counters.
class AuthSceneTest : public testsupport::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        game::resetGameForTests();
        // From here on the game's requests go to this fixture's own server, whose address is known
        // only at run time.
        RequestBase::setServerRoot(server_.baseUrl());
        // Message boxes are collected as "title: text" instead of being shown, so tests can
        // compare them as plain strings.
        engine::MessageBox::setPresenter([this](const std::string& title, const std::string& text) {
            boxes_.push_back(title + ": " + text);
        });
        server_.setHandler([this](const RecordedRequest& r) { return answer(r); });
    }
    void TearDown() override {
        game::releaseScreensForTests();
        engine::Director::resetForTests();
        // The presenter's lambda holds this fixture's pointer, so it has to be removed before the
        // fixture is destroyed.
        engine::MessageBox::setPresenter(nullptr);
        Facebook::resetForTests();
        SocialPlugin::setCurrentForTests(nullptr);
        game::resetGameStateForTests();
        ScreenFixture::TearDown();
    }

    // The account server: a sign-in, a registration and the coin call, as scripted below.
    ScriptedReply answer(const RecordedRequest& r) {
        // E-mail and Facebook sign-in share one reply, with the account nested under "user". The
        // registration reply further down has its fields at the top level instead.
        if (r.path == "/api/v1/users/login" || r.path == "/api/v1/users/login/fb") {
            if (loginStatus != 200)
                return ScriptedReply::json(R"({"message":"Wrong e-mail or password"})", loginStatus);
            return ScriptedReply::json(
                R"({"user":{"id":77,"token":"srv-token","first_name":"Ann","tracks":[],"characters":[]}})");
        }
        if (r.path == "/api/v1/users" && r.method == "POST") {
            return ScriptedReply::json(R"({"id":78,"token":"new-token","first_name":"Bob"})");
        }
        if (r.path == "/api/v1/users/coins") {
            if (coinStatus != 200) return ScriptedReply::withStatus(coinStatus, "down");
            // The "coins" parameter is an amount to add, and the reply carries the new total: 120
            // sent to an account of 500 answers 620. accountCoins itself stays unchanged, so a
            // second call would answer from 500 again.
            const int delta = std::stoi(paramsOf(r.query)["coins"]);
            return ScriptedReply::json(R"({"coins":)" + std::to_string(accountCoins + delta) + "}");
        }
        return ScriptedReply::json("{}");
    }

    // A main menu at the bottom of the stack, then the gate for a guest.
    AuthScene* openThroughTheGate() {
        MainScene* menu = MainScene::create();
        engine::Director::i().runWithScene(menu->createScene());
        // The director is already running the menu's scene, so the navigator is just told which
        // screen is at the bottom of its stack.
        Navigator::i()->setRootWithoutDirector(menu);
        app_.checkAuthAndExecute([this] { ++authorized; }, [this] { ++cancelled; });
        EXPECT_TRUE(run_.settle());
        // Null if the gate left some other kind of screen on top, which is why callers assert on
        // the result before going on.
        return dynamic_cast<AuthScene*>(Navigator::i()->top());
    }

    // Frames until pred holds (server replies arrive on a worker and are handed over in frames).
    bool runUntil(const std::function<bool()>& pred) {
        // Simulated frames take almost no real time, but the replies cross a real socket, hence
        // the millisecond of sleep after an unsuccessful frame. The limit of 2000 frames leaves at
        // least two real seconds before giving up. pred is called several times per round, so it
        // must not change anything.
        for (int k = 0; k < 2000 && !pred(); ++k) {
            run_.runFrames(1);
            if (!pred()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    TextField* field(const char* name) { return dynamic_cast<TextField*>(run_.findNode(name)); }
    void type(const char* name, const std::string& text) {
        TextField* f = field(name);
        // A fatal assertion in a helper leaves the helper, not the test that called it, so the
        // test carries on after a missing field. The same holds for tap().
        ASSERT_NE(f, nullptr) << name;
        f->setString(text);
    }
    void tap(const char* name) { ASSERT_TRUE(run_.tapNode(name)) << name; }
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const RecordedRequest& r : server_.requests()) n += r.path == path ? 1 : 0;
        return n;
    }

    int loginStatus = 200;
    int coinStatus = 200;
    // What the account holds before the guest's coins are added.
    int accountCoins = 500;
    // How often the gate ran its success and its cancel action. Tests compare exact values, so a
    // second run would be noticed.
    int authorized = 0;
    int cancelled = 0;
    std::vector<std::string> boxes_;

    // Declared after the fields its handler reads, so it is destroyed before them.
    testsupport::LoopbackHttpServer server_;
    GameApp app_;
};

TEST_F(AuthSceneTest, TheGateShowsTheSignInScreenAndClosingRunsCancelOverAFreshMenu) {
    AuthScene* auth = openThroughTheGate();
    ASSERT_NE(auth, nullptr);
    // The shipped layouts must load without writing an error line to the log.
    EXPECT_EQ(run_.log().count("[EE]"), 0);
    tap("butClose");
    ASSERT_TRUE(run_.settle());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(authorized, 0);
    EXPECT_NE(dynamic_cast<MainScene*>(Navigator::i()->top()), nullptr);
    EXPECT_EQ(Navigator::i()->size(), 1u);
}

TEST_F(AuthSceneTest, FieldsDropSpacesAndThePaneSlidesByTheFieldsTag) {
    ASSERT_NE(openThroughTheGate(), nullptr);
    engine::Node* pane = run_.findNode("nodePane");
    ASSERT_NE(pane, nullptr);
    type("tfLogin", "ann @exa mple.org");
    // Taking the keyboard raises tfPass's event, which moves the pane but leaves the text of
    // tfLogin alone.
    ASSERT_TRUE(field("tfPass")->attachWithIME());
    EXPECT_EQ(field("tfLogin")->getString(), "ann @exa mple.org");  // untouched until its own event
    run_.runFor(0.5);
    // The slide is animated, so half a second passes before the position is read. The height
    // depends on the field: 160 for tfPass, 60 for tfLogin, and 0 once no field has the keyboard.
    EXPECT_FLOAT_EQ(pane->getPositionY(), 160.0f);
    field("tfLogin")->attachWithIME();  // tfPass gives up the keyboard, tfLogin takes it
    EXPECT_EQ(field("tfLogin")->getString(), "ann@example.org");
    run_.runFor(0.5);
    EXPECT_FLOAT_EQ(pane->getPositionY(), 60.0f);
    field("tfLogin")->detachWithIME();
    run_.runFor(0.5);
    EXPECT_FLOAT_EQ(pane->getPositionY(), 0.0f);
}

TEST_F(AuthSceneTest, AGuestsCoinsGoToTheAccountOnceAndTheActionRunsOverAFreshMenu) {
    User::i()->setCoins(120);
    ASSERT_NE(openThroughTheGate(), nullptr);
    type("tfLogin", "ann@example.org");
    type("tfPass", "s3cret-pass");
    tap("butGo");
    ASSERT_TRUE(runUntil([&] { return authorized == 1; }));
    ASSERT_TRUE(run_.settle());

    const auto login = server_.requests().at(0);
    EXPECT_EQ(login.path, "/api/v1/users/login");
    // paramsOf() doesn't decode, so the '@' is expected in its encoded form, %40.
    EXPECT_EQ(paramsOf(login.query)["email"], "ann%40example.org");
    EXPECT_EQ(paramsOf(login.query)["device_type"], "android");
    ASSERT_EQ(requestsTo("/api/v1/users/coins"), 1u);
    User& user = *User::i();
    EXPECT_EQ(user.getToken(), "srv-token");
    EXPECT_EQ(user.getServerId(), 77);
    EXPECT_EQ(user.getNameFull(), "Ann");
    // The guest's 120 coins on top of the account's 500.
    EXPECT_EQ(user.getCoins(), 620);
    // The "sync" flag marks the merge as finished. Other tests wait on it as well.
    EXPECT_TRUE(User::getBoolValue(user.getProfile(), "sync", false));
    EXPECT_EQ(cancelled, 0);
    EXPECT_NE(dynamic_cast<MainScene*>(Navigator::i()->top()), nullptr);
    EXPECT_EQ(Navigator::i()->size(), 1u);
    // Looks the coin call up by path, so the check doesn't depend on where it falls among the
    // requests.
    for (const RecordedRequest& r : server_.requests()) {
        if (r.path == "/api/v1/users/coins") {
            EXPECT_EQ(paramsOf(r.query)["coins"], "120");
        }
    }
}

TEST_F(AuthSceneTest, AFailedCoinStepMakesTheProfileTheGuestItWas) {
    User::i()->setNameFull("Skier Sam");
    User::i()->setCoins(40);
    // The sign-in itself succeeds and just the coin call fails, so the profile has to be rolled
    // back after a valid account reply.
    coinStatus = 500;
    ASSERT_NE(openThroughTheGate(), nullptr);
    type("tfLogin", "ann@example.org");
    type("tfPass", "s3cret-pass");
    tap("butGo");
    // The request is recorded before its failure reaches the screen, so the wait also needs the
    // message box.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/api/v1/users/coins") == 1 && !boxes_.empty(); }));
    run_.runFrames(5);
    User& user = *User::i();
    EXPECT_EQ(user.getToken(), "");
    // -1 is the server id of a guest. With the empty token, the old name and the 40 coins, it
    // shows that nothing of the account remains.
    EXPECT_EQ(user.getServerId(), -1);
    EXPECT_EQ(user.getNameFull(), "Skier Sam");
    EXPECT_EQ(user.getCoins(), 40);
    EXPECT_EQ(authorized, 0);
    EXPECT_NE(dynamic_cast<AuthScene*>(Navigator::i()->top()), nullptr);
}

TEST_F(AuthSceneTest, AWrongPasswordShowsTheRefusalAndStays) {
    loginStatus = 401;
    ASSERT_NE(openThroughTheGate(), nullptr);
    type("tfLogin", "ann@example.org");
    type("tfPass", "wrong-pass");
    tap("butGo");
    ASSERT_TRUE(runUntil([&] { return !boxes_.empty(); }));
    run_.runFrames(5);
    EXPECT_EQ(boxes_.size(), 1u);
    // rfind with position 0 tests for a prefix. The text after the title is left open here.
    EXPECT_EQ(boxes_[0].rfind("Frostvale: ", 0), 0u) << boxes_[0];
    EXPECT_EQ(requestsTo("/api/v1/users/coins"), 0u);
    EXPECT_TRUE(User::i()->getToken().empty());
    EXPECT_EQ(authorized, 0);
    EXPECT_NE(dynamic_cast<AuthScene*>(Navigator::i()->top()), nullptr);
}

// What the screens refuse before any request: one box each, nothing sent.
TEST_F(AuthSceneTest, BadFieldsGetOneMessageAndNoRequest) {
    // name and repeat are used by the registration rows alone; the sign-in rows leave them empty.
    struct Case {
        bool registration;
        const char* email;
        const char* name;
        const char* password;
        const char* repeat;
        const char* message;
    };
    const Case cases[] = {
        {false, "ann", "", "s3cret-pass", "", "Please enter a valid e-mail address."},
        {false, "ann@example.org", "", "", "", "Please enter your password."},
        {true, "ann@examplеorg", "Ann", "s3cret-pass", "s3cret-pass", "Please enter a valid e-mail address."},
        {true, "ann@example.org", "", "s3cret-pass", "s3cret-pass", "Please enter your name."},
        {true, "ann@example.org", "Ann", "abc", "abc", "The password must be at least 6 characters long."},
        {true, "ann@example.org", "Ann", "s3cret-pass", "s3cret-pasz", "The passwords do not match."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        boxes_.clear();
        // The two screen types are unrelated pointers to the conditional operator, so both are
        // cast to their common base.
        SceneController* screen = c.registration ? static_cast<SceneController*>(RegistScene::create())
                                                 : static_cast<SceneController*>(AuthScene::create());
        engine::Director::i().runWithScene(screen->createScene());
        Navigator::i()->setRootWithoutDirector(screen);
        run_.runFrames(1);
        // The same node name means different things on the two screens: tfLogin takes the e-mail
        // when signing in but the name when registering, where the e-mail goes into tfEmail.
        type(c.registration ? "tfEmail" : "tfLogin", c.email);
        if (c.registration) {
            type("tfLogin", c.name);
            type("tfPassRepeat", c.repeat);
        }
        type("tfPass", c.password);
        tap("butGo");
        run_.runFrames(3);
        // Comparing the whole list checks the wording and also that there was exactly one box.
        EXPECT_EQ(boxes_, std::vector<std::string>{std::string("Frostvale: ") + c.message});
    }
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(AuthSceneTest, RegistrationMergesTheGuestAndOpensTheMenuSignedIn) {
    User::i()->setCoins(120);
    RegistScene* regist = RegistScene::create();
    engine::Director::i().runWithScene(regist->createScene());
    Navigator::i()->setRootWithoutDirector(regist);
    run_.runFrames(1);
    type("tfEmail", "bob@example.org");
    type("tfLogin", "Bob");
    type("tfPass", "s3cret-pass");
    type("tfPassRepeat", "s3cret-pass");
    tap("butGo");
    // This screen was opened directly, without the gate, so no action counter will change and the
    // arrival of the menu is the sign of success.
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<MainScene*>(Navigator::i()->top()) != nullptr; }));
    const RecordedRequest signup = server_.requests().at(0);
    EXPECT_EQ(signup.method, "POST");
    // The body is compared as a whole, so the alphabetical order of the parameters counts, and so
    // do the empty last_name and second_name, which are sent all the same.
    EXPECT_EQ(
        signup.body,
        "device=" + RequestClient::i()->getDeviceId() +
            "&device_type=android&email=bob%40example.org&first_name=Bob&last_name=&password=s3cret-pass"
            "&repeat_password=s3cret-pass&second_name=");
    User& user = *User::i();
    EXPECT_EQ(user.getToken(), "new-token");
    // Registration merges like a sign-in does: 120 guest coins plus the scripted 500.
    EXPECT_EQ(user.getCoins(), 620);
    EXPECT_TRUE(User::getBoolValue(user.getProfile(), "sync", false));
    EXPECT_EQ(Navigator::i()->size(), 1u);
}

TEST_F(AuthSceneTest, ClosingRegistrationOpensASignInScreenWithoutActions) {
    ASSERT_NE(openThroughTheGate(), nullptr);
    tap("butRegist");
    ASSERT_TRUE(run_.settle());
    ASSERT_NE(dynamic_cast<RegistScene*>(Navigator::i()->top()), nullptr);
    tap("butClose");
    ASSERT_TRUE(run_.settle());
    auto* auth = dynamic_cast<AuthScene*>(Navigator::i()->top());
    ASSERT_NE(auth, nullptr);
    // The gate's actions belonged to the first sign-in screen. This one is new and has none, so
    // signing in has nothing to run and leads nowhere else.
    EXPECT_FALSE(auth->onAuthorized);
    EXPECT_FALSE(auth->onCancel);
    // Signing in there stays there.
    type("tfLogin", "ann@example.org");
    type("tfPass", "s3cret-pass");
    tap("butGo");
    // With no action to count, the "sync" flag tells when the sign-in and its coin step are
    // through.
    ASSERT_TRUE(runUntil([&] { return User::getBoolValue(User::i()->getProfile(), "sync", false); }));
    run_.runFrames(3);
    EXPECT_EQ(Navigator::i()->top(), auth);
    EXPECT_EQ(authorized + cancelled, 0);
}

TEST_F(AuthSceneTest, OnTheDesktopTheSocialSignInSaysItIsNotAvailable) {
    SocialPlugin::setCurrentForTests(std::make_unique<DesktopSocialPlugin>());
    ASSERT_NE(openThroughTheGate(), nullptr);
    tap("butFb");
    run_.runFrames(3);
    EXPECT_EQ(boxes_, std::vector<std::string>{std::string("Facebook: ") + SocialPlugin::kNotAvailable});
    // The refusal is also logged, once, as an error, and no request reaches the account server.
    EXPECT_EQ(run_.log().count(std::string("[EE] Facebook error: ") + SocialPlugin::kNotAvailable), 1);
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(AuthSceneTest, ASocialSignInSendsTheAccountsIdEmailAndToken) {
    auto plugin = std::make_unique<testsupport::ScriptedSocial>();
    // Ownership moves to SocialPlugin below, so this raw pointer keeps access to the script. It
    // stays usable until TearDown replaces the plugin.
    testsupport::ScriptedSocial* social = plugin.get();
    // Already logged in with the e-mail permission granted, so the tap leads straight to the
    // profile request, with no login or permission step to answer first.
    social->loggedIn = true;
    social->granted = {"email"};
    SocialPlugin::setCurrentForTests(std::move(plugin));
    ASSERT_NE(openThroughTheGate(), nullptr);
    tap("butFb");
    ASSERT_EQ(social->count("api"), 1);
    // The test plays the social network's reply. The e-mail in it is what the account server must
    // then receive as fb_email.
    social->listener->onAPI("me", R"({"email":"ann@example.org"})");
    ASSERT_TRUE(runUntil([&] { return authorized == 1; }));
    const RecordedRequest login = server_.requests().at(0);
    EXPECT_EQ(login.path, "/api/v1/users/login/fb");
    auto params = paramsOf(login.query);
    EXPECT_EQ(params["fb_id"], "fb-user-1");
    EXPECT_EQ(params["fb_email"], "ann%40example.org");
    EXPECT_EQ(params["fb_token"], "fb-token-1");
}

TEST_F(AuthSceneTest, TheSocialConnectionErrorReadsPlainly) {
    auto plugin = std::make_unique<testsupport::ScriptedSocial>();
    testsupport::ScriptedSocial* social = plugin.get();
    SocialPlugin::setCurrentForTests(std::move(plugin));
    ASSERT_NE(openThroughTheGate(), nullptr);
    tap("butFb");
    // The plugin's own wording is replaced by a short one. The box is there as soon as the
    // callback returns, without running a frame.
    social->listener->onLogin(false, "Could not connect to the server.");
    EXPECT_EQ(boxes_, std::vector<std::string>{"Facebook: Connection error"});
    // The first failure ended the sign-in, so a late second answer finds nothing waiting and must
    // not open another box.
    social->listener->onLogin(false, "cancelled");  // idle again: ignored
    EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
