#pragma once
// The race's and the range's clock of physics: the world advances in fixed steps of 1/60 s,
// as many as the time that passed asks (game time, not frames), so that a skier or a sight
// moves the same per second at 30, 60 or 120 frames a second. Every per-step constant (the
// skier's impulses, forces and drag) stays per step.
//
//   FixedStep steps;                      // in the scene
//   for (int n = steps.advance(dt); n > 0; --n) { skier; stepWorld(world); copy; ghost; }
//
// advance(dt) adds the frame's time and gives the whole steps due, the remainder carried to
// the next frame. A frame never runs more than kMaxStepsPerFrame: time beyond that is carried
// too, up to kMaxBacklog, so that a short stall is caught up within a few frames and a long
// one (the application stopped) does not make the next frames step for ever. At exactly 60
// frames a second (the headless driver) every frame is one step. Plain value; main thread.

#include "engine/base/FrameTime.h"

class b2World;

namespace game {

class FixedStep {
public:
    static constexpr float kStep = 1.0f / 60.0f;  ///< seconds per step
    static constexpr int kMaxStepsPerFrame = 4;
    static constexpr double kMaxBacklog = 0.25;  ///< seconds of steps that may wait

    /// Adds dt seconds (a negative dt counts as 0) and returns the steps to run now.
    int advance(float dt) {
        pending_ += dt > 0 ? dt : 0;
        if (pending_ > kMaxBacklog) pending_ = kMaxBacklog;
        int steps = 0;
        while (steps < kMaxStepsPerFrame && pending_ + engine::kTimeEpsilon >= kStep) {
            pending_ -= kStep;
            ++steps;
        }
        return steps;
    }
    /// Forgets the time carried (a pause, a scene that comes back).
    void reset() { pending_ = 0; }
    double pending() const { return pending_; }

private:
    double pending_ = 0;  // seconds not stepped yet
};

/// One fixed step of a world: 1/60 s with 10 velocity and 10 position iterations.
void stepWorld(b2World& world);

}  // namespace game
