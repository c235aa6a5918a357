// The server client against the game's own server program (frostvale-server on a loopback port
// with a fresh database): every service call is understood by the server, and what the server
// answers is read back as the game expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/server/RequestClient.h"
#include "tests/game/server/ClientFixture.h"
#include "tests/support/ReferenceServer.h"

using namespace game;
using clienttest::ClientFixture;

namespace {

class ReferenceServerTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_TRUE(reference_.running()) << reference_.error();
        ASSERT_TRUE(RequestBase::setServerRoot(reference_.root()));
    }

    AuthService& auth() { return RequestClient::i()->authService(); }
    GameService& games() { return RequestClient::i()->gameService(); }
    UserService& users() { return RequestClient::i()->userService(); }

    /// Signs up through the game's service and keeps the account in the profile, as the
    /// sign-in screens do.
    UserData signUp(const std::string& email, const std::string& name, const std::string& password) {
        UserData account;
        await([&](auto done) {
            auth().signup(email, name, password, [&, done](const Error& error, const UserData& user) {
                EXPECT_EQ(error.code, 0) << error.text;
                account = user;
                done();
            });
        });
        User::i()->setToken(account.token);
        User::i()->setServerId(account.id);
        User::i()->setNameFull(account.firstName);
        return account;
    }
    std::optional<UserData> login(const std::string& email, const std::string& password) {
        std::optional<UserData> account;
        await([&](auto done) {
            auth().login(email, password, [&, done](const Error& error, const UserData& user) {
                if (error.ok()) account = user;
                done();
            });
        });
        return account;
    }

    /// The best ghost of the track, downloaded into the profile (the seeded runs have one).
    GhostPath downloadGhost(int trackId) {
        await([&](auto done) {
            games().updateGhostTrajectory(
                trackId, [done](const Error&, const std::string&) { done(); }, false);
        });
        return User::i()->getGhostPath(trackId);
    }
    /// A clean race (no misses) that this ghost recorded: 7 samples a second from the start of
    /// the 3-second countdown to the finish.
    static ResultsItem cleanRace(const GhostPath& ghost) {
        ResultsItem item;
        item.duration = static_cast<int64_t>((static_cast<double>(ghost.size()) / 7 - 3) * 1e9);
        item.hits = {5, 5, 5};
        item.ghost = std::make_shared<GhostPath>(ghost);
        return item;
    }

    testsupport::ReferenceServer reference_;
};

TEST_F(ReferenceServerTest, AwkwardNamesAndPasswordsRoundTripThroughSignUpAndSignIn) {
    const std::string name = "Tom & Jerry=1+1 100% \xD0\x9B\xD1\x8B\xD0\xB6\xD0\xBD\xD1\x8F";  // "Лыжня"
    const std::string password = "p&ss=w+rd %20 \xC3\xBC?#";
    const UserData made = signUp("tom+ski@example.org", name, password);
    EXPECT_EQ(made.firstName, name);
    EXPECT_FALSE(made.token.empty());
    const std::optional<UserData> again = login("tom+ski@example.org", password);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, made.id);
    EXPECT_EQ(again->firstName, name);
    EXPECT_FALSE(login("tom+ski@example.org", "p&ss=w+rd").has_value()) << "the whole password counts";
    ASSERT_EQ(boxes_.size(), 1u);
    for (const std::string& line : log_.lines()) {
        EXPECT_EQ(line.find("p%26ss"), std::string::npos) << line;
        EXPECT_EQ(line.find(made.token), std::string::npos) << line;
    }
}

TEST_F(ReferenceServerTest, ASignedInPlayersProgressResultAndGhostReachTheServerAndComeBack) {
    ASSERT_EQ(reference_.command({"seed"}), 0);
    signUp("ann@example.org", "Ann", "secret1");
    User& user = *User::i();
    user.setCharParams(0, 3, 2, 4, 0.75f, 250, 2, 1);
    users().updateCurrentCharDataOnServer();
    users().attachTrackToUser(2);
    int balance = -1;
    await([&](auto done) {
        users().addUserCoins(40, [&, done](const Error& error, int coins) {
            EXPECT_EQ(error.code, 0) << error.text;
            balance = coins;
            done();
        });
    });
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boxes_.empty());
    const std::optional<UserData> account = login("ann@example.org", "secret1");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->coins, balance);
    EXPECT_EQ(account->tracks, std::vector<int>{2});
    ASSERT_EQ(account->characters.size(), 1u);
    const CharData& c = account->characters[0];
    EXPECT_EQ(c.charId, 0);
    EXPECT_EQ(c.stamina, 3);
    EXPECT_EQ(c.speed, 4);
    EXPECT_EQ(c.sportingSpirit, 75);
    EXPECT_EQ(c.level, 2);

    // The best run's ghost on track 1 comes down into the profile; a race it recorded goes up
    // with it, and a place comes back with the board.
    const GhostPath best = downloadGhost(1);
    ASSERT_GT(best.size(), 100u) << "the seeded runs have ghosts";
    ResultsItem item = cleanRace(best);
    item.trackId = 1;
    await([&](auto done) {
        games().sendResults(item,
                            [done](const Error& error, int position, const std::vector<RatingsItem>& rows) {
                                EXPECT_EQ(error.code, 0) << error.text;
                                EXPECT_GE(position, 1);
                                EXPECT_FALSE(rows.empty());
                                done();
                            });
    });
    await([&](auto done) {
        games().ratings([done](const Error& error, const std::vector<RatingsItem>& rows) {
            EXPECT_EQ(error.code, 0) << error.text;
            EXPECT_FALSE(rows.empty());
            done();
        });
    });
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ReferenceServerTest, ACompetitionIsListedRunCheckedAndItsTableRead) {
    ASSERT_EQ(reference_.command({"competition", "add", "--track", "2", "--name", "Cup & Co", "--hours", "2",
                                  "--prize", "1,3,100,Coins,A hundred coins"}),
              0);
    ASSERT_EQ(reference_.command({"seed"}), 0);
    const GhostPath ghost = downloadGhost(2);
    signUp("bo@example.org", "Bo", "secret1");
    std::vector<Competition> list;
    await([&](auto done) {
        games().competitions([&, done](const Error& error, const std::vector<Competition>& got) {
            EXPECT_EQ(error.code, 0) << error.text;
            list = got;
            done();
        });
    });
    auto named =
        std::find_if(list.begin(), list.end(), [](const Competition& c) { return c.name == "Cup & Co"; });
    ASSERT_NE(named, list.end());
    const Competition cup = *named;
    EXPECT_EQ(cup.trackId, 2);
    ASSERT_EQ(cup.prizes.size(), 1u);
    EXPECT_EQ(cup.prizes[0].value, 100);

    ResultsItem item = cleanRace(ghost);
    item.competitionId = cup.id;
    await([&](auto done) {
        games().sendResults(item, [done](const Error& error, int position, const std::vector<RatingsItem>&) {
            EXPECT_EQ(error.code, 0) << error.text;
            EXPECT_EQ(position, 1);
            done();
        });
    });
    std::vector<RatingsItem> table;
    await([&](auto done) {
        games().results(cup.id, [&, done](const Error& error, const std::vector<RatingsItem>& rows) {
            EXPECT_EQ(error.code, 0) << error.text;
            table = rows;
            done();
        });
    });
    ASSERT_EQ(table.size(), 1u) << "the race counted";
    EXPECT_EQ(table[0].name, "Bo");
    EXPECT_EQ(table[0].hits, (std::vector<int>{5, 5, 5, 0, 0}));
    EXPECT_EQ(table[0].time / 1'000'000'000, item.duration / 1'000'000'000);
    await([&](auto done) {
        games().checkCompet(cup.id,
                            [&, done](const Error& error, bool finished, const Competition& competition,
                                      const std::vector<RatingsItem>&) {
                                EXPECT_EQ(error.code, 0) << error.text;
                                EXPECT_FALSE(finished) << "it runs for two hours";
                                EXPECT_EQ(competition.id, cup.id);
                                done();
                            });
    });
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ReferenceServerTest, ARefusalInWordsIsShownAndSignOutEndsTheToken) {
    signUp("cy@example.org", "Cy", "secret1");
    await([&](auto done) {
        users().sendPhone("+7 900 000-00-00", [done](const Error& error, const std::string& info) {
            EXPECT_EQ(error.code, 2);
            EXPECT_EQ(info, "");
            done();
        });
    });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, "Frostvale");
    EXPECT_FALSE(boxes_[0].text.empty());

    auth().logout();
    EXPECT_TRUE(settle());
    await([&](auto done) {
        users().addUserCoins(0, [done](const Error& error, int coins) {
            EXPECT_EQ(error.code, 2) << "the old token is no more";
            EXPECT_EQ(error.httpCode, 401);
            EXPECT_EQ(coins, 0);
            done();
        });
    });
}

}  // namespace
