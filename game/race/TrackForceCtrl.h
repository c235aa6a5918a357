#pragma once
// The force control of the race screen (layout node "nodeForceCtrl"): a touch that begins
// strictly within 100 units of the node's origin switches it on (while canTurnOn allows), the
// end of that touch switches it off. Its look is animated by the timeline of
// "csd/Track/TrackForceCtrl.csb" ("animUp" rising, "animDown" falling back), played at a
// quarter speed on the node. Built by TrackForceCtrlReader (registered as
// "TrackForceCtrlReader").
//
// It listens to all touches at once while it is on screen (scene-graph priority; one listener
// and one timeline for its life, both paused by the engine while it is off the screen), so that
// the control that comes back after a range hears each touch once; a cancelled touch ends like
// a lifted one (a control held by a cancelled touch would otherwise stay on). Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Touch;
}

namespace game {

class TrackForceCtrl : public engine::Node {
public:
    enum Event : int { On = 0, Off = 1 };
    using Listener = std::function<void(TrackForceCtrl* sender, Event event)>;
    using CanTurnOn = std::function<bool(TrackForceCtrl* sender, int)>;

    static constexpr const char* kLayout = "csd/Track/TrackForceCtrl.csb";
    static constexpr float kTimeSpeed = 0.25f;

    static TrackForceCtrl* create();
    bool init() override;
    const char* className() const override { return "TrackForceCtrl"; }

    /// Creates the timeline of kLayout at a quarter speed, keeps it and runs it on the node
    /// (in place of one an earlier call made).
    void configure();
    /// Falls back: no touch holds it any more, the timeline plays once from the frame that
    /// mirrors how far the rise had got (start of "animDown" + end of "animUp" − current
    /// frame), then Off. Also called by the race scene when the endurance runs empty.
    void turnOff();

    // The touch rules, as the listener calls them (points in world space).
    void touchesBegan(const std::vector<engine::Touch*>& touches);
    void touchesEnded(const std::vector<engine::Touch*>& touches);

    engine::ActionTimeline* getTimeline() const { return timeline.get(); }

    Listener onEvent;
    /// Asked (this, 0) before a touch may switch the control on; empty allows.
    CanTurnOn canTurnOn;
    engine::RefPtr<engine::ActionTimeline> timeline;
    float radiusSq = 10000;  ///< 100 units
    int touchId = -1;        ///< the touch holding the control, -1 when none
};

class TrackForceCtrlReader : public WidgetReader<TrackForceCtrl, TrackForceCtrlReader> {
public:
    static constexpr const char* kName = "TrackForceCtrlReader";
};

}  // namespace game
