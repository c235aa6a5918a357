#pragma once
// Moves the target by `delta` (in its parent's space) over `duration` seconds, at even speed.
// Moves made by others meanwhile (another MoveBy, a touch drag) add to it: the action shifts
// the target by its own share each step rather than placing it.

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;

private:
    Vec2 delta_;
    Vec2 start_;     // where the move would start, given what others moved since
    Vec2 previous_;  // where this action last placed the target
};

}  // namespace engine
