#pragma once
// The per-frame scheduler: per-frame updates of nodes, and named repeating schedules.
// Owned by the Director. Main thread only. Scheduling or unscheduling from inside a scheduled
// callback is safe: additions start with the next frame, removals take effect at once (a
// removed entry is not called again) and are swept after the walk.
//
// Order within a frame: every per-frame update in the order it was scheduled, then every
// named schedule in the order it was scheduled. Deterministic: nothing depends on addresses.
// Allocation: scheduling allocates; a frame of already scheduled work allocates nothing.
// Timing: times are summed in double precision and a schedule is due when its time is reached
// within a microsecond, so that 30 frames of 1/60 s make exactly one 0.5 s interval.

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

    static constexpr unsigned kRepeatForever = ~0u;

    /// How one named schedule runs: set the fields that differ from the defaults (every frame,
    /// without end, no delay, the target's pause state untouched).
    ///
    ///   Scheduler::ScheduleDef def;
    ///   def.target = this;
    ///   def.key = "blink";
    ///   def.interval = 0.5f;
    ///   def.repeat = 3;
    ///   scheduler.schedule(fn, def);
    struct ScheduleDef {
        /// What the schedule belongs to: any address (a node for the node's own calls). Only
        /// compared, never dereferenced.
        const void* target = nullptr;
        /// One schedule per (target, key).
        std::string key;
        /// Seconds between calls; 0 (or less) = every frame.
        float interval = 0;
        /// Calls after the first: the schedule runs repeat + 1 times; kRepeatForever = without end.
        unsigned repeat = kRepeatForever;
        /// Seconds before the first call; 0 = once `interval` has passed (both 0: the next frame).
        float delay = 0;
        /// true pauses the target (as pauseTarget); false leaves its pause state as it is.
        bool paused = false;
    };

    /// Calls fn as def says. fn receives the seconds since its previous call (since scheduling,
    /// for the first). Scheduling the same (target, key) again replaces it (function, interval,
    /// repeat, delay, and its time starts again). A null fn schedules nothing.
    void schedule(Callback fn, const ScheduleDef& def);
    /// Short form: every `interval` seconds (0 = every frame), without end.
    void schedule(Callback fn, const void* target, float interval, const std::string& key);
    /// Short form: once, `delay` seconds from now (0 = the next frame).
    void scheduleOnce(Callback fn, const void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    /// Removes the per-frame update and every named schedule of the target, and forgets its
    /// pause state (a destroyed node's address may be reused by a new one).
    void unscheduleAllForTarget(const void* target);
    /// Removes everything (director reset). Functions are destroyed after the tables are empty,
    /// so that destructors they trigger may call the scheduler again.
    void unscheduleAll();

    /// A paused target's update and schedules are skipped (nodes off the screen); their time
    /// does not run while paused. The pause state of a target with nothing scheduled is kept
    /// until it is resumed or unscheduleAllForTarget forgets it.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs one frame of updates and schedules. Called by the Director; not re-entrant.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
