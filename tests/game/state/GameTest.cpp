/*
 * Drives the single Game object through its states and checks the time arithmetic that hangs on
 * them. Time comes from a manual clock that moves when a test sets or advances it, so expected
 * durations are exact nanosecond sums rather than tolerances. Game outlives each test, which is
 * why the fixture resets it on both sides and the table-driven tests reset it again for each row.
 * A test usually starts a race, moves the clock between calls, then reads the state, the duration
 * or the stored fields.
 */
#include "game/state/Game.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/System.h"

using namespace game;

namespace {

// One second in nanoseconds, the unit of the clock, startTime and getDuration. addTimePenalty and
// startSeconds work in whole seconds instead.
constexpr int64_t kSecond = 1'000'000'000;

class GameTest : public ::testing::Test {
protected:
    // The clock member is built before SetUp and destroyed after TearDown, so both resets run
    // while the manual clock exists.
    void SetUp() override { game().reset(); }
    void TearDown() override { game().reset(); }
    static Game& game() { return *Game::i(); }

    // Starts at 1000 s rather than 0, so a recorded start time can be told from a cleared field.
    engine::sys::ManualClock clock_{1'000 * kSecond};
};

TEST_F(GameTest, IsOneObject) {
    EXPECT_EQ(Game::i(), Game::i());
}

// Each row drives the game into a state, then makes one call and checks where it ends.
struct GuardCase {
    const char* name;
    // Runs straight after a reset, so an empty function means the call is made in Wait.
    std::function<void(Game&)> setUp;
    std::function<void(Game&)> call;
    int expectedState;
};

void toPlay(Game& g) {
    g.start(Game::Track);
}
void toPause(Game& g) {
    g.start(Game::Track);
    g.pause();
}
// Goes through Play because finish is ignored in Wait and in Pause.
void toFinish(Game& g) {
    g.start(Game::Track);
    g.finish();
}

TEST_F(GameTest, CallsOutsideTheirStateDoNothing) {
    // The table mixes ignored calls with the allowed moves, such as abort in Pause. A row compares
    // the state alone, so "start in Play" would pass even if the race began anew; the next test
    // covers that through startTime and part.
    const GuardCase cases[] = {
        {"start in Wait", [](Game&) {}, [](Game& g) { g.start(Game::Shoot); }, Game::Play},
        {"start in Play", toPlay, [](Game& g) { g.start(Game::Shoot); }, Game::Play},
        {"pause in Wait", [](Game&) {}, [](Game& g) { g.pause(); }, Game::Wait},
        {"pause in Finish", toFinish, [](Game& g) { g.pause(); }, Game::Finish},
        {"resume in Play", toPlay, [](Game& g) { g.resume(); }, Game::Play},
        {"resume in Pause", toPause, [](Game& g) { g.resume(); }, Game::Play},
        {"finish in Pause", toPause, [](Game& g) { g.finish(); }, Game::Pause},
        {"finish in Wait", [](Game&) {}, [](Game& g) { g.finish(); }, Game::Wait},
        {"abort in Play", toPlay, [](Game& g) { g.abort(); }, Game::Play},
        {"abort in Pause", toPause, [](Game& g) { g.abort(); }, Game::Abort},
        {"abort in Finish", toFinish, [](Game& g) { g.abort(); }, Game::Finish},
        {"reset in Finish", toFinish, [](Game& g) { g.reset(); }, Game::Wait},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        game().reset();
        c.setUp(game());
        c.call(game());
        EXPECT_EQ(game().state, c.expectedState);
    }
}

TEST_F(GameTest, StartInPlayKeepsTheFirstStartAndPart) {
    game().start(Game::Track);
    const int64_t started = game().startTime;
    // Without this step a second start would record the same 1000 s and go unnoticed; now it would
    // give 1005 s.
    clock_.advance(5 * kSecond);
    game().start(Game::Shoot);
    EXPECT_EQ(game().startTime, started);
    EXPECT_EQ(game().part, Game::Track);
}

TEST_F(GameTest, LapsAndShootResultsCountOnlyInPlay) {
    game().cntLoopsInc();  // Wait
    game().addShootResult(5);
    EXPECT_EQ(game().cntLoops, -1);
    EXPECT_TRUE(game().shootResults.empty());

    game().start(Game::Track);
    game().cntLoopsInc();
    game().addShootResult(4);
    game().addShootResult(2);
    game().pause();
    game().cntLoopsInc();
    game().addShootResult(1);

    // The count begins at -1, so the one call made in Play brings it to 0. The calls in Wait and
    // Pause would have made it 2.
    EXPECT_EQ(game().cntLoops, 0);
    EXPECT_EQ(game().shootResults, (std::vector<int32_t>{4, 2}));
}

// Played time is 20 s + 40 s, the penalty adds 12 s and the 10 s pause adds nothing, which gives
// 72 s.
TEST_F(GameTest, PenaltyCountsAndPausesDoNot) {
    game().start(Game::Track);
    clock_.advance(20 * kSecond);
    game().pause();
    clock_.advance(10 * kSecond);  // paused: not race time
    game().resume();
    game().addTimePenalty(12);  // one missed shot
    clock_.advance(40 * kSecond);
    game().finish();
    EXPECT_EQ(game().getDuration(), 72 * kSecond);
}

// In Pause the duration is measured up to pauseTime: 30 s played plus 24 s of penalty is 54 s,
// however far the clock moves afterwards.
TEST_F(GameTest, DurationWhilePausedEndsAtThePause) {
    game().start(Game::Track);
    clock_.advance(30 * kSecond);
    game().addTimePenalty(24);
    game().pause();
    clock_.advance(100 * kSecond);  // the intermediate time stays put while the result is shown
    EXPECT_EQ(game().getDuration(), 54 * kSecond);
}

// The pauses come at 1003 s and 1010 s, and the resume at 1010 s. If the second call replaced
// pauseTime, the resume would see a pause of no length and the result would be 11 s instead of 3 s
// + 1 s.
TEST_F(GameTest, SecondPauseKeepsTheFirstPauseTime) {
    game().start(Game::Track);
    clock_.advance(3 * kSecond);
    game().pause();
    const int64_t firstPause = game().pauseTime;
    clock_.advance(7 * kSecond);
    game().pause();
    EXPECT_EQ(game().pauseTime, firstPause);
    game().resume();
    clock_.advance(1 * kSecond);
    game().finish();
    EXPECT_EQ(game().getDuration(), 4 * kSecond);  // the whole 7 s pause is excluded
}

TEST_F(GameTest, StartSecondsTruncateAndFollowEveryMove) {
    struct Case {
        const char* name;
        std::function<void(Game&, engine::sys::ManualClock&)> run;
        int32_t expected;
    };
    const Case cases[] = {
        {"start 0.9 s after a whole second", [](Game& g, engine::sys::ManualClock&) { g.start(Game::Track); },
         1000},
        {"penalty",
         [](Game& g, engine::sys::ManualClock&) {
             g.start(Game::Track);
             g.addTimePenalty(12);
         },
         988},
        {"resume after 0.2 s",
         [](Game& g, engine::sys::ManualClock& c) {
             g.start(Game::Track);
             g.pause();
             c.advance(kSecond / 5);
             g.resume();
         },
         1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().reset();
        // With the start at 1000.9 s, a penalty moves it back to 988.9 s, kept as 988, and a 0.2 s
        // pause moves it on to 1001.1 s, kept as 1001. Truncating before adding the pause would
        // give 1000, so the fraction has to survive until the end.
        clock_.set(1000 * kSecond + 900'000'000);
        c.run(game(), clock_);
        EXPECT_EQ(game().startSeconds, c.expected);
    }
}

TEST_F(GameTest, ResetDropsTheCoinsListenerAndWhatItHolds) {
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    game().onCoinsChanged = [owner] { ++*owner; };
    // From here the listener's captured copy is the last owner, so the weak pointer expires
    // exactly when the listener itself is destroyed.
    owner.reset();
    ASSERT_FALSE(watch.expired());
    game().coins = 7;
    game().reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(game().onCoinsChanged);
    EXPECT_EQ(game().coins, 0);
}

TEST_F(GameTest, ResetLeavesStartTimeAndClearsTheRest) {
    // Shoot, a total of 5 and the recorded result all differ from the values after a reset, so a
    // field that was not restored shows up.
    game().start(Game::Shoot);
    const int64_t started = game().startTime;
    game().cntLoopsTotal = 5;
    game().cntLoopsInc();
    game().addShootResult(3);
    game().finish();
    game().reset();
    EXPECT_EQ(game().startTime, started);
    EXPECT_EQ(game().startSeconds, 0);
    EXPECT_EQ(game().finishTime, 0);
    EXPECT_EQ(game().pauseTime, 0);
    EXPECT_EQ(game().part, Game::Track);
    EXPECT_EQ(game().cntLoops, -1);
    EXPECT_EQ(game().cntLoopsTotal, 3);
    EXPECT_TRUE(game().shootResults.empty());
}

TEST_F(GameTest, PartSwitchesInAnyState) {
    game().pswitch(Game::Shoot);
    EXPECT_EQ(game().part, Game::Shoot);
    // This start sets the part back to Track, so the switch that follows has something to change
    // while paused.
    toPause(game());
    game().pswitch(Game::Shoot);
    EXPECT_EQ(game().part, Game::Shoot);
    EXPECT_EQ(game().state, Game::Pause);
}

TEST_F(GameTest, StateLabels) {
    EXPECT_STREQ(Game::stateLabel(Game::Wait), "Game state: Wait");
    EXPECT_STREQ(Game::stateLabel(Game::Play), "Game state: Play");
    EXPECT_STREQ(Game::stateLabel(Game::Pause), "Game state: Pause");
    EXPECT_STREQ(Game::stateLabel(Game::Finish), "Game state: Finish");
    EXPECT_STREQ(Game::stateLabel(Game::Abort), "Game state: Abort");
    // A number outside the five states yields an empty string, not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(Game::stateLabel(9), "");
}

}  // namespace

namespace {

// The race clock shows the race's own time, truncated: a start 0.9 s after a whole second of
// the wall clock must not make it a second ahead of the time the result shows.
TEST_F(GameTest, TheRaceTimeInWholeSecondsAgreesWithTheResultAtTheSecondBoundaries) {
    // Subtracting whole wall-clock seconds would show 1 as soon as 1000.9 s turns into 1001 s,
    // only 0.1 s into the race. The difference must be taken in nanoseconds and truncated last.
    const struct {
        int64_t elapsed;  // ns since the start
        long shown;
    } cases[] = {{0, 0},
                 {99'999'999, 0},
                 {100'000'000, 0},  // the wall clock's second turns here
                 {kSecond - 1, 0},
                 {kSecond, 1},
                 {60 * kSecond - 1, 59},
                 {60 * kSecond, 60},
                 {215 * kSecond + kSecond / 2, 215}};
    for (const auto& c : cases) {
        // The previous row left the clock advanced, so it is put back before start records it.
        clock_.set(1'000 * kSecond + 900'000'000);
        game().reset();
        game().start(Game::Track);
        clock_.advance(c.elapsed);
        EXPECT_EQ(Game::wholeSeconds(game().getRaceTime()), c.shown) << c.elapsed;
        game().pause();  // what the range's overlay shows
        EXPECT_EQ(Game::wholeSeconds(game().getDuration()), c.shown) << c.elapsed;
        // finish does nothing in Pause, so the race must be resumed first. The clock stands still
        // across these calls, so all four readings have to agree.
        game().resume();
        game().finish();  // what the result shows
        EXPECT_EQ(Game::wholeSeconds(game().getDuration()), c.shown) << c.elapsed;
        EXPECT_EQ(Game::wholeSeconds(game().getRaceTime()), c.shown) << c.elapsed;
    }
    game().reset();
    // reset leaves startTime as it was, so the race time can't be just the clock minus startTime.
    EXPECT_EQ(game().getRaceTime(), 0) << "no race time before the start";
}

}  // namespace
