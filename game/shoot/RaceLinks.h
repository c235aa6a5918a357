#pragma once
// The shooting scene's link to the race's clock display "nodeTimer".
// Main thread only.

namespace engine {
class Node;
}

namespace game::racelinks {

/// Registers the clock display's reader ("TrackTimerReader") with the layout loader.
void registerTimerReader();
/// Configures the clock display found as "nodeTimer" (null: nothing).
void configureTimer(engine::Node* timer);
/// Shows whole seconds on the clock display (null: nothing).
void setTimerTime(engine::Node* timer, long seconds);

}  // namespace game::racelinks
