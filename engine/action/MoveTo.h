#pragma once
// Moves the target in a straight line from where it is at the start to `position` (in its
// parent's space) over `duration` seconds, at even speed. Ends exactly at `position`.

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    Vec2 start_, end_;
};

}  // namespace engine
