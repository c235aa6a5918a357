#pragma once
// Waits: does nothing for `duration` seconds (the gaps of a sequence).

#include "engine/action/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
};

}  // namespace engine
