#pragma once
// The system-library stand-in: wall clock, 32-bit random source, local date/time formatting.
// Each can be replaced by tests (setClock/setRandom/setTimeFormatter; an empty function puts
// the real one back); resetSystem() restores all three. The calls may be made from any thread
// and during static initialisation; replace the hooks only while no worker runs. A replacement
// is called on whatever thread asks, so it must be thread-safe if workers use it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace engine::sys {

/// Wall-clock (real-time) time point in nanoseconds since the Unix epoch.
int64_t nowNanos();
/// Wall-clock time in whole seconds since the Unix epoch (nowNanos() / 10^9, truncated).
int64_t nowSeconds();
/// A 32-bit random number.
uint32_t random32();
/// Formats seconds since the epoch as local time with strftime's format ("" for an empty
/// format or a result beyond a few kilobytes).
std::string formatLocalTime(const std::string& format, int64_t seconds);

void setClock(std::function<int64_t()> nanos);
void setRandom(std::function<uint32_t()> random);
void setTimeFormatter(std::function<std::string(const std::string&, int64_t)> formatter);
void resetSystem();

/// A clock that moves only when told to; installs itself on construction, restores the
/// real clock on destruction. For tests and the headless driver. advance/set on one thread
/// while workers read the time is safe (the time is atomic); one ManualClock at a time.
class ManualClock {
public:
    explicit ManualClock(int64_t startNanos = 1'700'000'000'000'000'000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(int64_t nanos) { now_.fetch_add(nanos, std::memory_order_relaxed); }
    void set(int64_t nanos) { now_.store(nanos, std::memory_order_relaxed); }
    int64_t now() const { return now_.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> now_;
};

}  // namespace engine::sys
