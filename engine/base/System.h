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
#include <vector>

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

class Sleeper;

/// A clock that moves only when told to; installs itself on construction, restores the
/// real clock on destruction. For tests and the headless driver. advance/set on one thread
/// while workers read the time is safe (the time is atomic); one ManualClock at a time.
///
/// Workers that wait through a Sleeper made while the clock is installed run in step with it:
/// they resume only inside advance() or set(), and those return only when every such worker
/// is waiting again for a time still to come (or has gone). So a worker's turns fall between
/// frames, at fixed clock times, whatever the machine's speed: a run is deterministic.
class ManualClock {
public:
    explicit ManualClock(int64_t startNanos = 1'700'000'000'000'000'000);
    /// A Sleeper still registered is interrupted (its sleeps return false from then on).
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    /// Moves the time on, then lets the due workers run their turns and waits for them.
    /// Call it from one thread (the main thread); never from a worker that sleeps on it.
    void advance(int64_t nanos);
    void set(int64_t nanos);
    int64_t now() const { return now_.load(std::memory_order_relaxed); }

private:
    friend class Sleeper;
    void runTurns();

    std::atomic<int64_t> now_;
    std::vector<Sleeper*> sleepers_;  // guarded by the sleepers' hub lock (System.cpp)
    bool advancing_ = false;          // guarded by the hub lock
};

/// A worker thread's waits on the wall clock. Made by the owner on its thread just before it
/// starts the worker, used by the worker, destroyed by the owner after the worker has ended.
///
/// sleepFor(n) waits until n nanoseconds after the end of the previous wait's time (after the
/// construction, for the first): the waits keep a steady schedule. A wait that ends late by n
/// or more (a long jump of the clock, a stopped process) goes on from the time it ended instead
/// of catching up in a burst. On the real clock it blocks for that long. Under a ManualClock
/// installed at construction it resumes only inside the clock's advance/set once the clock has
/// reached that time (so a sleepFor(0) waits for the next advance), and the schedule then
/// depends on the clock's times only, not on when the worker began to wait. interrupt() ends a
/// wait at once, from any thread, and makes every later one return false at once too.
class Sleeper {
public:
    Sleeper();
    ~Sleeper();
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    /// The worker thread. True when the time came; false when interrupted.
    bool sleepFor(int64_t nanos);
    /// Any thread.
    void interrupt();

private:
    friend class ManualClock;
    enum class State { Running, Waiting };

    ManualClock* clock_;            // guarded by the hub lock; null on the real clock or once it went
    State state_ = State::Running;  // guarded by the hub lock (manual clock only)
    bool interrupted_ = false;      // guarded by the hub lock
    int64_t deadline_ = 0;          // the schedule: manual nanos, or steady-clock nanos
};

}  // namespace engine::sys
