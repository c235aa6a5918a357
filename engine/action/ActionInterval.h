#pragma once
// An action that takes a fixed time: `duration` seconds from its first step to its end (0 for
// an action that happens at once, like a call-back). Subclasses apply a progress from 0 to 1;
// the last step always applies exactly 1, so end values are exact.
//
// Time: the first step after startWithTarget counts (an action run before a frame has moved by
// that frame's dt at its end). Elapsed time is summed in double precision and the end is reached
// within kTimeEpsilon (engine/base/FrameTime.h), so 60 steps of 1/60 s finish a 1 s action.
// Main thread only.

#include "engine/action/Action.h"
#include "engine/base/FrameTime.h"

namespace engine {

class ActionInterval : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_); }
    /// Seconds since the start, at most the duration.
    double getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    ActionInterval* clone() const override = 0;

    /// Moves the action to `elapsed` seconds after its start (clamped to the duration) and
    /// applies it. For composite actions (sequence, spawn, repeat) that drive their parts.
    void advanceTo(double elapsed);

protected:
    bool initWithDuration(float duration);
    /// Applies the state at `elapsed` seconds; the default applies update(progress).
    virtual void apply(double elapsed);
    /// Applies the progress t in [0, 1].
    virtual void update(float /*t*/) {}

private:
    double duration_ = 0;
    double elapsed_ = 0;
};

}  // namespace engine
