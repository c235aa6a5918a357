#pragma once
// An all-at-once touch listener that a widget keeps while it is on screen: start() in onEnter
// registers it with the widget's scene-graph priority, stop() in onExit (and the destructor)
// takes it away again, so a widget that leaves and comes back hears every touch once. A
// cancelled touch is reported as ended. Main thread only.

#include <functional>
#include <vector>

namespace engine {
class EventListenerTouchAllAtOnce;
class Node;
class Touch;
}  // namespace engine

namespace game {

class AllTouches {
public:
    using Handler = std::function<void(const std::vector<engine::Touch*>&)>;

    AllTouches() = default;
    ~AllTouches() { stop(); }
    AllTouches(const AllTouches&) = delete;
    AllTouches& operator=(const AllTouches&) = delete;

    /// Listens for `node` (its drawing order decides the priority); nothing when already
    /// listening. The handlers are called inside the dispatch; they may remove the node.
    void start(engine::Node* node, Handler began, Handler moved, Handler ended);
    /// Stops listening; nothing when not listening.
    void stop();
    bool isListening() const { return listener_ != nullptr; }

private:
    engine::EventListenerTouchAllAtOnce* listener_ = nullptr;  // retained while registered
};

}  // namespace game
