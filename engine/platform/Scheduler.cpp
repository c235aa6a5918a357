#include "engine/platform/Scheduler.h"

#include <cassert>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/FrameTime.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

constexpr long kNoUpdate = -1;

}  // namespace

struct Scheduler::Impl {
    // What the scheduler knows of one target. Entries point at their target's state; the map
    // keeps element addresses stable across rehashing. A state goes when nothing of the target
    // is scheduled and it is not paused.
    struct TargetState {
        bool paused = false;
        int timers = 0;                // live named schedules
        long updateIndex = kNoUpdate;  // index of the live per-frame entry in updates/pendingUpdates
        bool updatePending = false;    // the index is into pendingUpdates
    };
    struct Update {
        Node* node;
        TargetState* state;
        bool removed;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback fn;
        TargetState* state;
        double interval;
        unsigned repeat;
        double nextDue;   // time (since scheduling) of the next call
        double total;     // time run so far (not counting paused frames)
        double lastCall;  // total at the previous call
        unsigned runs;
        bool removed;
    };

    std::unordered_map<const void*, TargetState> targets;
    std::vector<Update> updates, pendingUpdates;
    // Timers are boxed so that a running callback's timer stays put whatever happens around it.
    std::vector<std::unique_ptr<Timer>> timers, pendingTimers;
    std::vector<std::unique_ptr<Timer>> graveyard;  // removed during a walk, destroyed after it
    bool walking = false;
    bool dirty = false;  // removed entries or pending additions to sweep

    TargetState* find(const void* target) {
        auto it = targets.find(target);
        return it == targets.end() ? nullptr : &it->second;
    }

    void forgetIfIdle(const void* target, TargetState& state) {
        if (!state.paused && state.timers == 0 && state.updateIndex == kNoUpdate) targets.erase(target);
    }

    Timer* findTimer(const void* target, const std::string& key) {
        TargetState* state = find(target);
        if (!state || state->timers == 0) return nullptr;
        for (auto* list : {&timers, &pendingTimers}) {
            for (auto& t : *list) {
                if (!t->removed && t->target == target && t->key == key) return t.get();
            }
        }
        return nullptr;
    }

    static void restart(Timer& t, double interval, unsigned repeat, double delay) {
        t.interval = interval > 0 ? interval : 0;
        t.repeat = repeat;
        t.nextDue = delay > 0 ? delay : t.interval;
        t.total = 0;
        t.lastCall = 0;
        t.runs = 0;
    }

    /// Marks the timer removed. Outside a walk its function is handed back to be destroyed by
    /// the caller once the tables are consistent (its destructor may call the scheduler).
    Callback removeTimer(Timer& t) {
        t.removed = true;
        dirty = true;
        TargetState& state = *t.state;
        --state.timers;
        forgetIfIdle(t.target, state);
        return walking ? Callback() : std::move(t.fn);
    }

    void removeUpdate(TargetState& state, const void* target) {
        if (state.updateIndex == kNoUpdate) return;
        auto& list = state.updatePending ? pendingUpdates : updates;
        list[static_cast<size_t>(state.updateIndex)].removed = true;
        state.updateIndex = kNoUpdate;
        dirty = true;
        forgetIfIdle(target, state);
    }

    void tick(Timer& t, float dt) {
        t.total += dt;
        if (t.total + kTimeEpsilon < t.nextDue) return;
        double since = t.total - t.lastCall;
        t.lastCall = t.total;
        ++t.runs;
        if (t.interval <= 0) {
            t.nextDue = t.total;
        } else {
            t.nextDue += t.interval;
            // A long frame skips the missed calls instead of bursting them.
            if (t.nextDue + kTimeEpsilon <= t.total) t.nextDue = t.total + t.interval;
        }
        // The last call sees itself unscheduled, so it may schedule the same key again.
        if (t.repeat != kRepeatForever && t.runs > t.repeat) (void)removeTimer(t);
        t.fn(static_cast<float>(since));
    }

    void sweep() {
        while (dirty) {
            dirty = false;
            size_t kept = 0;
            for (size_t i = 0; i < updates.size(); ++i) {
                if (updates[i].removed) continue;
                updates[kept] = updates[i];
                updates[kept].state->updateIndex = static_cast<long>(kept);
                ++kept;
            }
            updates.resize(kept);
            for (Update& u : pendingUpdates) {
                if (u.removed) continue;
                u.state->updateIndex = static_cast<long>(updates.size());
                u.state->updatePending = false;
                updates.push_back(u);
            }
            pendingUpdates.clear();

            kept = 0;
            for (size_t i = 0; i < timers.size(); ++i) {
                if (timers[i]->removed) {
                    graveyard.push_back(std::move(timers[i]));
                } else {
                    timers[kept++] = std::move(timers[i]);
                }
            }
            timers.resize(kept);
            for (auto& t : pendingTimers) {
                if (t->removed) {
                    graveyard.push_back(std::move(t));
                } else {
                    timers.push_back(std::move(t));
                }
            }
            pendingTimers.clear();
            // Destructors of the functions may unschedule more; the loop sweeps that too.
            for (size_t i = 0; i < graveyard.size(); ++i) graveyard[i].reset();
            graveyard.clear();
        }
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::scheduleUpdate(Node* target) {
    assert(target && "scheduleUpdate: target is null");
    if (!target) return;
    Impl& m = *impl_;
    Impl::TargetState& state = m.targets[target];
    if (state.updateIndex != kNoUpdate) return;
    auto& list = m.walking ? m.pendingUpdates : m.updates;
    state.updateIndex = static_cast<long>(list.size());
    state.updatePending = m.walking;
    list.push_back({target, &state, false});
    if (m.walking) m.dirty = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    Impl& m = *impl_;
    if (Impl::TargetState* state = m.find(target)) m.removeUpdate(*state, target);
}

void Scheduler::schedule(Callback fn, const void* target, float interval, const std::string& key) {
    ScheduleDef def;
    def.target = target;
    def.key = key;
    def.interval = interval;
    schedule(std::move(fn), def);
}

void Scheduler::scheduleOnce(Callback fn, const void* target, float delay, const std::string& key) {
    ScheduleDef def;
    def.target = target;
    def.key = key;
    def.repeat = 0;
    def.delay = delay;
    schedule(std::move(fn), def);
}

void Scheduler::schedule(Callback fn, const ScheduleDef& def) {
    assert(fn && "schedule: function is empty");
    if (!fn) return;
    Impl& m = *impl_;
    const void* target = def.target;
    Callback replaced;
    if (Impl::Timer* existing = m.findTimer(target, def.key)) {
        if (!m.walking) {
            // Outside a walk the entry is reused in place, keeping its place in the order.
            replaced = std::exchange(existing->fn, std::move(fn));
            Impl::restart(*existing, def.interval, def.repeat, def.delay);
            if (def.paused) existing->state->paused = true;
            return;  // `replaced` dies here, after the table is consistent
        }
        (void)m.removeTimer(*existing);
    }
    Impl::TargetState& state = m.targets[target];
    if (def.paused) state.paused = true;
    ++state.timers;
    auto timer = std::make_unique<Impl::Timer>(
        Impl::Timer{target, def.key, std::move(fn), &state, 0, 0, 0, 0, 0, 0, false});
    Impl::restart(*timer, def.interval, def.repeat, def.delay);
    if (m.walking) {
        m.pendingTimers.push_back(std::move(timer));
        m.dirty = true;
    } else {
        m.timers.push_back(std::move(timer));
    }
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    Impl& m = *impl_;
    if (Impl::Timer* t = m.findTimer(target, key)) {
        Callback dead = m.removeTimer(*t);
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_->findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Impl& m = *impl_;
    Impl::TargetState* state = m.find(target);
    if (!state) return;
    state->paused = false;  // forgotten: the last removal below drops the state
    // One timer at a time: each dead function is destroyed before the next lookup, and its
    // destructor may use the scheduler.
    while ((state = m.find(target)) && state->timers > 0) {
        Impl::Timer* t = nullptr;
        for (auto* list : {&m.timers, &m.pendingTimers}) {
            for (auto& candidate : *list) {
                if (!candidate->removed && candidate->target == target) {
                    t = candidate.get();
                    break;
                }
            }
            if (t) break;
        }
        if (!t) break;
        Callback dead = m.removeTimer(*t);
    }
    if ((state = m.find(target))) {
        state->paused = false;
        m.removeUpdate(*state, target);
        if ((state = m.find(target))) m.forgetIfIdle(target, *state);
    }
}

void Scheduler::unscheduleAll() {
    Impl& m = *impl_;
    assert(!m.walking && "unscheduleAll: not from inside a scheduled callback");
    auto timers = std::move(m.timers);
    auto pendingTimers = std::move(m.pendingTimers);
    m.timers.clear();
    m.pendingTimers.clear();
    m.updates.clear();
    m.pendingUpdates.clear();
    m.targets.clear();
    m.dirty = false;
    // The tables are empty now; the functions' destructors may use the scheduler freely.
    timers.clear();
    pendingTimers.clear();
}

void Scheduler::pauseTarget(const void* target) {
    impl_->targets[target].paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    Impl& m = *impl_;
    if (Impl::TargetState* state = m.find(target)) {
        state->paused = false;
        m.forgetIfIdle(target, *state);
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    Impl::TargetState* state = impl_->find(target);
    return state && state->paused;
}

void Scheduler::update(float dt) {
    Impl& m = *impl_;
    assert(!m.walking && "Scheduler::update is not re-entrant");
    if (m.walking) return;
    m.sweep();
    m.walking = true;
    // Additions go to the pending lists during the walk, so these vectors keep their size.
    for (size_t i = 0; i < m.updates.size(); ++i) {
        Impl::Update& u = m.updates[i];
        if (u.removed || u.state->paused) continue;
        u.node->update(dt);
    }
    for (size_t i = 0; i < m.timers.size(); ++i) {
        Impl::Timer& t = *m.timers[i];
        if (t.removed || t.state->paused) continue;
        m.tick(t, dt);
    }
    m.walking = false;
    m.sweep();
}

}  // namespace engine
