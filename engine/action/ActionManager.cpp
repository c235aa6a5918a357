/*
 * Keeps running actions in one list and steps them each frame, skipping those whose target is
 * paused. Removal has two stages: an entry is marked and its action stopped, then a sweep compacts
 * the list and releases the action once no walk is under way. Additions made during a walk wait in
 * a second list, which the sweep appends. Both lists share a per-target record of pause state and
 * live count, so marking goes through one helper that keeps the count right.
 */
#include "engine/action/ActionManager.h"

#include <cassert>
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"

namespace engine {

struct ActionManager::Impl {
    // Per target: pause state and the number of live actions. Entries point at it; the map
    // keeps element addresses stable. A state goes when it is neither paused nor has actions.
    struct TargetState {
        bool paused = false;
        // Counts the entries of both lists not marked removed, whether or not a sweep has run.
        int live = 0;
    };
    struct Entry {
        Action* action;  // retained until swept
        Node* target;
        // Not to be followed once removed is set: the state may have been erased by then.
        TargetState* state;
        bool removed;
    };

    std::unordered_map<const Node*, TargetState> targets;
    std::vector<Entry> entries;
    std::vector<Entry> pending;      // added during the walk
    std::vector<Action*> toRelease;  // capacity reused
    bool walking = false;
    bool sweeping = false;
    bool dirty = false;

    TargetState* find(const Node* target) {
        auto it = targets.find(target);
        return it == targets.end() ? nullptr : &it->second;
    }

    // May erase the state it was given, so callers must not use that reference afterwards.
    void forgetIfIdle(const Node* target, TargetState& state) {
        if (!state.paused && state.live == 0) targets.erase(target);
    }

    Entry* findLive(const Action* action) {
        for (auto* list : {&entries, &pending}) {
            for (Entry& e : *list) {
                if (!e.removed && e.action == action) return &e;
            }
        }
        return nullptr;
    }

    // Only marks the entry: the list keeps its size, so a loop over it can go on. The action is
    // still retained here, which keeps it alive for stop().
    void remove(Entry& e) {
        e.removed = true;
        dirty = true;
        --e.state->live;
        forgetIfIdle(e.target, *e.state);
        e.action->stop();
    }

    /// Drops removed entries and releases their actions. Releasing may destroy nodes whose
    /// destructors remove more actions; those are swept by the next round of the loop.
    void sweep() {
        // A call made from a release below returns here; the dirty flag it leaves sends the outer
        // loop round again.
        if (sweeping || walking) return;
        sweeping = true;
        while (dirty) {
            dirty = false;
            size_t kept = 0;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].removed) {
                    toRelease.push_back(entries[i].action);
                } else {
                    // Survivors slide down in order: A, B (removed), C becomes A, C with kept = 2.
                    entries[kept++] = entries[i];
                }
            }
            entries.resize(kept);
            for (const Entry& e : pending) {
                if (e.removed) {
                    toRelease.push_back(e.action);
                } else {
                    entries.push_back(e);
                }
            }
            pending.clear();
            // Releases wait until both lists are compacted, because a destructor may call back
            // into the manager.
            for (size_t i = 0; i < toRelease.size(); ++i) toRelease[i]->release();
            toRelease.clear();
        }
        sweeping = false;
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "addAction: null action or target");
    if (!action || !target) return;
    Impl& m = *impl_;
    assert(!m.findLive(action) && "addAction: the action is already running");
    if (m.findLive(action)) return;
    // Creates the state on the target's first action, or reuses one left by pauseTarget.
    Impl::TargetState& state = m.targets[target];
    if (paused) state.paused = true;
    ++state.live;
    action->retain();
    Impl::Entry entry{action, target, &state, false};
    if (m.walking) {
        m.pending.push_back(entry);
        // Makes the sweep after the walk run even if nothing was removed; without it the pending
        // entries would not be moved over and stepped.
        m.dirty = true;
    } else {
        m.entries.push_back(entry);
    }
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    Impl& m = *impl_;
    if (Impl::Entry* e = m.findLive(action)) {
        m.remove(*e);
        m.sweep();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl& m = *impl_;
    Impl::TargetState* state = m.find(target);
    if (!state || state->live == 0) return;
    for (auto* list : {&m.entries, &m.pending}) {
        for (Impl::Entry& e : *list) {
            if (!e.removed && e.target == target && e.action->getTag() == tag) {
                m.remove(e);
                m.sweep();
                // Leaves at once, since the sweep may have shifted or shrunk the list being looped
                // over.
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl& m = *impl_;
    Impl::TargetState* state = m.find(target);
    if (!state) return;
    state->paused = false;  // forgotten: the last removal drops the state
    if (state->live == 0) {
        m.targets.erase(target);
        return;
    }
    // Index loops: stop() runs no user code, but keep to indices all the same.
    for (auto* list : {&m.entries, &m.pending}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Impl::Entry& e = (*list)[i];
            // With two live actions the first removal leaves the count at 1 and keeps the state;
            // the second reaches 0 and erases it.
            if (!e.removed && e.target == target) m.remove(e);
        }
    }
    m.sweep();
}

void ActionManager::removeAllActions() {
    Impl& m = *impl_;
    for (auto* list : {&m.entries, &m.pending}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Impl::Entry& e = (*list)[i];
            if (!e.removed) m.remove(e);
        }
    }
    // Drops the states that only a pause kept. It follows the removals because they still count
    // down through those states.
    m.targets.clear();
    m.sweep();
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Impl::TargetState* state = impl_->find(target);
    return state ? state->live : 0;
}

bool ActionManager::isRunning(const Action* action) const {
    return impl_->findLive(action) != nullptr;
}

void ActionManager::pauseTarget(Node* target) {
    // Creates a state even for a target without actions, so actions added later wait until it is
    // resumed.
    impl_->targets[target].paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Impl& m = *impl_;
    if (Impl::TargetState* state = m.find(target)) {
        state->paused = false;
        m.forgetIfIdle(target, *state);
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Impl::TargetState* state = impl_->find(target);
    return state && state->paused;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    assert(!m.walking && "ActionManager::update is not re-entrant");
    if (m.walking) return;
    m.walking = true;
    // Additions go to `pending` during the walk, so `entries` keeps its size and addresses.
    for (size_t i = 0; i < m.entries.size(); ++i) {
        Impl::Entry& e = m.entries[i];
        // The order of the tests matters: a removed entry's state may no longer exist.
        if (e.removed || e.state->paused) continue;
        e.action->step(dt);
        // The step may have removed its own action; checking again avoids a second stop() and a
        // second count down.
        if (!e.removed && e.action->isDone()) m.remove(e);
    }
    m.walking = false;
    m.sweep();
}

}  // namespace engine
