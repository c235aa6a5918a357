#pragma once
// The lap display (layout node "nodeLoop"): "txtLoop" shows "lap/total", counting from 1. When
// the shown lap becomes the last one (from an earlier lap), the banner "nodeLastLap" below the
// node (optional) is shown for kLastLapSeconds and fades out.
// Built by TrackLoopReader (registered as "TrackLoopReader"). Main thread only.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class TrackLoop : public engine::Node {
public:
    static constexpr float kLastLapSeconds = 3;  ///< the banner's time in full view
    static constexpr float kLastLapFade = 0.5f;  ///< and its fade

    static TrackLoop* create();
    const char* className() const override { return "TrackLoop"; }

    /// Finds "txtLoop" and "nodeLastLap" below the node; the banner starts hidden.
    void configure();
    /// "%d/%d" with (1 when current < 0, else current + 1) and total: with the race's -1
    /// before the first crossing and 3 laps it shows 1/3, and still 1/3 after that crossing.
    /// Called every frame; the banner comes when the shown lap rises to total, and a lap
    /// shown lower again (a restart) hides it.
    void setCntLoops(int current, int total);

    engine::Node* lastLapBanner() const { return lastLap_; }

private:
    void showLastLap();

    engine::Node* txtLoop_ = nullptr;  // labels below the node; the tree owns them
    engine::Node* lastLap_ = nullptr;
    int shownLap_ = 0;  // 0: none shown yet
    int shownTotal_ = 0;
};

class TrackLoopReader : public WidgetReader<TrackLoop, TrackLoopReader> {
public:
    static constexpr const char* kName = "TrackLoopReader";
};

}  // namespace game
