#pragma once
// Runs the actions of every node, once per frame. Owned by the Director. Main thread only.
// Adding or removing actions from inside an action's step is safe.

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

    /// Starts the action on target (retained while it runs). A paused target's actions wait.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    bool isRunning(const Action* action) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Steps every running action by dt. Called by the Director.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
