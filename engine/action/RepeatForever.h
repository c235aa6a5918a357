#pragma once
// Runs an action again and again until stopped; never done. Time carries over from one round
// into the next. A zero-length action runs once per step. Retains the action it repeats.

#include "engine/action/ActionInterval.h"

namespace engine {

class RepeatForever : public Action {
public:
    /// Null gives nullptr (with an assertion).
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
    bool innerRunning_ = false;
};

}  // namespace engine
