#include "desktop/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace desktop {

FramePacer::FramePacer(uint64_t ticksPerSecond) : frequency_(std::max<uint64_t>(ticksPerSecond, 1)) {}

void FramePacer::restart(uint64_t now) {
    due_ = now;
    previous_ = now;
    started_ = false;
}

double FramePacer::secondsUntilDue(uint64_t now) const {
    if (now >= due_) return 0;
    return static_cast<double>(due_ - now) / static_cast<double>(frequency_);
}

double FramePacer::beginFrame(uint64_t now, double intervalSeconds) {
    const uint64_t interval = toTicks(intervalSeconds);
    double seconds = intervalSeconds;
    if (started_) {
        // The frame covers the time since the previous one; on schedule that is the interval
        // (to within a tick), which is then handed over exactly.
        const uint64_t elapsed = now - previous_;
        const uint64_t lateBy = now > due_ ? now - due_ : 0;
        if (lateBy > frequency_ / 1000)
            seconds = static_cast<double>(elapsed) / static_cast<double>(frequency_);
    }
    seconds = std::min(seconds, kMaxFrameSeconds);
    started_ = true;
    previous_ = now;
    // The next deadline keeps the rhythm; a frame later than a whole interval restarts it.
    due_ += interval;
    if (now >= due_) due_ = now + interval;
    return seconds;
}

uint64_t FramePacer::toTicks(double seconds) const {
    return static_cast<uint64_t>(std::llround(seconds * static_cast<double>(frequency_)));
}

}  // namespace desktop
