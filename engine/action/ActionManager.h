#pragma once
// Runs the actions of every node, once per frame. Owned by the Director. Main thread only.
// Adding or removing actions from inside an action's step is safe: an action added during the
// walk is first stepped in the next frame; a removed action is stopped at once, not stepped
// again, and released after the walk (so the action whose step removed it stays alive until
// its step has returned).
//
// Order: actions are stepped in the order they were added, whatever their targets.
// Allocation: adding allocates; a frame of running actions allocates nothing of the manager's.
// A finished action (isDone after its step) is stopped and released.

#include <memory>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts the action on target at once (startWithTarget) and retains it while it runs.
    /// paused = true pauses the target (as pauseTarget); false leaves its state as it is.
    /// An action that is already running, or a null action or target, is refused (assertion).
    void addAction(Action* action, Node* target, bool paused);
    /// Stops the action and drops it. Unknown actions are ignored.
    void removeAction(Action* action);
    /// Stops the first running action of target with this tag.
    void removeActionByTag(int tag, Node* target);
    /// Stops every action of target and forgets its pause state.
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    bool isRunning(const Action* action) const;

    /// A paused target's actions are not stepped (their time stands still).
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// Steps every running action by dt. Called by the Director; not re-entrant.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
