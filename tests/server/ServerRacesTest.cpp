// Races on the server over real HTTP, on SQLite and on PostgreSQL, with the runs the
// autopilot recorded: places by race time and then by the earlier upload, forged and
// unchecked runs kept out of places, ratings and ghosts, and competitions that open, close
// and award their prizes once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/server/Adapters.h"
#include "server/Seed.h"
#include "tests/server/ServerFixture.h"

namespace {

using servertest::Params;
using servertest::Reply;
using servertest::RunningServer;
using servertest::runsOf;
using servertest::uploadOf;

// As each test has a fresh database, places, ratings and row counts can be checked as exact
// numbers. The log is checked after every test, because a wrong kind of member is only logged by
// the adapters.
class ServerRacesTest : public testing::TestWithParam<std::string> {
protected:
    void TearDown() override {
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("Server data format error"), std::string::npos) << line;
    }

    // Keeps the order of the rows, so comparing the list checks both who is on a table and in
    // which place.
    static std::vector<std::string> names(const std::vector<game::RatingsItem>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.name);
        return out;
    }

    engine::LogCapture log;
};

TEST_P(ServerRacesTest, PlacesGoByRaceTimeThenByTheEarlierUploadAndForgedRunsStayOut) {
    RunningServer s(GetParam());
    const auto runs = runsOf(1);
    ASSERT_GE(runs.size(), 2u);
    const server::RecordedRun &fast = runs.front(), &slow = runs.back();
    // The test needs two clearly different times; with equal ones the places below would be
    // decided by upload order instead.
    ASSERT_LT(fast.raceSeconds, slow.raceSeconds);
    const std::string ann = s.signUp("ann@example.org", "Ann"), bob = s.signUp("bob@example.org", "Bob"),
                      cara = s.signUp("cara@example.org", "Cara"), dan = s.signUp("dan@example.org", "Dan");

    // Gives the place from the reply, or -1 when there is none. It also insists that no message
    // came back, since even a run that will not count is taken without complaint.
    auto place = [&](const Params& upload) {
        const Reply r = s.post("results", upload);
        EXPECT_FALSE(r.hasMessage()) << r.body;
        return r.json.HasMember("user_position") ? r.json["user_position"].GetInt() : -1;
    };
    // Ann is alone on the board and first; Bob's faster run then takes place 1 and moves her down.
    EXPECT_EQ(place(uploadOf(slow, ann)), 1);
    EXPECT_EQ(place(uploadOf(fast, bob)), 1);
    EXPECT_EQ(place(uploadOf(fast, cara)), 2);  // as fast as Bob, later
    server::RecordedRun shortened = fast;
    // Only the claimed time changes, by 30 seconds. The ghost is still that of the real run, and
    // the mismatch is what the server detects.
    shortened.raceSeconds -= 30;
    // Three players have counted runs, so a player without one is told the place after them, 3 + 1
    // = 4.
    EXPECT_EQ(place(uploadOf(shortened, dan)), 4);  // stored, but no place of its own
    Params unchecked = uploadOf(fast, dan);
    unchecked.erase("ghost_trajectory");
    EXPECT_EQ(place(unchecked), 4);
    EXPECT_EQ(place(uploadOf(slow, bob)), 1);  // a slower run keeps the best

    // Sends Ann's own time again merely to get the table in the reply. It does not beat her best,
    // so the order stays as it was.
    const Reply board = s.post("results", uploadOf(slow, ann));
    const auto rows = game::ResultsAdapter::adaptArray(board.json);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Bob", "Cara", "Ann"}));
    ASSERT_EQ(rows.size(), 3u);
    // The game's rows hold times in nanoseconds. The LL suffix matters, as three seconds are
    // already too many for a 32-bit int.
    EXPECT_EQ(rows[0].time, fast.raceSeconds * 1'000'000'000LL);
    EXPECT_EQ(rows[2].time, slow.raceSeconds * 1'000'000'000LL);
    EXPECT_EQ(rows[0].hits.size(), 5u);
    // An upload counts misses and a row counts hits, out of five shots a stage: one miss is shown
    // as 4 hits.
    EXPECT_EQ(rows[0].hits[0], 5 - fast.misses[0]);

    const auto rating = game::RatingsAdapter::adaptArray(s.get("users/ratings", {{"", ""}}).json);
    EXPECT_EQ(names(rating), (std::vector<std::string>{"Bob", "Cara", "Ann"}));
    // With three players on one track the points are 30, 20 and 10, so even Bob and Cara, who tie
    // on time, differ in rating.
    EXPECT_GT(rating[0].rating, rating[1].rating);

    const Reply ghost = s.get("results/ghost", {{"track_id", "1"}});
    ASSERT_TRUE(ghost.json.HasMember("ghost_trajectory")) << ghost.body;
    // Bob and Cara sent the same ghost, so this proves that the fastest run was chosen, not whose
    // it was.
    EXPECT_EQ(std::string(ghost.json["ghost_trajectory"].GetString()), fast.ghost);
    // Nobody has raced on track 2, and a board without runs gives no ghost.
    EXPECT_FALSE(s.get("results/ghost", {{"track_id", "2"}}).json.HasMember("ghost_trajectory"));

    s.db().reading([&](server::Tx& tx) {
        // Sorting by id gives upload order: the shortened run first, then the one without a ghost.
        // Each keeps the reason it was not counted.
        const server::SqlResult left = tx.exec("SELECT verdict FROM results WHERE counted = 0 ORDER BY id");
        ASSERT_EQ(left.rows.size(), 2u);
        EXPECT_EQ(left.rows[0].text(0), "time does not match the ghost");
        EXPECT_EQ(left.rows[1].text(0), "no ghost");
        // Only the three bests keep their ghosts.
        EXPECT_EQ(tx.one("SELECT COUNT(*) FROM results WHERE ghost IS NOT NULL")->integer(0), 3);
    });
}

TEST_P(ServerRacesTest, UploadsNeedASignedInPlayerAndAKnownTrack) {
    RunningServer s(GetParam());
    const server::RecordedRun run = runsOf(2).front();
    // An unknown token is a 401, while the faults below come from a signed-in player and are
    // answered with a message.
    EXPECT_EQ(s.post("results", uploadOf(run, "not-a-token")).status, 401);
    const std::string ann = s.signUp("ann@example.org", "Ann");
    Params upload = uploadOf(run, ann);
    upload["track_id"] = "99";
    EXPECT_TRUE(s.post("results", upload).hasMessage());
    // The valid track goes back in before the next fault, so that a message cannot come from the
    // earlier one.
    upload["track_id"] = "2";
    // The id belongs to nobody in this test. uploadOf() sends -1 instead, which the server
    // accepts.
    upload["user_id"] = "12345";
    EXPECT_TRUE(s.post("results", upload).hasMessage());
    upload.erase("user_id");
    // Seconds are what is left after whole minutes, so 75 is out of range even though it could be
    // read as a time.
    upload["seconds"] = "75";
    EXPECT_TRUE(s.post("results", upload).hasMessage());
}

TEST_P(ServerRacesTest, CompetitionsOpenCloseAndAwardTheirPrizesOnce) {
    RunningServer s(GetParam());
    // The start lies a minute ahead, so the same competition can be tried before, during and after
    // its run just by moving the clock.
    const int64_t start = s.clock + 60;
    server::CompetitionSpec cup{
        2,
        "Cup",
        20,
        start,
        start + 3600,
        {{1, 3, 500, "500 coins", "for the winner"}, {2, 1, 0, "Skis", "a pair of skis"}}};
    // Written straight to the database, because the test needs a competition with known times and
    // prizes.
    const int64_t id = server::addCompetition(s.db(), cup);
    const auto runs = runsOf(2);
    const std::string ann = s.signUp("ann@example.org", "Ann"), bob = s.signUp("bob@example.org", "Bob");

    const auto listed = game::CompetitionAdapter::adaptArray(s.get("competitions", {{"", ""}}).json);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, id);
    EXPECT_EQ(listed[0].trackId, 2);
    EXPECT_EQ(listed[0].price, 20);
    // The server keeps seconds and the game's data nanoseconds, hence the factor.
    EXPECT_EQ(listed[0].dtEnd, (start + 3600) * 1'000'000'000LL);
    ASSERT_EQ(listed[0].prizes.size(), 2u);
    EXPECT_EQ(listed[0].prizes[1].position, 2);
    // The second prize carries no coins and is read as a physical one; the phone calls below
    // depend on that.
    EXPECT_TRUE(listed[0].prizes[1].physical);
    EXPECT_EQ(listed[0].prizes[0].value, 500);

    EXPECT_TRUE(s.post("results", uploadOf(runs.front(), ann, id)).hasMessage());  // not started
    s.clock = start + 10;
    // Ann sends the slow run while the board is empty and is first; Bob's fast run then takes the
    // place from her.
    EXPECT_EQ(s.post("results", uploadOf(runs.back(), ann, id)).json["user_position"].GetInt(), 1);
    EXPECT_EQ(s.post("results", uploadOf(runs.front(), bob, id)).json["user_position"].GetInt(), 1);
    const Reply running = s.get("competitions/check/" + std::to_string(id), {});
    EXPECT_FALSE(running.json["finished"].GetBool());
    // While the race is still on nobody has won anything, so Ann's phone number is refused. The
    // same request succeeds after the end.
    EXPECT_EQ(s.get("users/phone", {{"phone", "12345678901"}, {"token", ann}}, "/v2/").hasMessage(), true);

    // The end is exclusive: at exactly start + 3600 an upload is already refused.
    s.clock = start + 3600;
    EXPECT_TRUE(s.post("results", uploadOf(runs.front(), ann, id)).hasMessage());  // over
    // Asked twice on purpose. The second check must give the same answer and must not award the
    // prizes again, which the row count below confirms.
    for (int i = 0; i < 2; ++i) {
        const Reply done = s.get("competitions/check/" + std::to_string(id), {});
        EXPECT_TRUE(done.json["finished"].GetBool());
        EXPECT_EQ(game::CompetitionAdapter::adapt(done.json["competition"]).id, id);
        EXPECT_EQ(names(game::ResultsAdapter::adaptArray(done.json)),
                  (std::vector<std::string>{"Bob", "Ann"}));
    }
    s.db().reading([&](server::Tx& tx) {
        const server::SqlResult awards = tx.exec(
            "SELECT u.first_name, a.place FROM prize_awards a JOIN users u ON u.id = a.user_id ORDER BY "
            "a.place");
        // One award for each of the two places; a second round of awards would show here as extra
        // rows.
        ASSERT_EQ(awards.rows.size(), 2u);
        EXPECT_EQ(awards.rows[0].text(0), "Bob");
        EXPECT_EQ(awards.rows[1].text(0), "Ann");
    });
    // A finished competition leaves the list, although its check call and its ghost still work.
    EXPECT_TRUE(game::CompetitionAdapter::adaptArray(s.get("competitions", {{"", ""}}).json).empty());
    // The physical prize asks for the winner's phone, once; a coin prize needs none.
    const Reply phone = s.get("users/phone", {{"phone", "12345678901"}, {"token", ann}}, "/v2/");
    EXPECT_FALSE(phone.hasMessage()) << phone.body;
    EXPECT_TRUE(phone.json.HasMember("info"));
    EXPECT_TRUE(s.get("users/phone", {{"phone", "12345678901"}, {"token", ann}}, "/v2/").hasMessage());
    // Bob won coins, so he has no prize that waits for a phone number.
    EXPECT_TRUE(s.get("users/phone", {{"phone", "12345678901"}, {"token", bob}}, "/v2/").hasMessage());
    EXPECT_TRUE(s.get("users/phone", {{"phone", "1234"}, {"token", ann}}, "/v2/").hasMessage());

    const Reply ghost = s.get("results/ghost", {{"competition_id", std::to_string(id)}});
    // The ghost asked for by competition is its winner's, and it is still kept after the end.
    EXPECT_EQ(std::string(ghost.json["ghost_trajectory"].GetString()), runs.front().ghost);
}

TEST_P(ServerRacesTest, ASeededServerHasRivalsOnEveryTrackAndARunningCompetition) {
    RunningServer s(GetParam());
    const server::SeedOutcome first =
        server::seed(s.db(), servertest::shippedCourses(), FROSTVALE_SEED_RUNS, s.clock);
    EXPECT_TRUE(first.seeded) << first.summary;
    // Seeding a database that is already seeded reports false, so it can be called again without
    // adding everything twice.
    EXPECT_FALSE(server::seed(s.db(), servertest::shippedCourses(), FROSTVALE_SEED_RUNS, s.clock).seeded);
    EXPECT_GE(game::RatingsAdapter::adaptArray(s.get("users/ratings", {{"", ""}}).json).size(), 2u);
    // Goes through the catalogue rather than fixed ids, so a newly added course must have a seeded
    // run too.
    for (const auto& [trackId, course] : servertest::shippedCourses().all())
        EXPECT_TRUE(s.get("results/ghost", {{"track_id", std::to_string(trackId)}})
                        .json.HasMember("ghost_trajectory"))
            << trackId;
    const auto competitions = game::CompetitionAdapter::adaptArray(s.get("competitions", {{"", ""}}).json);
    ASSERT_EQ(competitions.size(), 1u);
    EXPECT_FALSE(competitions[0].prizes.empty());
    // The start may not lie after the server's clock, so the competition is already running when
    // listed.
    EXPECT_LE(competitions[0].dtBeg, s.clock * 1'000'000'000LL);
}

// A row of a table names its run, and the run's ghost comes back by that id while it is a
// counted best; a failed, replaced or unknown run gives a message instead.
TEST_P(ServerRacesTest, ARowsRunIsWatchedByItsResultIdOnlyWhileItIsACountedBest) {
    RunningServer s(GetParam());
    const auto runs = runsOf(1);
    const server::RecordedRun &fast = runs.front(), &slow = runs.back();
    const std::string ann = s.signUp("ann@example.org", "Ann"), bob = s.signUp("bob@example.org", "Bob");
    ASSERT_FALSE(s.post("results", uploadOf(slow, ann)).hasMessage());
    server::RecordedRun forged = fast;
    // Bob's first run claims 30 seconds less than its ghost shows, so it is stored but not
    // counted. His slow run afterwards becomes his only best.
    forged.raceSeconds -= 30;
    ASSERT_FALSE(s.post("results", uploadOf(forged, bob)).hasMessage());
    ASSERT_FALSE(s.post("results", uploadOf(slow, bob)).hasMessage());
    const Reply board = s.post("results", uploadOf(fast, ann));  // Ann's slow run is replaced

    const auto rows = game::ResultsAdapter::adaptArray(board.json);
    // Ann is first with the fast run. Bob's place comes from the slow one, although the forged
    // time would have beaten hers.
    ASSERT_EQ(names(rows), (std::vector<std::string>{"Ann", "Bob"}));
    const auto rating = game::RatingsAdapter::adaptArray(s.get("users/ratings", {{"", ""}}).json);
    ASSERT_EQ(names(rating), (std::vector<std::string>{"Ann", "Bob"}));
    // With a single track raced, a player's best run overall and on the board are the same, so
    // both tables must name the same id.
    EXPECT_EQ(rating[0].resultId, rows[0].resultId);  // the overall row's best run
    EXPECT_EQ(rating[1].resultId, rows[1].resultId);

    const Reply watched = s.get("results/ghost", {{"result_id", std::to_string(rows[0].resultId)}});
    ASSERT_FALSE(watched.hasMessage()) << watched.body;
    EXPECT_EQ(std::string(watched.json["ghost_trajectory"].GetString()), fast.ghost);
    EXPECT_EQ(watched.json["track_id"].GetInt(), 1);
    // A run from a track board names its track alone.
    EXPECT_FALSE(watched.json.HasMember("competition_id"));
    const game::RatingsItem run = game::ResultsAdapter::adapt(watched.json["result"]);
    EXPECT_EQ(run.name, "Ann");
    EXPECT_EQ(run.resultId, rows[0].resultId);
    EXPECT_EQ(run.time, fast.raceSeconds * 1'000'000'000LL);
    EXPECT_EQ(run.hits.size(), 5u);

    int64_t failedId = 0, replacedId = 0;
    s.db().reading([&](server::Tx& tx) {
        // Only the forged run has counted = 0, so the query finds exactly one row.
        failedId = tx.one("SELECT id FROM results WHERE counted = 0")->integer(0);
        replacedId = tx.one("SELECT MIN(id) FROM results")->integer(0);  // Ann's slow run
    });
    // Each case is a different way to miss a ghost, and the exact message is checked so that one
    // refusal cannot stand in for another. The last case uses a valid id and still fails, because
    // a second selector was sent with it.
    const struct {
        Params params;
        const char* message;
    } refused[] = {
        {{{"result_id", std::to_string(failedId)}}, "This run was not counted"},
        {{{"result_id", std::to_string(replacedId)}}, "This run's ghost is no longer kept"},
        {{{"result_id", "999999"}}, "No such run"},
        {{{"result_id", "x"}}, "Not a number: result_id"},
        {{{"result_id", std::to_string(rows[0].resultId)}, {"track_id", "1"}},
         "A run's ghost is asked for by its result_id alone"},
    };
    for (const auto& c : refused) {
        const Reply r = s.get("results/ghost", c.params);
        // These refusals are ordinary answers with a message, even for an id that does not exist.
        EXPECT_EQ(r.status, 200);
        ASSERT_TRUE(r.hasMessage()) << r.body;
        EXPECT_EQ(std::string(r.json["message"].GetString()), c.message);
        EXPECT_FALSE(r.json.HasMember("ghost_trajectory"));
    }
    // Without a result_id the call is the board's best ghost, as it always was.
    EXPECT_EQ(std::string(s.get("results/ghost", {{"track_id", "1"}}).json["ghost_trajectory"].GetString()),
              fast.ghost);
}

// The overall rating as its rules define it, from every best, for the kept one to be held to.
std::vector<game::RatingsItem> recomputedRating(server::Database& db) {
    std::vector<game::RatingsItem> out;
    db.reading([&](server::Tx& tx) {
        // A run earns 10 * (players on the board - place + 1) points, so a board of three gives
        // 30, 20 and 10. Equal scores are split by the lower result_id, the earlier upload. The
        // filter on 'track:' keeps competition boards out of the rating.
        const char* const ranked =
            "WITH ranked AS (SELECT user_id, result_id, 10 * (COUNT(*) OVER (PARTITION BY board)"
            " - ROW_NUMBER() OVER (PARTITION BY board ORDER BY score, result_id) + 1) AS points"
            " FROM bests WHERE board LIKE 'track:%') ";
        // Players with equal sums are ordered by user id. That leaves no order to chance, so the
        // caller can compare row by row.
        for (const server::SqlRow& r :
             tx.exec(std::string(ranked) + "SELECT user_id, SUM(points) FROM ranked GROUP BY user_id ORDER "
                                           "BY SUM(points) DESC, user_id")
                 .rows) {
            // The run shown for a player is the one that earned most: with 30 points on one track
            // and 20 on another it is the first. On equal points the earlier result wins.
            const auto best =
                tx.one(std::string(ranked) +
                           "SELECT result_id FROM ranked WHERE user_id = ? ORDER BY points DESC, "
                           "result_id LIMIT 1",
                       {r.integer(0)});
            // Only the three members that the test compares are filled in.
            game::RatingsItem row;
            row.userId = static_cast<int>(r.integer(0));
            row.rating = static_cast<int>(r.integer(1));
            row.resultId = best->integer(0);
            out.push_back(row);
        }
    });
    return out;
}

TEST_P(ServerRacesTest, TheKeptRatingEqualsOneRecomputedFromEveryBest) {
    RunningServer s(GetParam());
    std::vector<std::string> players;
    for (const char* name : {"Ann", "Bob", "Cara", "Dan", "Eve"})
        players.push_back(s.signUp(std::string(name) + "@example.org", name));
    // New bests, better bests, slower runs and ties on two tracks, in an order no rule foresees.
    for (int i = 0; i < 24; ++i) {
        const std::vector<server::RecordedRun> runs = runsOf(1 + i % 2);
        // Steps through the runs from the slowest towards faster ones and wraps around: i = 0, 1,
        // 2, 3 go 0, 1, 3, 5 places back from the end, modulo the number of runs. The remainder is
        // at most size - 1, so the index cannot fall below 0.
        const server::RecordedRun& run = runs[(runs.size() - 1) - (i * 5 / 3) % runs.size()];
        // Multiplying by 3 modulo 5 visits the players as Ann, Dan, Bob, Eve, Cara. Together with
        // the alternating tracks the pattern repeats every 10 uploads, so 24 of them bring each
        // player to each track at least twice.
        const Reply r = s.post("results", uploadOf(run, players[(i * 3) % players.size()]));
        ASSERT_FALSE(r.hasMessage()) << r.body;
        const auto kept = game::RatingsAdapter::adaptArray(s.get("users/ratings", {{"", ""}}).json);
        // Recomputed after every upload and not just at the end, so a wrong update shows at the
        // upload that caused it.
        const auto recomputed = recomputedRating(s.db());
        // Stops the test on a difference in size, as the loop below uses one index for both lists.
        ASSERT_EQ(kept.size(), recomputed.size()) << "after upload " << i;
        for (size_t row = 0; row < kept.size(); ++row) {
            EXPECT_EQ(kept[row].userId, recomputed[row].userId) << "after upload " << i << ", row " << row;
            EXPECT_EQ(kept[row].rating, recomputed[row].rating) << "after upload " << i << ", row " << row;
            EXPECT_EQ(kept[row].resultId, recomputed[row].resultId)
                << "after upload " << i << ", row " << row;
        }
        // The table an upload answers carries the same ratings.
        for (const auto& tableRow : game::ResultsAdapter::adaptArray(r.json)) {
            // The table is in the order of its own track, not of the rating, so the player is
            // looked up by id.
            const auto same = std::find_if(recomputed.begin(), recomputed.end(),
                                           [&](const auto& k) { return k.userId == tableRow.userId; });
            // Every player on the table has a counted best and therefore a rating; the check also
            // keeps the next line from reading past the end.
            ASSERT_NE(same, recomputed.end());
            EXPECT_EQ(tableRow.rating, same->rating) << "after upload " << i;
        }
    }
}

// Both backends must give the same places and ratings, so every test runs once on each.
INSTANTIATE_TEST_SUITE_P(Databases, ServerRacesTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
