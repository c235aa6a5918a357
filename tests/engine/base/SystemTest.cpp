/*
 * Checks the replaceable system services: the clock, the random source and the local time
 * formatter, each with an injected function and with the real one. Injected functions are
 * process-wide state, so the fixture resets them after its tests. ManualClock installs itself for
 * the length of a scope and gives the clock back when it is destroyed.
 */
#include "engine/base/System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>

namespace {

namespace sys = engine::sys;

int64_t realNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class SystemHooksTest : public ::testing::Test {
protected:
    void TearDown() override { sys::resetSystem(); }
};

TEST_F(SystemHooksTest, TheRealClockIsTheWallClock) {
    const int64_t before = realNanos();
    const int64_t now = sys::nowNanos();
    const int64_t seconds = sys::nowSeconds();
    const int64_t after = realNanos();
    // The readings are taken between two real ones, so the bounds hold however slowly the test
    // runs.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_GE(seconds, before / 1'000'000'000);
    EXPECT_LE(seconds, after / 1'000'000'000);
}

TEST_F(SystemHooksTest, AnInjectedClockDrivesBothReadings) {
    int64_t t = 1'999'999'999;
    // The lambda holds t by reference, so changing t below moves the clock without another
    // setClock call.
    sys::setClock([&t] { return t; });
    EXPECT_EQ(sys::nowNanos(), 1'999'999'999);
    EXPECT_EQ(sys::nowSeconds(), 1) << "whole seconds are truncated";
    t = 5'000'000'000;
    EXPECT_EQ(sys::nowSeconds(), 5);
    sys::setClock(nullptr);
    EXPECT_GT(sys::nowNanos(), 1'600'000'000'000'000'000) << "an empty function restores the real clock";
}

TEST_F(SystemHooksTest, AnInjectedRandomSourceAndReset) {
    uint32_t next = 7;
    sys::setRandom([&next] { return next++; });
    EXPECT_EQ(sys::random32(), 7u);
    EXPECT_EQ(sys::random32(), 8u);
    sys::resetSystem();
    std::set<uint32_t> seen;
    for (int i = 0; i < 64; ++i) seen.insert(sys::random32());
    // Among 64 draws of 32 bits a repeat is very unlikely, so the margin of a few values keeps
    // this from failing by chance.
    EXPECT_GT(seen.size(), 60u) << "the real source is back";
    // Two draws took it from 7 to 9; the 64 draws after the reset left it alone.
    EXPECT_EQ(next, 9u);
}

TEST_F(SystemHooksTest, AnInjectedTimeFormatter) {
    sys::setTimeFormatter(
        [](const std::string& format, int64_t seconds) { return format + "@" + std::to_string(seconds); });
    EXPECT_EQ(sys::formatLocalTime("%H:%M", 60), "%H:%M@60");
}

// Sets TZ for the test and restores it.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        // old_ stays empty when TZ was unset, and the destructor then removes the variable instead
        // of setting it.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(SystemHooksTest, TheRealFormatterUsesLocalTime) {
    {
        TimeZone utc("UTC0");
        EXPECT_EQ(sys::formatLocalTime("%Y-%m-%d %H:%M:%S", 0), "1970-01-01 00:00:00");
        EXPECT_EQ(sys::formatLocalTime("%Y%m%d-%H%M%S", 1'700'000'000), "20231114-221320");
    }
    {
        // POSIX zone strings count hours west of UTC as positive, so -3 means three hours ahead
        // and the epoch reads 03:00.
        TimeZone moscow("MSK-3");
        EXPECT_EQ(sys::formatLocalTime("%H:%M", 0), "03:00");
    }
}

TEST_F(SystemHooksTest, TheRealFormatterHandlesEmptyAndLongResults) {
    TimeZone utc("UTC0");
    EXPECT_EQ(sys::formatLocalTime("", 0), "");
    std::string format;
    for (int i = 0; i < 300; ++i) format += "%Y";
    // 300 copies of a four-digit year make 1200 characters. strftime returns 0 both for an empty
    // result and for a buffer that is too small, which is why both cases are tested here.
    EXPECT_EQ(sys::formatLocalTime(format, 0).size(), 1200u);
}

TEST(ManualClockTest, MovesOnlyWhenToldAndRestoresTheRealClock) {
    {
        sys::ManualClock clock(1'000);
        EXPECT_EQ(sys::nowNanos(), 1'000);
        EXPECT_EQ(sys::nowNanos(), 1'000);
        clock.advance(16'666'667);
        EXPECT_EQ(sys::nowNanos(), 16'667'667);
        EXPECT_EQ(clock.now(), 16'667'667);
        clock.set(3'000'000'000);
        EXPECT_EQ(sys::nowSeconds(), 3);
    }
    const int64_t real = realNanos();
    // The tolerance is 1e9 ns, one second, which covers the time between the two readings.
    EXPECT_NEAR(static_cast<double>(sys::nowNanos()), static_cast<double>(real), 1e9);
}

TEST(ManualClockTest, StartsAtAFixedDefault) {
    sys::ManualClock clock;
    EXPECT_EQ(sys::nowNanos(), 1'700'000'000'000'000'000);
}

}  // namespace
