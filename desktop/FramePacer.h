#pragma once
// Keeps the frame interval the game asked for (Director::setAnimationInterval), whatever the
// display's refresh rate: the desktop program does not rely on vertical sync, it waits for
// each frame's deadline itself. Deadlines follow one another by exactly one interval, so
// small oversleeps do not add up; after a stall longer than one interval (a dragged window, a
// debugger) the schedule starts again from now instead of running a burst of catch-up frames.
//
// Plain arithmetic over a tick counter (SDL_GetPerformanceCounter in the program, any counter
// in tests). One thread.

#include <cstdint>

namespace desktop {

class FramePacer {
public:
    /// ticksPerSecond: the counter's frequency (SDL_GetPerformanceFrequency).
    explicit FramePacer(uint64_t ticksPerSecond);

    /// Starts the schedule: the first frame is due at `now`. Called at start and whenever the
    /// frame loop restarts after a stop, so the time away is not one long frame.
    void restart(uint64_t now);
    /// Seconds until the next frame is due (0 when it is due or late).
    double secondsUntilDue(uint64_t now) const;
    /// Records that a frame starts at `now` (call when secondsUntilDue(now) is 0) with the given
    /// interval in seconds, and returns the time the frame covers: seconds since the previous
    /// frame, at most kMaxFrameSeconds; exactly the interval for a frame run on time.
    double beginFrame(uint64_t now, double intervalSeconds);

    /// The longest time step handed to the game at once.
    static constexpr double kMaxFrameSeconds = 0.25;

private:
    uint64_t toTicks(double seconds) const;

    uint64_t frequency_;
    uint64_t due_ = 0;       // when the next frame is due
    uint64_t previous_ = 0;  // when the previous frame started
    bool started_ = false;   // false until the first frame after restart()
};

}  // namespace desktop
