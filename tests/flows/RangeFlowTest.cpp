// The range the whole way, through the headless driver: shooting practice from the main menu's
// "Пристрелка" through the tip, a series of five shots with the breath held, the series'
// overlay, a restart and the way back; a race stage's coins, penalties, the way back to the race
// and quitting from its pause; the scripted player's hit rates; the same script giving the same
// series on every run.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/System.h"
#include "engine/scene/Node.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/race/TrackScene.h"
#include "game/screens/main/MainScene.h"
#include "game/shoot/ShootBullets.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootMarks.h"
#include "game/shoot/ShootScene.h"
#include "game/shoot/ShootTargets.h"
#include "game/state/Game.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"
#include "tools/sim/RangeFeel.h"
#include "tools/sim/RangePlayer.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

class RangeFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { start(); }

    game::ShootScene* range() const { return sim::RangePlayer::shownRange(*driver_); }
    std::string shown(const char* path) const { return game::nodeText(driver_->findNode(path)); }
};

TEST_F(RangeFlowTest, PracticeFromTheMenuThroughTheTipAFullSeriesARestartAndBack) {
    ASSERT_EQ(runScript("frames 30\n"
                        "tap nodeCenter/butFireadj\n"
                        "frames 30\n"
                        "tap butGo\n"
                        "frames 30\n"
                        "expect-log ----------> push : <ShootScene\n"),
              0)
        << driver_->error();
    ASSERT_NE(range(), nullptr);
    // The aimed shots below are to hit: a strong wind (which blows a centred shot off) is
    // restarted away through the pause overlay, as a player may.
    for (int tries = 0; tries < 10 && (range()->getWind() == -2 || range()->getWind() == 2); ++tries) {
        ASSERT_EQ(runScript("tap butPause\ntap nodePane/butRestart\nexpect-log pause -> restart\n"), 0)
            << driver_->error();
    }
    ASSERT_NE(range()->getWind() * range()->getWind(), 4);
    const int64_t start = game::Game::i()->startTime;
    EXPECT_EQ(game::Game::i()->state, game::Game::Play);
    EXPECT_EQ(shown("nodeBullets/txtBullsCnt"), "5");

    // Three shots aimed with the breath held, one more at a target that is down already (a
    // miss) and one fired as the sight swings, breathing.
    ASSERT_EQ(runScript("shoot 0\n"
                        "shoot 1\n"
                        "shoot 4\n"
                        "shoot 0\n"
                        "frames 20\n"
                        "tap nodeFireCtrl/sprFireNorm\n"),
              0)
        << driver_->error();
    EXPECT_EQ(shown("nodeBullets/txtBullsCnt"), "0");
    const game::ShootTargets::TargetsResult result = range()->getTargets()->result;
    EXPECT_EQ(result.hitsMask & 0b10011, 0b10011) << out_.str();  // the aimed shots hit
    const int misses = 5 - result.hitsCnt;
    EXPECT_GE(misses, 1);
    ASSERT_EQ(runScript("frames 160\n"
                        "expect-log RESTRAIN SCENE INIT\n"),
              0)
        << driver_->error();

    // The overlay: the fallen targets, their coins, the time with 12 s for every miss.
    for (int i = 0; i < 5; ++i) {
        engine::Node* mark = driver_->findNode("nodePane/sprTarg" + std::to_string(i));
        ASSERT_NE(mark, nullptr) << i;
        EXPECT_EQ(mark->isVisible(), ((result.hitsMask >> i) & 1) != 0) << i;
    }
    EXPECT_EQ(shown("nodePane/txtCoinsVal"), std::to_string(game::ShootTargets::coinsFor(result.hitsCnt)));
    const int64_t played = game::Game::i()->finishTime - start;
    const long seconds = static_cast<long>((played + misses * 12 * kSecond) / kSecond);
    EXPECT_EQ(game::Game::i()->getDuration(), played + misses * 12 * kSecond);
    EXPECT_EQ(shown("nodePane/txtTimeMin"), std::to_string(seconds / 60));
    char sec[4];
    std::snprintf(sec, sizeof sec, "%02ld", seconds % 60);
    EXPECT_EQ(shown("nodePane/txtTimeSec"), sec);

    // Restart: a fresh series in the same scene.
    game::ShootScene* same = range();
    ASSERT_EQ(runScript("tap nodePane/butRestart\n"
                        "expect-log CLICK -> 1\n"
                        "frames 2\n"),
              0)
        << driver_->error();
    EXPECT_EQ(range(), same);
    EXPECT_EQ(shown("nodeBullets/txtBullsCnt"), "5");
    EXPECT_EQ(range()->getTargets()->result.hitsCnt, 0);
    EXPECT_FALSE(driver_->findNode("nodePane/sprTarg0"));  // the overlay is gone
    EXPECT_EQ(game::Game::i()->state, game::Game::Play);

    // Quit through the pause overlay: back to the main menu.
    ASSERT_EQ(runScript("tap butPause\n"
                        "tap nodePane/butQuit\n"
                        "expect-log O_O\n"
                        "frames 30\n"),
              0)
        << driver_->error();
    EXPECT_EQ(game::Game::i()->state, game::Game::Abort);
    EXPECT_EQ(range(), nullptr);
    EXPECT_NE(dynamic_cast<game::MainScene*>(game::Navigator::i()->top()), nullptr);
    EXPECT_EQ(game::Navigator::i()->size(), 1u);
}

TEST_F(RangeFlowTest, TheOverlaysQuitAlsoGoesBackToTheMenu) {
    ASSERT_EQ(runScript("frames 30\n"
                        "tap butFireadj\n"
                        "frames 30\n"
                        "tap butClose\n"  // the tip's close button starts practice too
                        "frames 30\n"
                        "series\n"
                        "tap nodePane/butQuit\n"
                        "frames 30\n"),
              0)
        << driver_->error();
    EXPECT_EQ(game::Game::i()->state, game::Game::Finish);
    EXPECT_EQ(range(), nullptr);
    EXPECT_EQ(game::Navigator::i()->size(), 1u);
}

// In a strong wind the scripted player, aiming at each target's centre in turn, is blown off:
// every shot leaves a puff where it landed, and after the series each shot's number stands at
// its puff and under the target it was aimed at (green for a hit, red for a miss). The next
// series starts clean.
TEST_F(RangeFlowTest, EveryShotLeavesAPuffAndTheSeriesShowsWhichTargetEachWasAimedAt) {
    ASSERT_TRUE(run("frames 30\ntap butFireadj\nframes 30\ntap butGo\nframes 30\n"));
    ASSERT_NE(range(), nullptr);
    for (int tries = 0; tries < 30 && range()->getWind() != 2 && range()->getWind() != -2; ++tries)
        ASSERT_TRUE(run("tap butPause\ntap nodePane/butRestart\nframes 2\n"));
    ASSERT_EQ(range()->getWind() * range()->getWind(), 4);
    game::ShootMarks* marks = range()->getMarks();
    ASSERT_NE(marks, nullptr);
    const float windShift = range()->getGun()->windCorr();
    for (int target = 0; target < 3; ++target) {
        ASSERT_TRUE(run("shoot " + std::to_string(target) + "\n"));
        ASSERT_EQ(marks->shots().size(), static_cast<size_t>(target) + 1);
        const game::ShootMarks::Shot& shot = marks->shots().back();
        EXPECT_EQ(shot.aimedAt, target);
        // Carried off the target aimed at by the wind, by more than its hit radius.
        EXPECT_GT(std::fabs(shot.landed.x - range()->getTargets()->targetCentre(target).x), 25) << target;
        EXPECT_EQ(shot.landed.x > range()->getTargets()->targetCentre(target).x, windShift > 0);
        EXPECT_EQ(marks->markCount(), static_cast<size_t>(target) + 1) << "a puff a shot, no numbers yet";
    }
    ASSERT_TRUE(run("shoot 3\nshoot 4\nframes 70\n"));
    ASSERT_EQ(marks->shots().size(), 5u);
    int misses = 0;
    for (const game::ShootMarks::Shot& shot : marks->shots()) misses += !shot.hit;
    EXPECT_GE(misses, 3);
    EXPECT_EQ(misses, 5 - game::Game::i()->shootResults.back());
    EXPECT_EQ(marks->markCount(), 15u) << "five puffs, then each shot's number twice";
    ASSERT_TRUE(run("wait nodePane/butRestart 300\ntap nodePane/butRestart\nframes 2\n"));
    EXPECT_EQ(marks->shots().size(), 0u);
    EXPECT_EQ(marks->markCount(), 0u);
}

TEST_F(RangeFlowTest, ARaceStageAddsItsCoinsAndPenaltiesResumesTheRaceAndQuitsToTheMenu) {
    ASSERT_EQ(runScript("frames 30\n"
                        "tap nodeCenter/butTraining\n"
                        "frames 30\n"
                        "tap butGo\n"
                        "frames 300\n"),  // the countdown: Go at 3 s
              0)
        << driver_->error();
    auto* race = dynamic_cast<game::TrackScene*>(game::Navigator::i()->top());
    ASSERT_NE(race, nullptr);
    game::Game& game = *game::Game::i();
    ASSERT_EQ(game.state, game::Game::Play);

    // The autopilot skis to the lap's range; the race sends the skier into the stage.
    ASSERT_EQ(runScript("autopilot on\nwait nodeFireCtrl 7200\n"), 0) << driver_->error();
    ASSERT_NE(range(), nullptr);
    EXPECT_FALSE(range()->isPractice());
    EXPECT_EQ(game.part, game::Game::Shoot);
    const int coins = game.coins;
    const int64_t start = game.startTime;
    // Three aimed shots (hits unless the wind is strong), then two at targets already down.
    ASSERT_EQ(
        runScript(
            "shoot 0\nshoot 1\nshoot 2\nshoot 0\nshoot 1\nframes 160\nexpect-log RESTRAIN SCENE INIT\n"),
        0)
        << driver_->error();
    const int hits = range()->getTargets()->result.hitsCnt;
    EXPECT_LE(hits, 3);
    if (range()->getWind() != -2 && range()->getWind() != 2) {
        EXPECT_EQ(hits, 3);
    }
    EXPECT_EQ(game.state, game::Game::Pause);
    EXPECT_EQ(game.coins, coins + game::ShootTargets::coinsFor(hits));
    EXPECT_EQ(start - game.startTime, (5 - hits) * 12 * kSecond);
    EXPECT_EQ(game.shootResults.back(), hits);
    // The race is a training race: its coins are counted, but never paid, and the overlay
    // says so.
    EXPECT_EQ(shown("nodePane/txtCoinsVal"), "нет (тренировка)");
    EXPECT_FALSE(driver_->findNode("nodePane/butRestart")->isVisible());

    ASSERT_EQ(runScript("tap nodePane/butResume\nexpect-log finish -> Resume\nframes 2\n"), 0)
        << driver_->error();
    EXPECT_EQ(game::Navigator::i()->top(), race);
    EXPECT_EQ(range(), nullptr);
    EXPECT_EQ(game.state, game::Game::Play);
    EXPECT_EQ(game.part, game::Game::Track);
    const int64_t racing = engine::sys::nowNanos() - game.startTime;
    driver_->runFrames(60);
    EXPECT_EQ(engine::sys::nowNanos() - game.startTime, racing + kSecond);  // the race clock runs on

    // The next range: quit from its pause overlay aborts the race and goes back to the menu.
    ASSERT_EQ(runScript("wait nodeFireCtrl 7200\ntap butPause\ntap nodePane/butQuit\nexpect-log pause -> "
                        "quit\nframes 30\n"),
              0)
        << driver_->error();
    EXPECT_EQ(game.state, game::Game::Abort);
    EXPECT_EQ(game::Navigator::i()->size(), 1u);
    EXPECT_NE(dynamic_cast<game::MainScene*>(game::Navigator::i()->top()), nullptr);
}

TEST_F(RangeFlowTest, TheScriptedPlayerHitsInCalmAndLightWindAndIsBlownOffByStrongWind) {
    sim::setPlayerBreath(0, 0);
    std::string why;
    const std::optional<sim::FeelReport> report = sim::measureRangeFeel(*driver_, 4, &why);
    ASSERT_TRUE(report) << why;
    for (const sim::WindStats& level : report->levels) {
        EXPECT_GE(level.series, 4) << level.wind;
        if (level.wind == -2 || level.wind == 2) {
            EXPECT_LE(level.hitRate(), 0.6) << level.wind;
        } else {
            EXPECT_GE(level.hitRate(), 0.7) << level.wind;
        }
    }
}

TEST_F(RangeFlowTest, TheSameScriptShootsTheSameSeriesOnEveryRun) {
    const std::string script =
        "frames 30\ntap butFireadj\nframes 30\ntap butGo\nframes 30\n"
        "series\ntap nodePane/butRestart\nseries\ntap nodePane/butRestart\nseries\n";
    ASSERT_EQ(runScript(script), 0) << driver_->error();
    const std::vector<std::string> first = outputLinesWith("series:");
    ASSERT_EQ(first.size(), 3u);
    start();
    ASSERT_EQ(runScript(script), 0) << driver_->error();
    EXPECT_EQ(outputLinesWith("series:"), first);
}

}  // namespace
