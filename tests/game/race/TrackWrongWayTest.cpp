// The wrong-way checker: the packed positions, the check and its streaks (run without a thread),
// the worker under the headless clock (one check per second, at the same frames on every run),
// stopping it, and a report that arrives after its checker has gone.

#include "game/race/TrackWrongWay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/MainQueue.h"
#include "tests/support/Headless.h"

using namespace game;

namespace {

// A square loop, counter-clockwise: right along the bottom, up the right side, left along the
// top, down the left side.
std::vector<engine::Vec2> squareRoute() {
    return {{100, 100}, {900, 100}, {900, 900}, {100, 900}};
}

class TrackWrongWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainQueue::i().drain();
        checker_ = std::make_unique<TrackWrongWay>(squareRoute());
        checker_->onReport = [this](bool wrong) { reports_.push_back(wrong); };
    }
    void TearDown() override {
        checker_.reset();
        engine::MainQueue::i().drain();
    }
    // One check after a step from `from` by `step`, its reports delivered.
    void checkMove(engine::Vec2 from, engine::Vec2 step) {
        checker_->updatePosition(from);
        checker_->updatePosition(from + step);
        checker_->runCheck();
        engine::MainQueue::i().drain();
    }

    std::unique_ptr<TrackWrongWay> checker_;
    std::vector<bool> reports_;
};

TEST_F(TrackWrongWayTest, PositionsPackAsTruncatedUnsignedCoordinates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        engine::Vec2 p;
        uint64_t packed;
    } cases[] = {
        {{10.7f, 20.2f}, (10ull << 32) | 20},   {{-5, 3}, 3}, {{7, -0.5f}, 7ull << 32}, {{nan, 1}, 1},
        {{5e9f, -1e30f}, 0xFFFF'FFFFull << 32}, {{0, 0}, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TrackWrongWay::pack(c.p), c.packed) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(TrackWrongWay::unpack((10ull << 32) | 20), engine::Vec2(10, 20));
}

TEST_F(TrackWrongWayTest, ThreeChecksInARowSetAndClearTheVerdictWithOneReportEach) {
    // Near the bottom-left corner the course runs right (+x).
    const engine::Vec2 at(150, 100);
    checkMove(at, {-10, 0});  // against it
    checkMove(at, {-10, 1});
    EXPECT_TRUE(reports_.empty());
    EXPECT_FALSE(checker_->isWrong());
    checkMove(at, {-10, -1});
    EXPECT_EQ(reports_, (std::vector<bool>{true}));
    EXPECT_TRUE(checker_->isWrong());
    checkMove(at, {-10, 0});  // a fourth bad check: still wrong, no new report
    EXPECT_EQ(reports_.size(), 1u);
    checkMove(at, {0, 10});  // 90 degrees: changes nothing, breaks no streak
    checkMove(at, {10, 0});
    checkMove(at, {10, 5});
    EXPECT_EQ(reports_.size(), 1u);
    checkMove(at, {10, -5});
    EXPECT_EQ(reports_, (std::vector<bool>{true, false}));
    EXPECT_FALSE(checker_->isWrong());
}

TEST_F(TrackWrongWayTest, TheNearestRoutePointGivesTheDirectionAndTheLoopCloses) {
    // Near {100, 900}, the last point, the course runs down to the first (-y).
    // Every third check of a streak reports, also a "right way" that was right already.
    for (int i = 0; i < 3; ++i) checkMove({110, 880}, {0, -20});
    EXPECT_EQ(reports_, (std::vector<bool>{false}));
    for (int i = 0; i < 3; ++i) checkMove({110, 880}, {0, 20});
    EXPECT_EQ(reports_, (std::vector<bool>{false, true}));
    // Near {900, 100} the course runs up (+y).
    for (int i = 0; i < 3; ++i) checkMove({890, 120}, {0, 20});
    EXPECT_EQ(reports_, (std::vector<bool>{false, true, false}));
}

TEST_F(TrackWrongWayTest, StandingStillOrNoSecondPositionChangesNothing) {
    for (int i = 0; i < 5; ++i) {
        checker_->runCheck();  // no position yet
        checkMove({150, 100}, {0, 0});
        checkMove({150, 100}, {0.3f, 0.9f});  // less than a unit: packs the same
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(TrackWrongWayTest, AReportQueuedBeforeTheCheckerGoesDoesNothing) {
    for (int i = 0; i < 3; ++i) {
        checker_->updatePosition({150, 100});
        checker_->updatePosition({140, 100});
        checker_->runCheck();
    }
    ASSERT_EQ(engine::MainQueue::i().pending(), 1u);
    checker_.reset();
    EXPECT_EQ(engine::MainQueue::i().drain(), 1);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(TrackWrongWayTest, TheWorkerChecksOncePerSecondOfClockAtTheSameFramesEveryRun) {
    std::vector<int> firstRun;
    for (int attempt = 0; attempt < 3; ++attempt) {
        testsupport::Headless run;
        auto checker = std::make_unique<TrackWrongWay>(squareRoute());
        std::vector<int> reportFrames;
        checker->onReport = [&](bool wrong) { reportFrames.push_back(wrong ? run.frames() : -run.frames()); };
        checker->start();
        // Skiing left along the bottom (the course runs right) for four seconds, then right.
        float x = 400;
        for (int frame = 1; frame <= 480; ++frame) {
            x += frame <= 240 ? -1 : 1;
            checker->updatePosition({x, 100});
            run.runFrames(1);
        }
        checker->stop();
        EXPECT_FALSE(checker->isRunning());
        // Checks at frames 1 (no previous position yet), 61, 121, 181: the third bad one at
        // 181; good ones from 241, the third at 361.
        EXPECT_EQ(reportFrames, (std::vector<int>{181, -361})) << attempt;
        if (attempt == 0) firstRun = reportFrames;
        EXPECT_EQ(reportFrames, firstRun);
        // Stopped while waiting: starting again gives fresh streaks.
        checker->start();
        checker->stop();
    }
}

}  // namespace
