#pragma once
// The lap display (layout node "nodeLoop"): "txtLoop" shows "lap/total", counting from 1.
// Built by TrackLoopReader (registered as "TrackLoopReader"). Main thread only.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class TrackLoop : public engine::Node {
public:
    static TrackLoop* create();
    const char* className() const override { return "TrackLoop"; }

    /// Finds "txtLoop" below the node.
    void configure();
    /// "%d/%d" with (1 when current < 0, else current + 1) and total: with the race's -1
    /// before the first crossing and 3 laps it shows 1/3, and still 1/3 after that crossing.
    void setCntLoops(int current, int total);

private:
    engine::Node* txtLoop_ = nullptr;  // a label below the node; the tree owns it
};

class TrackLoopReader : public WidgetReader<TrackLoop, TrackLoopReader> {
public:
    static constexpr const char* kName = "TrackLoopReader";
};

}  // namespace game
