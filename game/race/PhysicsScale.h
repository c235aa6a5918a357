#pragma once
// The race's physics scale: 32 layout units (screen points) per Box2D metre, on the course and
// on the range. Plain functions, any thread.

#include <box2d/b2_math.h>

#include "engine/base/Geometry.h"

namespace game {

/// Layout units per metre.
constexpr float kPtmRatio = 32.0f;
/// Metres per layout unit (0.03125).
constexpr float kMetresPerUnit = 1.0f / kPtmRatio;

/// A layout point in metres.
inline b2Vec2 toMetres(engine::Vec2 p) {
    return b2Vec2(p.x * kMetresPerUnit, p.y * kMetresPerUnit);
}
/// A point in metres in layout units.
inline engine::Vec2 toLayout(const b2Vec2& p) {
    return engine::Vec2(p.x * kPtmRatio, p.y * kPtmRatio);
}

}  // namespace game
