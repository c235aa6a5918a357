/*
 * Steps a Box2D world by the constant FixedStep::kStep, so callers repeat the call to cover longer
 * frames.
 */
#include "game/race/FixedStep.h"

#include <box2d/b2_world.h>

namespace game {

namespace {
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 10;
}  // namespace

void stepWorld(b2World& world) {
    world.Step(FixedStep::kStep, kVelocityIterations, kPositionIterations);
}

}  // namespace game
