#pragma once
// The wrong-way checker of a race: a worker thread that, about once a second, compares the
// direction of the skier's last movement with the course's direction at the nearest point of
// the course's route, and tells the race scene when the skier has run against the course
// for three checks in a row (and again when it has run with it for three). The race scene
// shows or hides "sprWrongWay" on each report.
//
// One check (runCheck): with p = previous and c = current position (both set, and different),
// i = the route point nearest to p (the later one on a tie), d = route[i+1] - route[i] (the
// route is a loop: route[0] - route[i] for the last), a = the angle between c - p and d in
// degrees. a < 80 is a good check, a > 100 a bad one, in between nothing changes. The third
// good check in a row clears the verdict, the third bad one sets it; each queues one report.
//
// The worker runs a check, then waits ten times 100 ms (looking at the stop request before
// each wait), and again. Its waits go through the engine's clock (engine::sys::Sleeper): on
// the real clock it runs about once a second; under a ManualClock (tests, the headless driver)
// it runs exactly once per second of clock time, inside the clock's advance, so a scripted race
// gives the same verdicts on every run. stop() interrupts the wait: it blocks the caller for at
// most the check that may be running.
//
// Reports run on the main thread (engine::MainQueue) and call onReport with the verdict as it
// stands when they run. A report still queued when the checker is destroyed does nothing.
//
// Threads: construction, start, stop, updatePosition, onReport and destruction on the main
// thread; the checks on the worker while it runs (runCheck on the calling thread while no
// worker runs, for tests). Shared: previous_ and current_ (atomic words, written by
// updatePosition, read by the check), the stop request (atomic), the verdict (atomic, written by
// the check, read by the reports), the route (read-only after construction).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine::sys {
class Sleeper;
}

namespace game {

class TrackWrongWay {
public:
    using ReportCallback = std::function<void(bool wrong)>;

    /// Over the course's route (CourseRecord::route).
    explicit TrackWrongWay(std::vector<engine::Vec2> route);
    /// Stops the worker first; queued reports then do nothing.
    ~TrackWrongWay();
    TrackWrongWay(const TrackWrongWay&) = delete;
    TrackWrongWay& operator=(const TrackWrongWay&) = delete;

    /// Starts the worker with fresh good and bad counters; nothing when it runs already.
    void start();
    /// Ends the worker and waits for it; nothing when none runs. The positions, the verdict and
    /// what the reports showed survive a stop.
    void stop();
    bool isRunning() const { return worker_.joinable(); }

    /// Every frame while the race is on the track: previous = current, current = p packed.
    void updatePosition(engine::Vec2 p);

    /// One check (see the file comment), queuing a report when the verdict changes.
    void runCheck();
    bool isWrong() const { return channel_->wrong.load(); }

    /// A position as one word: x in the high and y in the low 32 bits, each truncated toward
    /// zero to an unsigned integer; negative (and not-a-number) coordinates pack as 0, those
    /// beyond the 32-bit range as its largest value. 0 means "no position yet".
    static uint64_t pack(engine::Vec2 p);
    static engine::Vec2 unpack(uint64_t word);

    /// Told each queued verdict on the main thread; empty drops the reports.
    ReportCallback onReport;

private:
    // What a queued report reaches; it lives as long as the checker, reports hold it weakly.
    struct Channel {
        explicit Channel(TrackWrongWay* o) : owner(o) {}
        TrackWrongWay* owner;
        std::atomic<bool> wrong{false};
    };

    void work();
    void queueReport();

    std::vector<engine::Vec2> route_;
    std::shared_ptr<Channel> channel_;
    std::atomic<uint64_t> current_{0};
    std::atomic<uint64_t> previous_{0};
    std::atomic<bool> stopRequested_{false};
    int good_ = 0;  // the worker's streaks (or runCheck's caller's); reset by start()
    int bad_ = 0;
    std::unique_ptr<engine::sys::Sleeper> sleeper_;  // the worker's waits, while it runs
    std::thread worker_;
};

}  // namespace game
