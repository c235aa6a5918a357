#pragma once
// Actions: timed changes of a node, run by the ActionManager once per frame.
//
// An action is a Ref, created autoreleased by its create(); Node::runAction hands it to the
// manager, which retains it while it runs. An action runs on one target at a time; to run the
// same motion on two nodes, clone() it. Main thread only.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    /// Called when the action starts on target.
    virtual void startWithTarget(Node* target) { target_ = target; }
    /// Called every frame with the seconds since the last frame.
    virtual void step(float dt) = 0;
    /// True once the action has nothing more to do; the manager then removes it.
    virtual bool isDone() const = 0;
    /// Called when the action ends or is stopped.
    virtual void stop() { target_ = nullptr; }
    /// A fresh copy, not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;  // not retained: the manager drops the action before the node goes
    int tag_ = -1;
};

}  // namespace engine
