/*
 * Checks that a Facebook login reports its end through one callback, with an email, an error text
 * or a cancelled flag. A scripted plug-in stands in for the real one: the test starts a login,
 * then makes the plug-in's reports by hand through its listener. The steps run from the login to
 * the list of granted permissions, a request for the email permission if it is not there, and a
 * graph call whose JSON answer holds the email. Facebook and the current plug-in are shared by the
 * whole process, so each test installs and resets both.
 */
#include "game/social/Facebook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MainQueue.h"
#include "tests/support/ScriptedSocial.h"

using game::Facebook;
using game::SocialPlugin;
using testsupport::ScriptedSocial;

namespace {

struct Outcome {
    std::string email;
    std::string error;
    bool cancelled = false;
    bool operator==(const Outcome& o) const {
        return email == o.email && error == o.error && cancelled == o.cancelled;
    }
};

// Found by GoogleTest through the type's namespace, so a failed comparison prints the three fields
// and not raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{email '" << o.email << "', error '" << o.error << "', cancelled " << o.cancelled << "}";
}

class FacebookTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto plugin = std::make_unique<ScriptedSocial>();
        // Taken before the move, which hands the plug-in over to SocialPlugin and leaves the local
        // pointer null. It is good until TearDown replaces the plug-in.
        social = plugin.get();
        SocialPlugin::setCurrentForTests(std::move(plugin));
        Facebook::resetForTests();
    }
    void TearDown() override {
        // Facebook is reset while the plug-in it was using still exists.
        Facebook::resetForTests();
        SocialPlugin::setCurrentForTests(nullptr);
    }

    // Starts a login; every outcome is recorded in `outcomes`.
    void login() {
        Facebook::i()->login(
            [this](Facebook* sender, const std::string& email, const std::string& error, bool cancelled) {
                EXPECT_EQ(sender, Facebook::i());
                outcomes.push_back({email, error, cancelled});
            });
    }

    ScriptedSocial* social = nullptr;
    std::vector<Outcome> outcomes;
};

// Every row of the outcome table, from a player who is not logged in to the plug-in yet.
struct Row {
    const char* name;
    std::function<void(ScriptedSocial&)> play;  // the plug-in's reports after login()
    Outcome expected;
    // 0 where the login or the permission was refused or failed, 1 where the plug-in had reported
    // success, even if a later step then ended in an error.
    int stateAfter;
};

TEST_F(FacebookTest, EveryOutcomeReachesTheCallbackOnce) {
    const std::vector<Row> rows = {
        {"success",
         [](ScriptedSocial& s) {
             // Set before the report, because the permissions are read inside onLogin(). With
             // email among them, the next step is the graph call.
             s.granted = {"public_profile", "email"};
             s.listener->onLogin(true, "");
             s.listener->onAPI("me", R"({"name":"Ann","email":"ann@example.org"})");
         },
         {"ann@example.org", "", false},
         1},
        {"cancelled", [](ScriptedSocial& s) { s.listener->onLogin(false, "cancelled"); }, {"", "", true}, 0},
        {"plug-in failure",
         [](ScriptedSocial& s) { s.listener->onLogin(false, "Could not connect to the server."); },
         {"", "Could not connect to the server.", false},
         0},
        {"permission declined",
         [](ScriptedSocial& s) {
             s.listener->onLogin(true, "");
             // granted is empty in this row, so the successful login led to a request for the
             // email permission, and this answers it. The plug-in's text is passed on as the
             // error.
             s.listener->onPermission(false, "permission denied");
         },
         {"", "permission denied", false},
         0},
        {"permission cancelled",
         [](ScriptedSocial& s) {
             s.listener->onLogin(true, "");
             // The exact text "cancelled" becomes the flag and leaves the error empty, for a
             // permission just as for a login.
             s.listener->onPermission(false, "cancelled");
         },
         {"", "", true},
         0},
        {"not JSON",
         [](ScriptedSocial& s) {
             s.granted = {"email"};
             s.listener->onLogin(true, "");
             s.listener->onAPI("me", "{not json");
         },
         {"", "JSON parse error", false},
         1},
        {"message without email",
         [](ScriptedSocial& s) {
             s.granted = {"email"};
             s.listener->onLogin(true, "");
             // Without an email, a message in the answer is taken as the error text. The next row
             // has neither and gets a fixed text.
             s.listener->onAPI("me", R"({"message":"Session expired"})");
         },
         {"", "Session expired", false},
         1},
        {"neither",
         [](ScriptedSocial& s) {
             s.granted = {"email"};
             s.listener->onLogin(true, "");
             s.listener->onAPI("me", R"({"name":"Ann"})");
         },
         {"", "Email not found", false},
         1},
        {"exception in a later step",
         [](ScriptedSocial& s) {
             // The exception is thrown while Facebook handles the report, after login() has
             // returned. It must still end in the callback and not escape through the listener.
             s.throwOn = "getPermissionList";
             s.listener->onLogin(true, "");
         },
         {"", "getPermissionList failed in the plug-in", false},
         1},
        {"unknown exception",
         [](ScriptedSocial& s) {
             s.throwOn = "api";
             // Nothing can be read from this kind of exception, so the callback gets a fixed text
             // and not the name of the failed call.
             s.throwUnknown = true;
             s.granted = {"email"};
             s.listener->onPermission(true, "");
         },
         {"", "Unknown exception", false},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // GoogleTest has already run SetUp once for the whole test; it is repeated here to give
        // each row a new plug-in and an idle Facebook. The extra TearDown at the end does no harm,
        // as both can run again.
        SetUp();
        // SetUp does not clear this list, so the outcome of the row before would be counted too.
        outcomes.clear();
        login();
        EXPECT_EQ(social->count("login"), 1);
        row.play(*social);
        // Stops here if there is no outcome, because the next line reads the first one.
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], row.expected);
        EXPECT_EQ(Facebook::i()->state(), row.stateAfter);
        TearDown();
    }
}

TEST_F(FacebookTest, LoggedInWithEmailMakesOneGraphCallAndNoLogin) {
    social->loggedIn = true;
    social->granted = {"email"};
    login();
    EXPECT_EQ(social->count("login"), 0);
    EXPECT_EQ(social->count("requestReadPermissions"), 0);
    EXPECT_EQ(social->count("api"), 1);
    EXPECT_EQ(social->graphPath, "me");
    EXPECT_EQ(social->graphMethod, "GET");
    EXPECT_EQ(social->graphTag, "me");
    EXPECT_EQ(social->graphParams, (std::map<std::string, std::string>{{"fields", "name,email"}}));
}

TEST_F(FacebookTest, LoggedInWithoutEmailAsksForTheEmailPermissionOnly) {
    social->loggedIn = true;
    social->granted = {"public_profile"};
    login();
    EXPECT_EQ(social->requestedPermissions, std::vector<std::string>{"email"});
    // The graph call has to wait until the permission is granted.
    EXPECT_EQ(social->count("api"), 0);
    social->listener->onPermission(true, "");
    EXPECT_EQ(social->count("api"), 1);
}

TEST_F(FacebookTest, AnExceptionInLoginItselfIsReported) {
    social->throwOn = "login";
    login();
    // No report was made and no queue was drained, so the callback ran inside login() itself.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"", "login failed in the plug-in", false}}));
}

TEST_F(FacebookTest, ASecondLoginReplacesTheFirstCallback) {
    int first = 0;
    Facebook::i()->login([&](Facebook*, const std::string&, const std::string&, bool) { ++first; });
    login();
    social->listener->onLogin(false, "cancelled");
    // The replaced callback is dropped without being told anything, not even that it was
    // cancelled.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(FacebookTest, ReportsOutOfTurnAreIgnored) {
    Facebook::i();  // idle, never asked to log in
    social->listener->onAPI("me", R"({"email":"ann@example.org"})");
    social->listener->onLogin(true, "");
    EXPECT_TRUE(outcomes.empty());
    // Acting on the login report would have meant reading the permissions next.
    EXPECT_EQ(social->count("getPermissionList"), 0);

    login();
    social->listener->onLogin(false, "cancelled");  // back to idle
    social->listener->onPermission(true, "");
    social->listener->onAPI("me", R"({"email":"ann@example.org"})");
    EXPECT_EQ(outcomes.size(), 1u);
    // Neither late report adds an outcome or starts a graph call, although the permission report
    // says yes and the answer holds a valid email.
    EXPECT_EQ(social->count("api"), 0);
}

TEST(DesktopSocialPluginTest, AnswersEveryLoginHonestlyAtTheNextFrame) {
    SocialPlugin::setCurrentForTests(std::make_unique<game::DesktopSocialPlugin>());
    Facebook::resetForTests();
    std::vector<Outcome> outcomes;
    Facebook::i()->login([&](Facebook*, const std::string& email, const std::string& error, bool cancelled) {
        outcomes.push_back({email, error, cancelled});
    });
    EXPECT_TRUE(outcomes.empty()) << "answered inside the call";
    // Delivers what the plug-in queued during login(), as the next frame would.
    engine::MainQueue::i().drain();
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"", SocialPlugin::kNotAvailable, false}}));
    // The callback holds a reference to the local outcomes, so it must not stay behind in Facebook
    // after this test.
    Facebook::resetForTests();
    SocialPlugin::setCurrentForTests(nullptr);
}

}  // namespace
