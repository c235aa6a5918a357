#include "desktop/FramePacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using desktop::FramePacer;

constexpr uint64_t kHz = 1'000'000;  // a microsecond counter
constexpr double kInterval = 1.0 / 60;
constexpr uint64_t kStep = 16'667;  // one interval in ticks

TEST(FramePacerTest, FramesOnTimeAreDueOneIntervalApartAndCoverExactlyTheInterval) {
    FramePacer pacer(kHz);
    pacer.restart(1000);
    EXPECT_EQ(pacer.secondsUntilDue(1000), 0);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(1000, kInterval), kInterval);
    // Whatever the display's rate, the next frame waits for its own deadline.
    EXPECT_NEAR(pacer.secondsUntilDue(1000 + 6'944), (kStep - 6'944) / 1e6, 1e-9);  // a 144 Hz tick later
    EXPECT_EQ(pacer.secondsUntilDue(1000 + kStep), 0);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(1000 + kStep + 50, kInterval), kInterval);
}

TEST(FramePacerTest, SmallOversleepsDoNotAddUp) {
    FramePacer pacer(kHz);
    pacer.restart(0);
    uint64_t now = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // Each wait ends 300 us late, yet the deadlines keep the rhythm.
        now = static_cast<uint64_t>(frame) * kStep + (frame ? 300 : 0);
        ASSERT_EQ(pacer.secondsUntilDue(now), 0) << frame;
        pacer.beginFrame(now, kInterval);
    }
    // After 600 frames the next deadline is 600 intervals from the start, not 600 × 300 us later.
    EXPECT_NEAR(pacer.secondsUntilDue(now), (600 * kStep - now) / 1e6, 1e-9);
}

TEST(FramePacerTest, AStallRestartsTheScheduleInsteadOfABurstAndItsStepIsCapped) {
    FramePacer pacer(kHz);
    pacer.restart(0);
    pacer.beginFrame(0, kInterval);
    // The window was dragged for 2 s: one frame covers the time (capped), no catch-up burst follows.
    const uint64_t late = 2'000'000;
    EXPECT_DOUBLE_EQ(pacer.beginFrame(late, kInterval), FramePacer::kMaxFrameSeconds);
    EXPECT_GT(pacer.secondsUntilDue(late), 0.016);
    // A frame 5 ms late covers those 5 ms more than the interval.
    const uint64_t next = late + kStep + 5'000;
    EXPECT_NEAR(pacer.beginFrame(next, kInterval), (kStep + 5'000) / 1e6, 1e-9);
}

TEST(FramePacerTest, ARestartAfterAStopStartsAtOnceWithAPlainInterval) {
    FramePacer pacer(kHz);
    pacer.restart(0);
    pacer.beginFrame(0, kInterval);
    pacer.restart(9'000'000);  // back from the background 9 s later
    EXPECT_EQ(pacer.secondsUntilDue(9'000'000), 0);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(9'000'000, kInterval), kInterval);
}

}  // namespace
