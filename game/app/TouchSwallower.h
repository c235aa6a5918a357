#pragma once
// What every full-screen overlay does while it is on screen: claim and swallow every touch, so
// that nothing under it can be used. The overlay's own buttons, drawn above the node whose
// scene-graph priority the swallower takes, still get their touches first. Main thread only.

namespace engine {
class EventListenerTouchOneByOne;
class Node;
}  // namespace engine

namespace game {

class TouchSwallower {
public:
    TouchSwallower() = default;
    ~TouchSwallower() { stop(); }
    TouchSwallower(const TouchSwallower&) = delete;
    TouchSwallower& operator=(const TouchSwallower&) = delete;

    /// Starts claiming every touch at the priority of `node` (the overlay's enter handler);
    /// a second start first stops the first.
    void start(engine::Node* node);
    /// Stops (the overlay's exit handler); nothing when not started.
    void stop();

private:
    engine::EventListenerTouchOneByOne* listener_ = nullptr;  // retained while registered
};

}  // namespace game
