// Social sign-in on the server: refused without a verifier; with one, the verifier's identity
// (never the game's claim) signs in, links to an account of the same e-mail, or makes one.
// The verifier is a real HTTP service on a loopback port that knows two tokens.

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "game/server/Adapters.h"
#include "tests/server/ServerFixture.h"

namespace {

using servertest::Params;
using servertest::Reply;
using servertest::RunningServer;

// The test's verifier: "good-token" is fb user "fb-1" (ann@example.org), "other-token" is "fb-2".
class TestVerifier {
public:
    TestVerifier() {
        http_.Post("/verify", [](const httplib::Request& req, httplib::Response& res) {
            const std::string token = req.get_param_value("fb_token");
            if (token == "good-token") {
                res.set_content(R"({"id":"fb-1","email":"Ann@Example.org","name":"Ann"})",
                                "application/json");
            } else if (token == "other-token") {
                res.set_content(R"({"id":"fb-2","email":"zed@example.org"})", "application/json");
            } else {
                // A bare 403 without an identity is how the verifier turns down a token it does
                // not know.
                res.status = 403;
            }
        });
        // Binding happens here and not on the thread, so url() already holds the real port when
        // the constructor returns.
        port_ = http_.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the thread accepts them.
        serving_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~TestVerifier() {
        // The thread stays in listen_after_bind() until stop(), so joining first would wait
        // forever.
        http_.stop();
        serving_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/verify"; }

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread serving_;
};

class SocialSignInTest : public testing::TestWithParam<std::string> {
protected:
    // Needs the fixture's verifier to be listening already, as its URL is copied out here. The
    // verifier is a fixture member, so it outlives the RunningServer that each test body creates.
    server::ApiOptions withVerifier() {
        server::ApiOptions options;
        options.passwordCost = server::PasswordCost::Minimal;
        options.socialVerifier = server::httpSocialVerifier(verifier.url());
        return options;
    }
    // The claimed e-mail differs from both addresses the verifier knows, so an account that
    // carries it would show that the server had believed the game.
    static Params socialSignIn(const std::string& fbId, const std::string& token) {
        return {{"device", "d"},
                {"device_type", "android"},
                {"fb_email", "claimed@example.org"},
                {"fb_id", fbId},
                {"fb_token", token}};
    }
    TestVerifier verifier;
};

TEST_P(SocialSignInTest, WithoutAVerifierEverySocialSignInIsRefused) {
    RunningServer s(GetParam());
    // The token is one the verifier would accept, so the refusal can only come from the missing
    // verifier. It arrives as a message under status 200, which is why the body is checked too.
    const Reply r = s.get("users/login/fb", socialSignIn("fb-1", "good-token"));
    EXPECT_EQ(r.status, 200);
    ASSERT_TRUE(r.hasMessage()) << r.body;
    EXPECT_STREQ(r.json["message"].GetString(), "Facebook sign-in is not available on this server");
}

TEST_P(SocialSignInTest, TheVerifiersIdentitySignsInAndKeepsItsAccount) {
    RunningServer s(GetParam(), withVerifier());
    const Reply first = s.get("users/login/fb", socialSignIn("fb-1", "good-token"));
    ASSERT_EQ(first.status, 200) << first.body;
    const game::UserData made = game::UserDataAdapter::adapt(first.json["user"]);
    EXPECT_EQ(made.email, "ann@example.org");  // the verifier's, not the game's claim
    EXPECT_EQ(made.firstName, "Ann");
    const Reply again = s.get("users/login/fb", socialSignIn("fb-1", "good-token"));
    ASSERT_EQ(again.status, 200) << again.body;
    // The same identity must find the account made by the first sign-in, not create a second one.
    EXPECT_EQ(game::UserDataAdapter::adapt(again.json["user"]).id, made.id);
    // The token from the first sign-in must still work after the second. The new account starts
    // without coins, so adding 5 gives exactly 5.
    const Reply coins = s.get("users/coins", {{"coins", "5"}, {"token", made.token}});
    ASSERT_EQ(coins.status, 200) << coins.body;
    EXPECT_EQ(coins.json["coins"].GetInt(), 5);
    // No password opens a social-only account.
    const Reply empty =
        s.get("users/login",
              {{"device", "d"}, {"device_type", "android"}, {"email", "ann@example.org"}, {"password", ""}});
    // The type is checked first because HasMember may only be called on a JSON object. A reply
    // that is no object, or one without a user, counts as refused.
    EXPECT_FALSE(empty.json.IsObject() && empty.json.HasMember("user")) << empty.body;
}

TEST_P(SocialSignInTest, UnconfirmedIdentitiesAreRefused) {
    RunningServer s(GetParam(), withVerifier());
    EXPECT_EQ(s.get("users/login/fb", socialSignIn("fb-1", "made-up-token")).status, 401);
    // The verifier accepts this token but answers "fb-2" while the game claims "fb-1"; the
    // mismatch alone must lead to 401.
    EXPECT_EQ(s.get("users/login/fb", socialSignIn("fb-1", "other-token")).status, 401)
        << "a token of another user";
}

TEST_P(SocialSignInTest, AnAccountOfTheSameEmailIsLinkedAndKeepsItsPassword) {
    RunningServer s(GetParam(), withVerifier());
    // The password account has to exist before the social sign-in, so that the verifier's e-mail
    // finds something to link to.
    s.signUp("ann@example.org", "Ann", "secret1");
    const Reply social = s.get("users/login/fb", socialSignIn("fb-1", "good-token"));
    ASSERT_EQ(social.status, 200) << social.body;
    const Reply password = s.get(
        "users/login",
        {{"device", "d"}, {"device_type", "android"}, {"email", "ann@example.org"}, {"password", "secret1"}});
    ASSERT_EQ(password.status, 200) << password.body;
    // Equal ids show that both ways of signing in reach one account; the password reply above
    // shows that linking left the password usable.
    EXPECT_EQ(game::UserDataAdapter::adapt(password.json["user"]).id,
              game::UserDataAdapter::adapt(social.json["user"]).id);
}

// The parameter doubles as the test name suffix, so each value must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Databases, SocialSignInTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
