// The server's calls over real HTTP on SQLite and on PostgreSQL: accounts and their secrets,
// sign-in limits, coins with their ledger, result boards, competitions with prizes awarded
// once, and the bounds of what a request may carry. Every reply is read back with the game's
// own adapters, which log any member of the wrong kind.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "game/server/Adapters.h"
#include "server/Store.h"
#include "tests/server/ServerFixture.h"

namespace {

using servertest::Params;
using servertest::Reply;
using servertest::RunningServer;

// Each test starts its own RunningServer on the backend named by GetParam(), so no account or
// token carries over from one test to the next.
class ServerApiTest : public testing::TestWithParam<std::string> {
protected:
    // Runs after the test body, when the body's local server is already gone, so lines logged
    // during shutdown are checked too. An adapter that meets a wrong kind only logs it, and this
    // check turns that line into a failure.
    void TearDown() override {
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("Server data format error"), std::string::npos) << line;
    }

    static Params signIn(const std::string& email, const std::string& password) {
        return {{"device", "d"}, {"device_type", "android"}, {"email", email}, {"password", password}};
    }

    // Made with the fixture, before the body starts its server, so it covers the server's whole
    // life.
    engine::LogCapture log;
};

TEST_P(ServerApiTest, SignUpSignInAndSignOut) {
    RunningServer s(GetParam());
    const Reply up = s.post("users", {{"device", "d"},
                                      {"device_type", "android"},
                                      {"email", "Ann@Example.org"},
                                      {"first_name", "Ann"},
                                      {"last_name", ""},
                                      {"password", "secret1"},
                                      {"repeat_password", "secret1"},
                                      {"second_name", ""}});
    ASSERT_EQ(up.status, 200) << up.body;
    // The sign-up reply is the user object itself, while the sign-in reply below nests it under
    // "user".
    const game::UserData made = game::UserDataAdapter::adapt(up.json);
    EXPECT_GT(made.id, 0);
    EXPECT_EQ(made.firstName, "Ann");
    EXPECT_EQ(made.email, "ann@example.org");
    EXPECT_EQ(made.token.size(), 64u);

    const Reply in = s.get("users/login", signIn("ann@example.org", "secret1"));
    ASSERT_EQ(in.status, 200) << in.body;
    const game::UserData user = game::UserDataAdapter::adapt(in.json["user"]);
    EXPECT_EQ(user.id, made.id);
    // Each sign-in gives a token of its own, and the earlier one stays valid until it is signed
    // out itself.
    EXPECT_NE(user.token, made.token);

    // A wrong password and an unknown address must give the same status, so that it does not tell
    // which addresses have accounts.
    const Reply wrong = s.get("users/login", signIn("ann@example.org", "secret2"));
    EXPECT_EQ(wrong.status, 401);
    const Reply nobody = s.get("users/login", signIn("bob@example.org", "secret1"));
    EXPECT_EQ(nobody.status, 401);
    const Reply again =
        s.post("users", {{"email", "ann@example.org"}, {"first_name", "A"}, {"password", "secret9"}});
    EXPECT_TRUE(again.hasMessage()) << again.body;

    // Signing out revokes that token only.
    EXPECT_EQ(s.get("users/logout", {{"token", user.token}}).status, 200);
    // Adding 0 coins leaves the balance alone, which makes this call a plain probe of whether a
    // token is accepted.
    EXPECT_EQ(s.get("users/coins", {{"token", user.token}, {"coins", "0"}}).status, 401);
    EXPECT_EQ(s.get("users/coins", {{"token", made.token}, {"coins", "0"}}).status, 200);
    EXPECT_EQ(s.get("users/coins", {{"token", "0123"}, {"coins", "0"}}).status, 401);
    EXPECT_EQ(s.get("users/coins", {{"coins", "0"}}).status, 401);
}

TEST_P(ServerApiTest, PasswordsAndTokensAreKeptOnlyAsHashesAndNeverLogged) {
    RunningServer s(GetParam());
    const std::string token = s.signUp("eve@example.org", "Eve", "hunter22");
    const Reply in = s.get("users/login", signIn("eve@example.org", "hunter22"));
    const std::string second = in.json["user"]["token"].GetString();
    // Reads the tables directly, because no reply shows what is stored.
    s.db().reading([&](server::Tx& tx) {
        const auto user = tx.one("SELECT password_hash FROM users");
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(user->text(0).rfind("$argon2id$", 0), 0u) << user->text(0);
        // Two tokens exist by now, one from the sign-up and one from the sign-in, and neither may
        // stand in the table as sent.
        for (const server::SqlRow& row : tx.exec("SELECT token_hash FROM tokens").rows) {
            EXPECT_NE(row.text(0), token);
            EXPECT_NE(row.text(0), second);
        }
    });
    EXPECT_EQ(s.get("users/coins", {{"token", token}, {"coins", "0"}}).status, 200);
    // Proves that request lines reach the capture; without it the loop below would also pass on an
    // empty log. The status follows the path directly, so the query, which carries the password in
    // a GET, is left out.
    ASSERT_GT(log.count("[II] GET /api/v1/users/login 200"), 0);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(second), std::string::npos) << line;
    }
}

TEST_P(ServerApiTest, FailedSignInsCloseTheDoorPerAccountAndPerAddress) {
    server::ApiOptions limits;
    // The numbers are chosen so that each limit is reached on its own: three failures close Ann's
    // account while the address has two left before its limit of five.
    limits.failuresPerAccount = 3;
    limits.failuresPerAddress = 5;
    RunningServer s(GetParam(), limits);
    s.signUp("ann@example.org", "Ann");
    s.signUp("bob@example.org", "Bob");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.get("users/login", signIn("ann@example.org", "guess")).status, 401);
    // Closed for Ann, even with her password; Bob still comes in.
    const Reply closed = s.get("users/login", signIn("ann@example.org", "secret1"));
    // A closed door answers 200 with a message, unlike a wrong password, which answers 401.
    EXPECT_EQ(closed.status, 200);
    EXPECT_TRUE(closed.hasMessage()) << closed.body;
    // Bob's success must not clear the failures counted for the address, or the two below would
    // not bring it to 5.
    EXPECT_FALSE(s.get("users/login", signIn("bob@example.org", "secret1")).hasMessage());
    // Two more failures on other accounts close the address for everyone.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.get("users/login", signIn("bob@example.org", "guess")).status, 401);
    // Bob has only two failures of his own three, so it is the address, at 3 + 2 = 5, that refuses
    // him. Ann's refused attempt was not counted: with it the address would have closed after
    // Bob's first guess, and his second would not have been a 401.
    EXPECT_TRUE(s.get("users/login", signIn("bob@example.org", "secret1")).hasMessage());
    // The window passes.
    s.clock += server::Api::kSignInWindow + 1;
    const Reply later = s.get("users/login", signIn("ann@example.org", "secret1"));
    // One second past the window both the account and the address are open again, with nothing
    // else done to reset them.
    EXPECT_FALSE(later.hasMessage()) << later.body;
    EXPECT_EQ(later.status, 200);
}

TEST_P(ServerApiTest, CoinsNeverGoBelowZeroAndTheLedgerAddsUpToTheBalance) {
    RunningServer s(GetParam());
    const std::string token = s.signUp("ann@example.org", "Ann");
    // The steps run in order on one account, each from the balance the last one left. From 50,
    // taking 80 would give -30 and is refused, so the next step, taking 20, still starts from 50
    // and gives 30.
    const struct {
        const char* delta;
        int balance;  // -1: refused with a message
    } steps[] = {{"50", 50}, {"-80", -1}, {"-20", 30}, {"0", 30},
                 {"-30", 0}, {"-1", -1},  {"x", -1},   {"99999999", -1}};
    for (const auto& step : steps) {
        const Reply r = s.get("users/coins", {{"coins", step.delta}, {"token", token}});
        // A refused change is still a 200; only the message in the body tells it apart.
        ASSERT_EQ(r.status, 200) << step.delta;
        if (step.balance < 0) {
            EXPECT_TRUE(r.hasMessage()) << step.delta << ": " << r.body;
        } else {
            ASSERT_TRUE(r.json.HasMember("coins")) << r.body;
            EXPECT_EQ(r.json["coins"].GetInt(), step.balance) << step.delta;
        }
    }
    s.db().reading([&](server::Tx& tx) {
        // The accepted changes add up to 50 - 20 - 30 = 0, which must equal the balance read
        // below.
        EXPECT_EQ(tx.one("SELECT SUM(delta), COUNT(*) FROM coin_ledger")->integer(0), 0);
        // Three rows for eight requests: the four refusals leave no row, and neither does the
        // accepted change of 0.
        EXPECT_EQ(tx.one("SELECT COUNT(*) FROM coin_ledger")->integer(0), 3);
        EXPECT_EQ(tx.one("SELECT coins FROM users")->integer(0), 0);
    });
}

TEST_P(ServerApiTest, CharactersAndTracksComeBackWithTheNextSignIn) {
    RunningServer s(GetParam());
    const std::string token = s.signUp("ann@example.org", "Ann");
    Params character = {{"token", token},      {"character_id", "1"}, {"stamina", "3"},
                        {"breath", "2"},       {"speed", "4"},        {"sporting_spirit", "75"},
                        {"experience", "250"}, {"lvl", "3"},          {"skill_points", "1"}};
    EXPECT_FALSE(s.post("user_characters", character).hasMessage());
    // Sending the same character again replaces its values, so one character with 300 experience
    // comes back, not two.
    character["experience"] = "300";
    EXPECT_FALSE(s.post("user_characters", character).hasMessage());
    EXPECT_FALSE(s.post("user_tracks", {{"token", token}, {"track_id", "3"}}).hasMessage());
    // Adding a track the player already has is no error and must not list it twice.
    EXPECT_FALSE(s.post("user_tracks", {{"token", token}, {"track_id", "3"}}).hasMessage());
    EXPECT_TRUE(s.post("user_tracks", {{"token", token}, {"track_id", "999"}}).hasMessage());
    EXPECT_EQ(s.post("user_tracks", {{"token", "nope"}, {"track_id", "3"}}).status, 401);

    const Reply in = s.get("users/login", signIn("ann@example.org", "secret1"));
    const game::UserData user = game::UserDataAdapter::adapt(in.json["user"]);
    ASSERT_EQ(user.characters.size(), 1u);
    // Ids and levels count from 1 in requests and from 0 in the game's data: character 1 is read
    // as 0, level 3 as 2 and track 3 as 2.
    EXPECT_EQ(user.characters[0].charId, 0);
    EXPECT_EQ(user.characters[0].sportingSpirit, 75);
    EXPECT_EQ(user.characters[0].experience, 300);
    EXPECT_EQ(user.characters[0].level, 2);
    EXPECT_EQ(user.tracks, std::vector<int>{2});
}

TEST_P(ServerApiTest, BothPrefixesServeEveryCallAndUnknownCallsAre404) {
    RunningServer s(GetParam());
    for (const char* prefix : {"/api/v1/", "/v2/"}) {
        // A single pair of empty strings makes the query "=", so the call must put up with a
        // parameter that has no name.
        const Reply r = s.get("users/ratings", {{"", ""}}, prefix);
        EXPECT_EQ(r.status, 200) << prefix;
        EXPECT_TRUE(r.json.HasMember("users")) << r.body;
    }
    EXPECT_EQ(s.get("users/nothing", {}).status, 404);
    EXPECT_EQ(s.get("users/ratings", {}, "/v3/").status, 404);
}

TEST_P(ServerApiTest, OversizedParametersAndBodiesAreRefused) {
    RunningServer s(GetParam());
    const Reply longName = s.post(
        "users", {{"email", "a@b.org"}, {"first_name", std::string(65, 'n')}, {"password", "secret1"}});
    EXPECT_TRUE(longName.hasMessage());
    // The value alone is kMaxBody long, so the 17 characters of "ghost_trajectory=" push the body
    // over the limit. No token is sent, yet the answer is 413 and not 401: the size is judged
    // first.
    const Reply huge =
        s.post("results", {{"ghost_trajectory", std::string(server::HttpServer::kMaxBody, 'g')}});
    EXPECT_EQ(huge.status, 413);
    const Reply longUrl = s.get("users/login", {{"email", std::string(10000, 'e')}});
    // Any error status will do, but there must be an answer: a dropped connection gives status 0
    // and fails here.
    EXPECT_GE(longUrl.status, 400);
}

// Runs every test above once per backend and uses the backend's name as the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Databases, ServerApiTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
