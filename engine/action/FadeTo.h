#pragma once
// Changes the target's own opacity from what it is at the start to `opacity` over `duration`
// seconds, evenly (rounded to the nearest step). Ends exactly at `opacity`. Children follow
// through the opacity cascade.

#include <cstdint>

#include "engine/action/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    uint8_t from_ = 255, to_ = 255;
};

}  // namespace engine
