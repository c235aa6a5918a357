// The race's rules without a node: the lap rule and the stages, the coins, the reward at the
// finish, what the upload says, the experience, morale and training after the race, and the
// speed training of the force control. They work on the record of the race (Game) and the
// profile (User) of a fresh game.

#include "game/race/RaceSession.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/state/Game.h"
#include "tests/game/state/UserFixture.h"

using namespace game;

namespace {

using Lap = RaceSession::Lap;

// An empty optional leaves the key out of the record altogether, so the tests can tell a missing
// entry from one that holds a value.
engine::ValueMap track(std::optional<engine::Value> coins, std::optional<engine::Value> idServer) {
    engine::ValueMap record;
    if (coins) record["coins"] = *coins;
    if (idServer) record["id_server"] = *idServer;
    return record;
}

// The profile is set up before the game and taken down after it, so the race record is reset while
// the profile's fixture is still in place.
class RaceSessionTest : public usertest::UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        Game::resetForTests();
    }
    void TearDown() override {
        Game::resetForTests();
        UserFixture::TearDown();
    }
    // Asks for the instance at each call, so no reference is kept across a reset.
    static Game& game() { return *Game::i(); }
    // A race in Play with `laps` laps counted and `stages` stages shot.
    static void racing(int laps, int stages) {
        // The laps are written after the start, so they hold whatever the start itself sets. A
        // count of -1 stands for a race whose first crossing is still to come. Stages add to the
        // results already there, which is why the looping tests reset the game before each case.
        game().start(Game::Track);
        game().cntLoops = laps;
        for (int n = 0; n < stages; ++n) game().addShootResult(5);
    }

    // Race time moves only when a test advances this clock, which lets a duration be compared
    // exactly.
    engine::sys::ManualClock clock_{1'000'000'000'000};
    // Not a training race, 10 coins for the track, the server's id as a text, and -1 for no
    // competition.
    RaceSession ordinary_{false, track(engine::Value(10), engine::Value("7")), -1};
};

// In the counted cases the stages shot are one more than the laps: 0 against -1, then 1 against 0.
// With 0 against 0 the crossing is ignored. The finish takes a touch at 2 laps and 3 stages, and
// leaves the lap count at 2.
TEST_F(RaceSessionTest, ALapCountsOnlyAfterItsStageAndTheRaceEndsAtTheCrossingAfterTheLastStage) {
    const struct {
        const char* name;
        int laps, stages;
        TrackFinishLine::PassType type;
        bool flag;
        Lap result;
        int lapsAfter;
    } cases[] = {
        {"the first crossing counts at once", -1, 0, TrackFinishLine::Pass, true, Lap::Counted, 0},
        {"a lap without its stage", 0, 0, TrackFinishLine::Pass, true, Lap::None, 0},
        {"a lap after its stage", 0, 1, TrackFinishLine::Pass, true, Lap::Counted, 1},
        {"the other way's flag", 0, 1, TrackFinishLine::Pass, false, Lap::None, 0},
        {"a touch before the last lap", 1, 2, TrackFinishLine::Touch, true, Lap::None, 1},
        {"a touch after the last stage", 2, 3, TrackFinishLine::Touch, true, Lap::Finish, 2},
        {"a touch before the last stage", 2, 2, TrackFinishLine::Touch, true, Lap::None, 2},
    };
    for (const auto& c : cases) {
        game().reset();
        racing(c.laps, c.stages);
        EXPECT_EQ(ordinary_.lapDone(c.type, c.flag), c.result) << c.name;
        EXPECT_EQ(game().cntLoops, c.lapsAfter) << c.name;
    }
    game().reset();  // Wait: nothing counts
    // The same crossing counted in the first case, also from -1 laps; here it is refused because
    // the race has not started.
    EXPECT_EQ(ordinary_.lapDone(TrackFinishLine::Pass, true), Lap::None);
    EXPECT_EQ(game().cntLoops, -1);
}

TEST_F(RaceSessionTest, AStageIsDueOncePerLapFromTheFirstCrossingOn) {
    racing(-1, 0);
    EXPECT_FALSE(ordinary_.stageDue()) << "no range before the first crossing";
    // The count goes from -1 to 0 with no stage shot, so the first one is due. Its result then
    // makes one stage for lap 0, and no other is due until the next lap.
    game().cntLoopsInc();
    EXPECT_TRUE(ordinary_.stageDue());
    // The first number goes to the shooting results, the second to the race's coins.
    ordinary_.stageFinished(4, 12);
    EXPECT_FALSE(ordinary_.stageDue()) << "the lap's stage is done";
    EXPECT_EQ(game().shootResults, std::vector<int32_t>{4});
    EXPECT_EQ(game().coins, 12);
}

TEST_F(RaceSessionTest, CoinsAreAddedAndTold) {
    int told = 0;
    game().onCoinsChanged = [&told] { ++told; };
    ordinary_.addCoins(ordinary_.coinsCost());
    EXPECT_EQ(game().coins, 2);
    EXPECT_EQ(told, 1);
    const RaceSession competition(false, track(engine::Value(10), std::nullopt), 42);
    // The coin is worth 6 in a competition against 2 in an ordinary race, so 2 + 6 gives 8.
    competition.addCoins(competition.coinsCost());
    EXPECT_EQ(game().coins, 8);
    EXPECT_EQ(told, 2);
    game().reset();  // the listener goes with the race
    // The coins still go to the record after the reset, but the counter stays at 2 because the
    // listener was dropped.
    ordinary_.addCoins(2);
    EXPECT_EQ(told, 2);
}

// The ordinary race pays the track's 10 and the 4 picked up, 14 in all. Without the track's coins,
// or in training, the 4 picked up are lost too.
TEST_F(RaceSessionTest, TheFinishPaysTheTracksCoinsAndTheRacesOnlyWhenTheTrackPays) {
    const struct {
        const char* name;
        bool training;
        std::optional<engine::Value> coins;
        int reward;
    } cases[] = {{"an ordinary race", false, engine::Value(10), 14},
                 {"a track that pays nothing", false, std::nullopt, 0},
                 {"a training race", true, engine::Value(10), 0}};
    for (const auto& c : cases) {
        game().reset();
        const RaceSession race(c.training, track(c.coins, std::nullopt), -1);
        racing(2, 3);
        race.addCoins(4);
        // Read before the reward is asked for, so the difference would also show if asking alone
        // paid anything. It is read anew for each case because the profile keeps the coins of the
        // earlier ones.
        const int before = User::i()->getCoins();
        EXPECT_EQ(race.reward(), c.reward) << c.name;
        EXPECT_EQ(race.finish(), c.reward) << c.name;
        EXPECT_EQ(game().state, Game::Finish) << c.name;
        EXPECT_EQ(User::i()->getCoins() - before, c.reward) << c.name;
        // The first call has moved the state to Finish, and a second call must not pay again.
        EXPECT_EQ(race.finish(), 0) << c.name << ": finished already, nothing more is paid";
        EXPECT_EQ(User::i()->getCoins() - before, c.reward) << c.name;
    }
}

TEST_F(RaceSessionTest, TheUploadNamesTheTrackOrTheCompetitionWithTheRace) {
    racing(2, 3);
    // Advanced between the start and the finish, so this span is the whole duration of the race.
    clock_.advance(95'500'000'000);
    game().finish();
    ResultsItem item = ordinary_.resultsItem(14);
    EXPECT_EQ(item.trackId, 7) << "\"id_server\" stored as a text";
    EXPECT_EQ(item.competitionId, -1);
    EXPECT_EQ(item.duration, 95'500'000'000);
    EXPECT_EQ(item.hits, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(item.golds, 14);
    // The id counts only as a text: the number 7 is passed over and the track id falls back to 1.
    EXPECT_EQ(RaceSession(false, track(std::nullopt, engine::Value(7)), -1).resultsItem(0).trackId, 1)
        << "a number names no track";
    // The competition takes precedence: the track id becomes -1 although the record holds a valid
    // one.
    item = RaceSession(false, track(std::nullopt, engine::Value("7")), 42).resultsItem(0);
    EXPECT_EQ(item.trackId, -1);
    EXPECT_EQ(item.competitionId, 42);

    EXPECT_FALSE(ordinary_.uploads()) << "a guest uploads nothing";
    User::i()->setToken("token");
    EXPECT_TRUE(ordinary_.uploads());
    EXPECT_FALSE(RaceSession(true, engine::ValueMap(), -1).uploads()) << "nor does a training race";
}

// From 0.5, places 1 and 4 add 0.25 to the morale, place 7 leaves it, and place 11 brings it down
// to 0. Training changes neither morale nor experience, yet its endurance count still goes up by
// one.
TEST_F(RaceSessionTest, ThePlaceMovesExperienceAndMoraleAndEveryRaceTrainsEndurance) {
    const struct {
        const char* name;
        bool training;
        int place;
        float moraleAfter;  // from 0.5
        bool xpGrows;
    } cases[] = {{"a podium", false, 1, 0.75f, true},
                 {"fourth", false, 4, 0.75f, true},
                 {"the middle", false, 7, 0.5f, true},
                 {"eleventh", false, 11, 0.0f, true},
                 {"a training race", true, 1, 0.5f, false}};
    for (const auto& c : cases) {
        User& user = reload();
        user.setToken("token");  // a guest gains no experience
        user.setMoral(0.5f);
        // Taken after the token is set, so the comparison sees only what the rating itself adds.
        const int xp = user.getXp();
        const int endurance = user.getEndurCount();
        RaceSession(c.training, engine::ValueMap(), -1).rate(c.place);
        EXPECT_FLOAT_EQ(user.getMoral(), c.moraleAfter) << c.name;
        EXPECT_EQ(user.getXp() > xp, c.xpGrows) << c.name;
        EXPECT_EQ(user.getEndurCount(), endurance + 1) << c.name;
    }
}

TEST_F(RaceSessionTest, APressFromAFullBarDrainedBelowATenthTrainsSpeedOnce) {
    RaceSession race(false, engine::ValueMap(), -1);
    User& user = *User::i();
    const int count = user.getSpeedCount();
    // With a speed of 5, for example, this is (10 + 5) * 0.1 + 1 = 2.5.
    const float ratio = (2.0f * user.getSpeed(false) + 5.0f) * 0.1f + 1.0f;
    EXPECT_FLOAT_EQ(race.forceOn(0.5f), ratio);  // the first press of a race is armed
    EXPECT_FALSE(race.forceOff(0.2f)) << "not drained";
    EXPECT_TRUE(race.forceOff(0.05f));
    EXPECT_EQ(user.getSpeedCount(), count + 1);
    EXPECT_FALSE(race.isSpeedTrainingArmed());
    race.forceOn(0.5f);
    EXPECT_FALSE(race.forceOff(0.05f)) << "a press from half a bar does not train";
    // 0.95 is enough to count as a full bar and arms the training again, which the first press got
    // without a full bar.
    race.forceOn(0.95f);
    EXPECT_TRUE(race.isSpeedTrainingArmed());
    EXPECT_TRUE(race.forceOff(0.0f));
    EXPECT_EQ(user.getSpeedCount(), count + 2);
}

// The second argument is the square of the full deflection, 60 * 60. So 30 gives 900 / 3600 =
// 0.25, and (60, 60) gives 7200 / 3600 = 2, which is cut to 1.
TEST_F(RaceSessionTest, TheStickPushesWithTheSquareOfItsDeflectionAndTheForceWantsAThirdOfTheBar) {
    EXPECT_FLOAT_EQ(RaceSession::pushOf({30, 0}, 3600), 0.25f);
    EXPECT_FLOAT_EQ(RaceSession::pushOf({60, 60}, 3600), 1.0f);
    EXPECT_FALSE(RaceSession::forceAllowed(0, 0.3f));
    EXPECT_TRUE(RaceSession::forceAllowed(0, 0.31f));
    // With 1 as the first argument even an empty bar does not forbid the force.
    EXPECT_TRUE(RaceSession::forceAllowed(1, 0.0f));
}

}  // namespace
