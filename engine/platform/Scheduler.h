#pragma once
// The per-frame scheduler: per-frame updates of nodes, and named repeating schedules.
// Owned by the Director. Main thread only. Scheduling or unscheduling from inside a scheduled
// callback is safe: additions start with the next frame, removals take effect at once (a
// removed entry is not called again) and are swept after the walk.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls target->update(dt) every frame, before the named schedules.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    /// Calls fn every `interval` seconds (0 = every frame) for `repeat` + 1 times
    /// (kRepeatForever = without end), after an initial `delay`. One schedule per
    /// (target, key): scheduling the same pair again replaces the interval and the function.
    static constexpr unsigned kRepeatForever = ~0u;
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback fn, const void* target, float interval, const std::string& key) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0, false, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    /// Removes the per-frame update and every named schedule of the target.
    void unscheduleAllForTarget(const void* target);

    /// A paused target's update and schedules are skipped (nodes off the screen).
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs one frame of updates and schedules. Called by the Director.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
