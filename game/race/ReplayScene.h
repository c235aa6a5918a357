#pragma once
// The replay of one run of a table: its ghost skis the run's course, followed by the camera,
// under the run's race clock, with the split time of each range, to the finish; kEndHold
// seconds later the screen goes back to the table (Navigator::pop, cross-fade). The close
// button "butClose" (and so Escape and the phone's back key) leaves at once.
//
// It is made of the race's pieces, not of the race: the course (the track's CourseRecord),
// the map (TrackMap, whose tiles stream around the ghost as they stream around the skier; it
// gets no world, so nothing collides, and its skier stays hidden) and the ghost (Ghost), which
// moves as the race's ghost viewer moves it: one point per fixed step of 1/60 s (FixedStep),
// shown whole from its first point.
//
// The clock: the ghost's point i lies i / 56 s into the recording, which begins with the
// race's 3 s countdown; after each range the stage's misses add 12 s each, as the race clock
// adds them (the hits of the run's row). A range is reached at the point where the ghost stands
// on one of the course's shooting places (the race puts the skier there for the stage); its
// split is the clock at that point. At the finish the clock shows the row's race time.
//
// Log lines: "Replay: <samples> samples of <name> on track <id>", "Replay: range <n> at
// <time>", "Replay: finish at <time>".
//
// Layout "csd/Track/ReplayScene.csb": "map" (TrackMap), "nodeTimer" (TrackTimer), "txtName",
// "txtSplits", "butClose". Main thread only.

#include <cstdint>
#include <vector>

#include "engine/base/Value.h"
#include "game/app/SceneController.h"
#include "game/race/CourseRecord.h"
#include "game/race/FixedStep.h"
#include "game/server/Records.h"

namespace engine {
class Node;
}

namespace game {

class Ghost;
class TrackMap;
class TrackTimer;

class ReplayScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Track/ReplayScene.csb";
    static constexpr float kEndHold = 2.0f;     ///< seconds the finish stays before the way back
    static constexpr double kCountdown = 3.0;   ///< seconds of countdown at the recording's start
    static constexpr float kOnThePlace = 0.5f;  ///< how near a shooting place the ghost stands there
    /// The splits' line for a range: "Рубеж <n>  <time>".
    static constexpr const char* kSplitFormat = "Рубеж %d  %s";

    /// Asks the server for a table row's run (its RatingsItem::resultId; GameService::runGhost)
    /// under a loading overlay over the screen on top, and pushes its replay over that screen
    /// when the run comes, if that screen is still on top. A result id of -1 asks nothing. A refusal shows
    /// the server's words in the request's box; a run without samples or with a track the
    /// tracks table lacks logs one "[EE]" line; the player stays on the table either way.
    static void watch(int64_t resultId);

    /// The replay of the run on the track (a record of the tracks table; copied), or nullptr
    /// when the layout does not load, the track's course is broken (logged) or the run has no
    /// sample.
    static ReplayScene* create(const engine::ValueMap& track, const WatchedRun& run);
    bool init(const engine::ValueMap& track, const WatchedRun& run);
    /// Empties the engine's texture and sprite-frame caches, as the race does when it goes.
    ~ReplayScene() override;
    const char* className() const override { return "ReplayScene"; }
    Music::Loop musicLoop() const override { return Music::Loop::Race; }

    void onEnter() override;
    void onExit() override;
    /// The frame: one ghost point per fixed step, the camera on the ghost, the clock.
    void update(float dt) override;

    // --- what the driver and the tests read -------------------------------------------------
    TrackMap* getMap() const { return map_; }
    Ghost* getGhost() const { return ghost_; }
    /// The race clock at the ghost's point, nanoseconds.
    int64_t clockNanos() const;
    /// The clock at each range reached so far.
    const std::vector<int64_t>& getSplits() const { return splits_; }
    bool isFinished() const { return finished_; }

private:
    void step();
    void reachRange();
    void finish();

    WatchedRun run_;
    CourseRecord course_;
    TrackMap* map_ = nullptr;  // the layout's widgets; the tree owns them
    Ghost* ghost_ = nullptr;
    TrackTimer* timer_ = nullptr;
    engine::Node* splitsText_ = nullptr;
    FixedStep steps_;
    std::vector<int64_t> splits_;
    int64_t penaltyNanos_ = 0;  // the misses of the ranges left behind
    bool onPlace_ = false;      // the ghost stands on a shooting place
    bool finished_ = false;
};

}  // namespace game
