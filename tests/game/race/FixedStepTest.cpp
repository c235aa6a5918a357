// The race's and the range's clock of physics: whole steps of 1/60 s by the time that passed.

#include "game/race/FixedStep.h"

#include <gtest/gtest.h>

using game::FixedStep;

namespace {

// The steps given over a second of frames at the rate, frame by frame.
std::vector<int> aSecondAt(int fps) {
    FixedStep steps;
    std::vector<int> given;
    for (int frame = 0; frame < fps; ++frame) given.push_back(steps.advance(1.0f / static_cast<float>(fps)));
    return given;
}

TEST(FixedStepTest, SixtyFramesASecondStepOnceEveryFrameForAWholeRace) {
    FixedStep steps;
    for (int frame = 0; frame < 60 * 60 * 20; ++frame) ASSERT_EQ(steps.advance(1.0f / 60.0f), 1) << frame;
}

TEST(FixedStepTest, EveryRateStepsSixtyTimesASecondCarryingTheRemainder) {
    for (int fps : {30, 45, 60, 90, 120, 144}) {
        int total = 0;
        for (int n : aSecondAt(fps)) total += n;
        EXPECT_EQ(total, 60) << fps << " fps";
    }
    EXPECT_EQ(aSecondAt(30), std::vector<int>(30, 2));
    const std::vector<int> at120 = aSecondAt(120);
    EXPECT_EQ(at120[0], 0);
    EXPECT_EQ(at120[1], 1);
}

TEST(FixedStepTest, AStallIsCaughtUpAFewStepsAFrameAndALongOneIsNotOwedForEver) {
    FixedStep steps;
    EXPECT_EQ(steps.advance(0.1f), FixedStep::kMaxStepsPerFrame);  // six steps due
    EXPECT_EQ(steps.advance(0), 2);
    EXPECT_EQ(steps.advance(0), 0);
    int after = 0;
    for (int n = steps.advance(30.0f); n > 0; n = steps.advance(0)) after += n;
    EXPECT_EQ(after, 15) << "a quarter of a second at the most";
    EXPECT_EQ(steps.advance(-1.0f), 0);
    steps.advance(0.01f);
    steps.reset();
    EXPECT_EQ(steps.pending(), 0);
}

}  // namespace
