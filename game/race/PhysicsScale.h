#pragma once
// The race's physics scale: 32 layout units (screen points) per Box2D metre, on the course and
// on the range, and the angle constant of both. Plain functions, any thread.

#include <box2d/b2_math.h>

#include "engine/base/Geometry.h"

namespace game {

/// π, for the angles of bodies and nodes (radians): the one definition, in double and float.
constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = static_cast<float>(kPi);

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
