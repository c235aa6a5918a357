#pragma once
// Calls a function once, at its first step (duration 0). An empty function is allowed and
// calls nothing. The function may stop actions, remove nodes (its own target included) or run
// new actions: the owner keeps this action alive until the call has returned.

#include <functional>

#include "engine/action/ActionInterval.h"

namespace engine {

class CallFunc : public ActionInterval {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    CallFunc* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    std::function<void()> fn_;
    bool called_ = false;
};

}  // namespace engine
