// The three services against a real loopback server: what each call puts on the wire and what
// it reads back, for success and failure.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/server/RequestClient.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "tests/game/server/ClientFixture.h"

using namespace game;
using clienttest::ClientFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedReply;

namespace {

// Drives the account, game and user services over a loopback server and compares both ends of a
// call: the target or body the server recorded, and the values handed to the callback. The usual
// path is to script a reply, start the call inside await, copy the callback's arguments into
// locals, call done, and check the copies once await returns. The services and the player's
// profile are reached through singletons, so a test needing a signed-in player calls signIn first
// and the others run as a guest. Log lines and message boxes gathered by the fixture are checked
// beside the traffic.
class ServicesTest : public ClientFixture {
protected:
    AuthService& auth() { return RequestClient::i()->authService(); }
    GameService& games() { return RequestClient::i()->gameService(); }
    UserService& users() { return RequestClient::i()->userService(); }
    std::string device() { return RequestClient::i()->getDeviceId(); }

    /// The request the server got on path (requests in flight together arrive in any order).
    RecordedRequest requestTo(const std::string& path) {
        // Takes the earliest match, so a path requested twice in one test yields its first
        // request.
        for (const RecordedRequest& r : server_.requests())
            if (r.path == path) return r;
        // Records a non-fatal failure and goes on, since a helper that returns a value cannot use
        // ASSERT. The empty request returned next lets the caller's own comparison run.
        ADD_FAILURE() << "no request to " << path;
        return {};
    }
    // Puts a token and a server id straight into the profile. No sign-in request goes out, so
    // tests that count requests after it start from zero.
    void signIn() {
        User::i()->setToken("tok-9");
        User::i()->setServerId(42);
    }
};

// The account as the server words it. Track 3 and character 2 are read back as 2 and 1, because
// the game's own indexes for them start at zero.
const char* const kUser = R"({"id":5,"token":"tok-9","first_name":"Ann","email":"a@b.c","coins":30,
    "tracks":[{"track":{"id":3}}],"characters":[{"character_id":2,"stamina":1,"breath":2,"speed":3,
    "sporting_spirit":50,"lvl":2}]})";

TEST_F(ServicesTest, SignInSendsTheDeviceAndReadsTheAccountUnderUser) {
    // Sign-in replies wrap the account in a "user" object, while the sign-up reply tested below is
    // the bare account.
    server_.queueReply(ScriptedReply::json(std::string(R"({"user":)") + kUser + "}"));
    UserData got;
    await([&](auto done) {
        // done is captured by value because it is a parameter of the lambda given to await and is
        // gone once that lambda returns. got belongs to the test's frame, which await keeps alive
        // until the callback has run.
        auth().login("a@b.c", "p&ss word", [&, done](const Error& error, const UserData& user) {
            EXPECT_EQ(error.code, 0);
            got = user;
            done();
        });
    });
    // Reserved characters must be percent-encoded: a raw & in "p&ss word" would end the password
    // at "p" and start another parameter.
    EXPECT_EQ(onlyRequest().target, "/api/v1/users/login?device=" + device() +
                                        "&device_type=android&email=a%40b.c&password=p%26ss%20word");
    EXPECT_EQ(got.id, 5);
    EXPECT_EQ(got.token, "tok-9");
    EXPECT_EQ(got.firstName, "Ann");
    EXPECT_EQ(got.coins, 30);
    // Server track 3 becomes local index 2.
    EXPECT_EQ(got.tracks, std::vector<int>{2});
    ASSERT_EQ(got.characters.size(), 1u);
    EXPECT_EQ(got.characters[0].charId, 1);
    EXPECT_FALSE(log_.contains("tok-9")) << "the reply holds the token";
    // Looks for the encoded tail of the password, the form in which it would appear if the
    // request's address were logged.
    EXPECT_FALSE(log_.contains("ss%20word"));
}

TEST_F(ServicesTest, FacebookSignInAndSignUpSendTheirParametersInKeyOrder) {
    // A default reply answers whatever arrives, so it is swapped below only after the first await
    // has finished; otherwise the Facebook call could receive the sign-up shape.
    server_.setDefaultReply(ScriptedReply::json(std::string(R"({"user":)") + kUser + "}"));
    await([&](auto done) {
        auth().login_fb("fb1", "f@b.c", "fbtok", [done](const Error&, const UserData&) { done(); });
    });
    server_.setDefaultReply(ScriptedReply::json(kUser));
    UserData signedUp;
    await([&](auto done) {
        auth().signup("e@f.g", "Bo", "pw", [&, done](const Error&, const UserData& user) {
            signedUp = user;
            done();
        });
    });
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 2u);
    // The parameters come out sorted by key whatever order the call's arguments have, which is
    // what makes an exact string comparison possible.
    EXPECT_EQ(sent[0].target, "/api/v1/users/login/fb?device=" + device() +
                                  "&device_type=android&fb_email=f%40b.c&fb_id=fb1&fb_token=fbtok");
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].target, "/api/v1/users");
    // A POST carries its parameters in the body and leaves the target without a query. Names the
    // caller does not supply still go out, with empty values, and the one password argument fills
    // both password fields.
    EXPECT_EQ(sent[1].body, "device=" + device() +
                                "&device_type=android&email=e%40f.g&first_name=Bo&last_name=&password=pw&"
                                "repeat_password=pw&second_name=");
    EXPECT_EQ(signedUp.token, "tok-9") << "the sign-up reply is the account itself";
    EXPECT_FALSE(log_.contains("fbtok"));
}

TEST_F(ServicesTest, ARejectedSignInGivesCodeTwoAnEmptyAccountAndTheBox) {
    // The rejected sign-in speaks twice: the callback gets the service's fixed description, while
    // the box shows the HTTP status. The "bad" in the reply's body appears in neither.
    server_.queueReply(ScriptedReply::withStatus(401, R"({"message":"bad"})"));
    await([&](auto done) {
        auth().login("a@b.c", "wrong", [done](const Error& error, const UserData& user) {
            EXPECT_EQ(error.code, 2);
            EXPECT_EQ(error.description, "Invalid username and / or password");
            // On failure the callback still receives a UserData, in its blank state, so callers
            // must look at the error code before using it.
            EXPECT_EQ(user.id, 0);
            EXPECT_EQ(user.token, "");
            done();
        });
    });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "HTTP status 401");
}

TEST_F(ServicesTest, SignOutSendsTheTokenOfTheMomentEvenWhenEmpty) {
    User::i()->setToken("old tok");
    auth().logout();
    // Clears the profile straight after the call, before waiting for the request. The old token
    // must still arrive, so logout has to read it when called and not when the request is sent.
    User::i()->clear();
    // logout takes no callback, so the test waits on the server's request count instead of await.
    // Waiting here also fixes the order of the two requests.
    EXPECT_TRUE(server_.waitForRequests(1));
    auth().logout();
    EXPECT_TRUE(server_.waitForRequests(2));
    EXPECT_TRUE(settle());
    const std::vector<RecordedRequest> sent = server_.requests();
    EXPECT_EQ(sent[0].target, "/api/v1/users/logout?token=old%20tok");
    EXPECT_EQ(sent[1].target, "/api/v1/users/logout?token=");
}

TEST_F(ServicesTest, ListCallsSendTheirQueriesAndReadTheirRows) {
    // Replies by path instead of from a queue; a path other than the two named gets the results
    // reply.
    server_.setHandler([](const RecordedRequest& r) {
        if (r.path == "/api/v1/users/ratings")
            return ScriptedReply::json(R"({"users":[{"id":1,"first_name":"A","rating":9},{"id":2}]})");
        if (r.path == "/api/v1/competitions")
            return ScriptedReply::json(R"({"competitions":[{"id":4,"track":{"id":2},"name":"Cup","price":12.9,
                "date_start":1500000000,"date_end":1500000100}]})");
        return ScriptedReply::json(R"({"results":[{"user":{"id":3,"first_name":"C"},"minutes":1,"seconds":5,
            "miss_circle_1":0,"miss_circle_2":2}]})");
    });
    // The three calls below run one after another, each awaited, so the recorded requests can be
    // checked by index.
    std::vector<RatingsItem> ratings, results;
    std::vector<Competition> list;
    await([&](auto done) {
        games().ratings([&, done](const Error&, const std::vector<RatingsItem>& rows) {
            ratings = rows;
            done();
        });
    });
    await([&](auto done) {
        games().competitions([&, done](const Error&, const std::vector<Competition>& got) {
            list = got;
            done();
        });
    });
    await([&](auto done) {
        games().results(4, [&, done](const Error&, const std::vector<RatingsItem>& rows) {
            results = rows;
            done();
        });
    });
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 3u);
    // A call without parameters ends in "?=", a pair whose key and value are both empty. The
    // competition check further down ends in a bare "?" instead.
    EXPECT_EQ(sent[0].target, "/api/v1/users/ratings?=");
    EXPECT_EQ(sent[1].target, "/api/v1/competitions?=");
    EXPECT_EQ(sent[2].target, "/api/v1/results?competition_id=4");
    // The second row has neither a name nor a rating and is still kept.
    ASSERT_EQ(ratings.size(), 2u);
    EXPECT_EQ(ratings[0].name, "A");
    EXPECT_EQ(ratings[0].rating, 9);
    ASSERT_EQ(list.size(), 1u);
    // The price is cut to a whole number: 12.9 is read as 12, not 13.
    EXPECT_EQ(list[0].price, 12);
    // Dates arrive in seconds and are held in nanoseconds. The LL suffix matters, as the product
    // does not fit in 32 bits.
    EXPECT_EQ(list[0].dtBeg, 1500000000LL * 1000000000LL);
    ASSERT_EQ(results.size(), 1u);
    // 1 minute and 5 seconds make 65 s, held in nanoseconds.
    EXPECT_EQ(results[0].time, 65LL * 1000000000LL);
    // Misses become hits out of five: 0 misses gives 5 and 2 gives 3. The list stops where the
    // miss_circle fields stop, so two fields give two entries.
    EXPECT_EQ(results[0].hits, (std::vector<int>{5, 3}));
}

TEST_F(ServicesTest, ACompetitionHasFinishedOnlyWhenTheReplySaysTrue) {
    // finished holds raw JSON text pasted into the reply, so a row can try a number, a string or
    // null as well as a boolean.
    struct Case {
        const char* finished;
        bool expected;
    };
    for (const Case& c :
         {Case{"true", true}, Case{"1", false}, Case{"\"true\"", false}, Case{"null", false}}) {
        SCOPED_TRACE(c.finished);
        server_.queueReply(
            ScriptedReply::json(std::string(R"({"finished":)") + c.finished +
                                R"(,"competition":{"id":7,"track":{"id":1},"name":"N"},"results":[]})"));
        await([&](auto done) {
            games().checkCompet(7,
                                [&, done](const Error& error, bool finished, const Competition& competition,
                                          const std::vector<RatingsItem>&) {
                                    // A value of the wrong type is not an error: the call
                                    // succeeds, the competition is still read, and finished is
                                    // simply false.
                                    EXPECT_EQ(error.code, 0);
                                    EXPECT_EQ(finished, c.expected);
                                    EXPECT_EQ(competition.id, 7);
                                    done();
                                });
        });
    }
    EXPECT_EQ(server_.requests()[0].target, "/api/v1/competitions/check/7?");
    // With status 500 the callback gets code 1, where the rejected sign-in above gets code 2.
    server_.queueReply(ScriptedReply::withStatus(500));
    await([&](auto done) {
        games().checkCompet(7, [done](const Error& error, bool finished, const Competition& competition,
                                      const std::vector<RatingsItem>& rows) {
            EXPECT_EQ(error.code, 1);
            EXPECT_FALSE(finished);
            // The blank competition has id -1 but track 1, so the id is the field that tells it
            // from a real one.
            EXPECT_EQ(competition.id, -1);
            EXPECT_EQ(competition.trackId, 1);
            EXPECT_TRUE(rows.empty());
            done();
        });
    });
}

TEST_F(ServicesTest, AResultGoesOutWithItsTimeMissesAndGhostAndItsPlaceComesBack) {
    signIn();
    auto ghost = std::make_shared<GhostPath>();
    // One point is enough to make the ghost non-empty, which decides whether ghost_trajectory is
    // sent.
    ghost->points.push_back(GhostPoint(1.5f, 10, 20, 0.5f));
    struct Case {
        const char* what;
        ResultsItem item;
        std::string body;
    };
    // The first time, 3725.9 s, is 1 h 2 min 5.9 s and goes out as minutes=2 and seconds=5; the
    // second, 59.999 s, goes out as 59. Hits turn into misses as five minus hits, so {5, 3} gives
    // 0 and 2 and the circles not shot count as 5. In the second row 6 hits are held at 0 misses
    // and the sixth entry is not sent. An id of -1 leaves its parameter out. The empty key given
    // to encodeParams yields "=value", and substr(1) drops the "=".
    const Case cases[] = {
        {"a catalogue race over an hour", ResultsItem{7, -1, 3725'900'000'000LL, {5, 3}, 12, ghost},
         "ghost_trajectory=" + RequestBase::encodeParams({{"", ghost->asJsonString()}}).substr(1) +
             "&golds=12&minutes=2&miss_circle_1=0&miss_circle_2=2&miss_circle_3=5&miss_circle_4=5&miss_"
             "circle_5=5"
             "&seconds=5&token=tok-9&track_id=7&user_id=42"},
        {"a competition race without a ghost",
         ResultsItem{-1, 9, 59'999'000'000LL, {6, 0, 1, 2, 3, 4}, 0, std::make_shared<GhostPath>()},
         "competition_id=9&golds=0&minutes=0&miss_circle_1=0&miss_circle_2=5&miss_circle_3=4&miss_circle_4=3"
         "&miss_circle_5=2&seconds=59&token=tok-9&user_id=42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.queueReply(ScriptedReply::json(R"({"user_position":4,"results":[{"user":{"id":42}}]})"));
        await([&](auto done) {
            games().sendResults(
                c.item, [done](const Error& error, int position, const std::vector<RatingsItem>& rows) {
                    EXPECT_EQ(error.code, 0);
                    EXPECT_EQ(position, 4);
                    ASSERT_EQ(rows.size(), 1u);
                    EXPECT_EQ(rows[0].userId, 42);
                    done();
                });
        });
        // The latest request is the one this row sent, because its await has already finished.
        const RecordedRequest sent = server_.requests().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/api/v1/results");
        EXPECT_EQ(sent.body, c.body);
    }
    // A place that is missing, or is a string instead of a number, is reported as -1.
    for (const char* reply : {R"({"results":[]})", R"({"user_position":"3"})"}) {
        server_.queueReply(ScriptedReply::json(reply));
        await([&](auto done) {
            games().sendResults(cases[0].item,
                                [done](const Error&, int position, const std::vector<RatingsItem>&) {
                                    EXPECT_EQ(position, -1);
                                    done();
                                });
        });
    }
}

TEST_F(ServicesTest, AGhostIsStoredUnderItsTrackOrItsNegatedCompetitionAndFailsSilently) {
    const GhostPath path{{GhostPoint(0.5f, 1, 2, 1), GhostPoint(-0.5f, 3, 4, 0)}};
    const std::string text = path.asJsonString();
    rapidjson::StringBuffer quoted;
    rapidjson::Writer<rapidjson::StringBuffer> writer(quoted);
    // The trajectory travels as a JSON string that itself holds JSON, so the writer adds the
    // quotes and escapes the inner ones. Pasting the text in raw would make it an array, one of
    // the shapes refused below.
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    server_.setDefaultReply(
        ScriptedReply::json(std::string(R"({"ghost_trajectory":)") + quoted.GetString() + "}"));
    await([&](auto done) {
        games().updateGhostTrajectory(
            7, [done](const Error&, const std::string&) { done(); }, true);
    });
    await([&](auto done) {
        games().updateGhostTrajectory(
            3, [done](const Error&, const std::string&) { done(); }, false);
    });
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/api/v1/results/ghost?competition_id=7");
    EXPECT_EQ(sent[1].target, "/api/v1/results/ghost?track_id=3");
    // Competition 7 is stored under -7 and track 3 under 3, so a competition and a track with the
    // same number do not overwrite each other.
    EXPECT_EQ(User::i()->getGhostPath(-7), path);
    EXPECT_EQ(User::i()->getGhostPath(3), path);

    // Four ways to fail: an HTTP error, a string that is not JSON, a string holding an object
    // instead of a list of points, and a list where a string is expected. A queued reply is used
    // ahead of the default one set above.
    for (ScriptedReply bad :
         {ScriptedReply::withStatus(502), ScriptedReply::json(R"({"ghost_trajectory":"not json"})"),
          ScriptedReply::json(R"({"ghost_trajectory":"{\"x\":1}"})"),
          ScriptedReply::json(R"({"ghost_trajectory":[1]})")}) {
        server_.queueReply(bad);
        await([&](auto done) {
            games().updateGhostTrajectory(
                3,
                [done](const Error&, const std::string& empty) {
                    EXPECT_EQ(empty, "");
                    done();
                },
                false);
        });
        EXPECT_EQ(User::i()->getGhostPath(3), path) << "the stored ghost stays";
    }
    EXPECT_TRUE(boxes_.empty()) << "the ghost download is silent";
}

TEST_F(ServicesTest, AWatchedRunComesWithItsTrackAndItsRowAndARefusalShowsTheServersWords) {
    const GhostPath path{{GhostPoint(0.5f, 1, 2, 1), GhostPoint(-0.5f, 3, 4, 0)}};
    const std::string text = path.asJsonString();
    rapidjson::StringBuffer quoted;
    rapidjson::Writer<rapidjson::StringBuffer> writer(quoted);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    // Both replies are queued up front and used in order: the first for run 77, the second for run
    // 78.
    server_.queueReply(ScriptedReply::json(
        std::string(R"({"ghost_trajectory":)") + quoted.GetString() +
        R"(,"track_id":2,"result":{"result_id":77,"user":{"id":5,"first_name":"Ann"},"minutes":2,)"
        R"("seconds":5,"miss_circle_1":1,"miss_circle_2":0,"miss_circle_3":2}})"));
    // The refusal arrives with a success status and is known by its content: a message and no
    // ghost. The callback gets code 2 and the box shows the message.
    server_.queueReply(ScriptedReply::json(R"({"message":"This run was not counted"})"));

    WatchedRun watched;
    await([&](auto done) {
        games().runGhost(77, [&watched, done](const Error& error, const WatchedRun& run) {
            EXPECT_TRUE(error.ok());
            watched = run;
            done();
        });
    });
    EXPECT_EQ(server_.requests().at(0).target, "/api/v1/results/ghost?result_id=77");
    EXPECT_EQ(watched.ghost, path);
    EXPECT_EQ(watched.trackId, 2);
    EXPECT_EQ(watched.row.name, "Ann");
    EXPECT_EQ(watched.row.resultId, 77);
    // 2 minutes and 5 seconds are 125 s.
    EXPECT_EQ(watched.row.time, 125'000'000'000LL);
    // Five minus the misses 1, 0 and 2.
    EXPECT_EQ(watched.row.hits, (std::vector<int>{4, 5, 3}));
    EXPECT_TRUE(boxes_.empty());

    await([&](auto done) {
        games().runGhost(78, [&watched, done](const Error& error, const WatchedRun& run) {
            EXPECT_EQ(error.code, 2);
            // Overwrites the first run on purpose, so the checks after the await show that a
            // refusal delivers a blank run and not leftovers of run 77.
            watched = run;
            done();
        });
    });
    EXPECT_TRUE(watched.ghost.empty());
    EXPECT_EQ(watched.trackId, -1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "This run was not counted");
}

TEST_F(ServicesTest, AGuestsPushesSendNothingAndCallNothing) {
    bool called = false;
    // Nobody has signed in here, so these calls must stop before the network. The coins callback
    // is dropped too, which means a caller cannot count on it to continue.
    users().updateCurrentCharDataOnServer();
    users().attachTrackToUser(0);
    users().addUserCoins(5, [&called](const Error&, int) { called = true; });
    User::i()->addCoins(5);  // through the profile's seam
    User::i()->setMoral(0.5f);
    // Gives a request that should not exist the time to show up before the count is checked.
    EXPECT_TRUE(settle());
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_FALSE(called);
}

TEST_F(ServicesTest, ASignedInPlayersCharacterTrackAndCoinsGoOutAsTheServerCounts) {
    signIn();
    User& user = *User::i();
    user.selectChar(0);
    // Neither this nor selectChar sends anything by itself: the three requests counted below are
    // those of the three service calls.
    user.setCharParams(0, 3, 2, 4, 0.755f, 250, 2, 1);
    // The first two calls are not awaited and may overlap with the third, so one default reply
    // serves whichever arrives first.
    server_.setDefaultReply(ScriptedReply::json(R"({"coins":70})"));
    users().updateCurrentCharDataOnServer();
    users().attachTrackToUser(0);
    // Starts at -1 so that 70 can only have come from the reply.
    int balance = -1;
    await([&](auto done) {
        users().addUserCoins(-30, [&, done](const Error&, int coins) {
            balance = coins;
            done();
        });
    });
    EXPECT_TRUE(settle());
    ASSERT_EQ(server_.requestCount(), 3u);
    // Character 0 goes out as character_id=1 and level 2 as lvl=3, both counted from one on the
    // server, and the spirit of 0.755 as 75. Stamina, breath, speed, experience and skill points
    // go out unchanged.
    EXPECT_EQ(
        requestTo("/api/v1/user_characters").body,
        "breath=2&character_id=1&experience=250&lvl=3&skill_points=1&speed=4&sporting_spirit=75&stamina=3&"
        "token=tok-9");
    EXPECT_EQ(requestTo("/api/v1/user_tracks").body, "token=tok-9&track_id=1");
    EXPECT_EQ(requestTo("/api/v1/users/coins").query, "coins=-30&token=tok-9");
    EXPECT_EQ(balance, 70);

    server_.queueReply(ScriptedReply::withStatus(500));
    await([&](auto done) {
        users().addUserCoins(1, [&, done](const Error& error, int coins) {
            EXPECT_EQ(error.code, 1);
            // A failed push reports 0 coins, not the current balance, so the number means nothing
            // unless the error code is 0.
            EXPECT_EQ(coins, 0);
            done();
        });
    });
}

TEST_F(ServicesTest, TheProfilesChangesArePushedForASignedInPlayerAndStayWhenThePushFails) {
    signIn();
    for (const ScriptedReply& reply : {ScriptedReply::json("{}"), ScriptedReply::withStatus(500)}) {
        server_.queueReply(reply);
        User::i()->addCoins(5);
        // Settling inside the loop pairs each push with its own reply before the next is queued.
        EXPECT_TRUE(settle());
    }
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 2u) << "a failed push is not retried";
    EXPECT_EQ(sent[0].target, "/api/v1/users/coins?coins=5&token=tok-9");
    // Two additions of 5 make 10. The "{}" reply names no balance and leaves the local one alone.
    EXPECT_EQ(User::i()->getCoins(), 10) << "the local changes came first and stay";
    // One box for two pushes: it belongs to the 500, and the empty reply counts as success.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "HTTP status 500");
}

TEST_F(ServicesTest, APhoneGoesToTheGameServerAndItsInfoComesBack) {
    server_.queueReply(ScriptedReply::json(R"({"info":"We will call"})"));
    std::string info;
    await([&](auto done) {
        users().sendPhone("+7 900", [&, done](const Error&, const std::string& text) {
            info = text;
            done();
        });
    });
    // The plus sign has to go out as %2B, since a raw + in a query is commonly read as a space. A
    // guest may make this call, and the token is then sent empty.
    EXPECT_EQ(onlyRequest().target, "/v2/users/phone?phone=%2B7%20900&token=");
    EXPECT_EQ(info, "We will call");
}

}  // namespace
