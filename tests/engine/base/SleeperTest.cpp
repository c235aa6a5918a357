#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "engine/base/System.h"

namespace {

namespace sys = engine::sys;

constexpr int64_t kMs = 1'000'000;

// A worker that wakes every `step` and writes down the clock time of each turn.
class TickingWorker {
public:
    explicit TickingWorker(int64_t step) : step_(step) {
        thread_ = std::thread([this] {
            while (sleeper_.sleepFor(step_)) {
                // Plain (not atomic) on purpose: under a manual clock the main thread only reads
                // this after advance() returned, which is ordered after the turn.
                times_.push_back(sys::nowNanos());
            }
        });
    }
    ~TickingWorker() { stop(); }
    void stop() {
        sleeper_.interrupt();
        if (thread_.joinable()) thread_.join();
    }
    const std::vector<int64_t>& times() const { return times_; }

private:
    int64_t step_;
    sys::Sleeper sleeper_;  // made before the thread, as the contract asks
    std::vector<int64_t> times_;
    std::thread thread_;
};

TEST(SleeperTest, UnderAManualClockTurnsComeInsideAdvanceAtFixedTimes) {
    sys::ManualClock clock(0);
    TickingWorker worker(100 * kMs);
    // Frames of 1/60 s: each advance returns only after the turns it made due have run.
    for (int frame = 1; frame <= 60; ++frame) {
        clock.advance(frame * 1'000'000'000LL / 60 - (frame - 1) * 1'000'000'000LL / 60);
        EXPECT_EQ(worker.times().size(), static_cast<size_t>(clock.now() / (100 * kMs))) << frame;
    }
    worker.stop();
    ASSERT_EQ(worker.times().size(), 10u);
    // The schedule is kept from one deadline to the next, so each turn is at the first frame on
    // or after a whole 100 ms.
    EXPECT_EQ(worker.times()[0], 100'000'000);
    EXPECT_EQ(worker.times()[9], 1'000'000'000);
}

TEST(SleeperTest, AZeroSleepWaitsForTheNextAdvanceAndALongJumpGivesNoBurst) {
    sys::ManualClock clock(0);
    std::atomic<int> turns{0};
    sys::Sleeper sleeper;
    std::thread worker([&] {
        while (sleeper.sleepFor(0)) {
            turns.fetch_add(1);
            if (!sleeper.sleepFor(100 * kMs)) break;
            turns.fetch_add(1);
        }
    });
    clock.advance(1);
    // The zero sleep resumed, then the 100 ms one is still to come.
    EXPECT_EQ(turns.load(), 1);
    clock.advance(10'000 * kMs);
    // Ten seconds at once: the 100 ms wait ends, the zero wait ends, and the next 100 ms wait
    // is counted from now, not from the missed slots.
    EXPECT_EQ(turns.load(), 3);
    sleeper.interrupt();
    worker.join();
}

TEST(SleeperTest, InterruptEndsAWaitAtOnceOnEitherClock) {
    for (bool manual : {false, true}) {
        std::optional<sys::ManualClock> clock;
        if (manual) clock.emplace(0);
        sys::Sleeper sleeper;
        std::atomic<int> results{-1};
        std::thread worker([&] {
            const bool first = sleeper.sleepFor(3600'000 * kMs);  // an hour: only the interrupt ends it
            const bool later = sleeper.sleepFor(0);
            results.store((first ? 1 : 0) + (later ? 2 : 0));
        });
        sleeper.interrupt();
        worker.join();
        EXPECT_EQ(results.load(), 0) << (manual ? "manual" : "real");
    }
}

}  // namespace
