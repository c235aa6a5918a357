#pragma once
// Frame times are sums of float steps, and 1/60 s is no exact float: a time counts as reached
// when it is within kTimeEpsilon of it. The scheduler, the actions and the scene transitions
// share this one tolerance, so that 60 steps of 1/60 s make exactly one second for all of them
// and a schedule and an action of the same length end on the same frame.

namespace engine {

/// Seconds.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace engine
