#pragma once
// Records the player's run and replays the stored one, by the race's game time. While racing,
// the watcher samples the skier's heading, position and push seven times a second into the
// recording (uploaded with the result at the finish); the viewer moves the ghost one point
// every 1/60 s. The race's update (and the shooting scene's, during a race's stage) hands it
// the time stepped with advance(), after the world's step and the copy to the nodes, so the
// samples and the ghost keep the race's pace at any frame rate.
//
// The race scene, at its init: prepare(ghost, actor) (a new empty recording). run() at every
// start of racing (fresh start, after each range, at resume); stop() at pause, at the end of
// each shooting stage (the shooting scene) and at the finish; reset() at restart. So the
// recording also covers the countdown and the shooting stages. It is never written to the
// profile: the profile's ghost comes only from the server.
//
// The ghost and the skier belong to the race scene's tree; the manager only points at them,
// and the scene lets them go (release) before it goes. Singleton, made on first use and
// living as long as the process; resetForTests() for tests. Main thread only.

#include <cstddef>

#include "engine/base/Singleton.h"
#include "game/race/GhostPath.h"

namespace game {

class Ghost;
class TrackActor;

class GhostManager {
public:
    static constexpr float kWatcherInterval = 1.0f / 7.0f;
    static constexpr float kViewerInterval = 1.0f / 60.0f;
    /// Samples the recording has room for without growing: 20 minutes at seven a second, so
    /// that a frame that records allocates nothing.
    static constexpr size_t kReservedSamples = 7 * 60 * 20;

    static GhostManager* i();
    /// Drops the manager; the next i() makes a fresh one. Tests only.
    static void resetForTests();

    /// A new empty recording; the ghost to move and the skier to sample (either may be null:
    /// its tick then does nothing). Not owned: see release().
    void prepare(Ghost* ghost, TrackActor* actor);
    /// When the manager works with this skier: stops and forgets it and its ghost (the race
    /// scene, before its tree goes). The recording stays.
    void release(const TrackActor* actor);
    /// Starts the watcher and the viewer (again: their times start afresh).
    void run();
    /// Stops both.
    void stop();
    /// Empties the recording and resets the ghost.
    void reset();
    /// While running: `seconds` of race time passed; every watcher and viewer tick due in
    /// them runs, watcher first (the first tick of each comes one interval after run()).
    void advance(float seconds);

    /// Watcher tick: appends {heading, x, y, pushAmount} of the skier.
    void watch();
    /// Viewer tick: the ghost's nextGhostPoint().
    void view();

    bool isRunning() const { return running_; }
    const GhostPath& getRecording() const { return recording_; }
    Ghost* getGhost() const { return ghost_; }
    TrackActor* getActor() const { return actor_; }

    GhostManager(const GhostManager&) = delete;
    GhostManager& operator=(const GhostManager&) = delete;

private:
    friend class engine::Singleton<GhostManager>;
    GhostManager() = default;

    // A repeating tick by race time: it is due when its time is reached (within the frame
    // times' tolerance), then its next time is one interval on.
    struct Tick {
        double interval;
        double total = 0;
        double nextDue = 0;
        void restart() { total = 0, nextDue = interval; }
        template <class Fn>
        void advance(double seconds, Fn&& fn);
    };

    GhostPath recording_;
    Ghost* ghost_ = nullptr;       // the race scene's; see release()
    TrackActor* actor_ = nullptr;  // the race scene's
    bool running_ = false;
    Tick watcher_{kWatcherInterval};
    Tick viewer_{kViewerInterval};
};

}  // namespace game
