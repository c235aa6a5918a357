#pragma once
// Records the player's run and replays the stored one. While racing, the watcher samples the
// skier's heading, position and push seven times a second into the recording (uploaded with
// the result at the finish); the viewer moves the ghost one point every 1/60 s. Both are named
// repeating schedules on the director's scheduler with the manager as their target:
// "GhostManager._watcher" every 1/7 s and "GhostManager._viewer" every 1/60 s.
//
// The race scene, at its init: prepare(ghost, actor) (a new empty recording). run() at every
// start of racing (fresh start, after each range, at resume); stop() at pause, at the end of
// each shooting stage (the shooting scene) and at the finish; reset() at restart. So the
// recording also covers the countdown and the shooting stages. It is never written to the
// profile: the profile's ghost comes only from the server.
//
// The manager holds a reference to the ghost and the skier it was given (ticks touch only their
// node state), so a tick that comes after the race scene is gone never reaches freed memory.
// Singleton, made on first use and living as long as the process; resetForTests() for tests.
// Main thread only.

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/base/Singleton.h"
#include "game/race/Ghost.h"
#include "game/race/GhostPath.h"
#include "game/race/TrackActor.h"

namespace game {

class GhostManager {
public:
    static constexpr float kWatcherInterval = 1.0f / 7.0f;
    static constexpr float kViewerInterval = 1.0f / 60.0f;
    static constexpr char kWatcherKey[] = "GhostManager._watcher";
    static constexpr char kViewerKey[] = "GhostManager._viewer";
    /// Samples the recording has room for without growing: 20 minutes at seven a second, so
    /// that a frame that records allocates nothing.
    static constexpr size_t kReservedSamples = 7 * 60 * 20;

    static GhostManager* i();
    /// Unschedules both tasks and drops the manager; the next i() makes a fresh one. Tests only.
    static void resetForTests();

    /// A new empty recording; the ghost to move and the skier to sample (either may be null:
    /// its tick then does nothing).
    void prepare(Ghost* ghost, TrackActor* actor);
    /// Schedules the watcher and the viewer, unpaused (again: their times start afresh).
    void run();
    /// Unschedules both.
    void stop();
    /// Empties the recording and resets the ghost.
    void reset();

    /// Watcher tick: appends {heading, x, y, pushAmount} of the skier.
    void watch();
    /// Viewer tick: the ghost's nextGhostPoint().
    void view();

    bool isRunning() const;
    const GhostPath& getRecording() const { return recording_; }
    Ghost* getGhost() const { return ghost_.get(); }
    TrackActor* getActor() const { return actor_.get(); }

    GhostManager(const GhostManager&) = delete;
    GhostManager& operator=(const GhostManager&) = delete;

private:
    friend class engine::Singleton<GhostManager>;
    GhostManager() = default;
    ~GhostManager();

    GhostPath recording_;
    engine::RefPtr<Ghost> ghost_;
    engine::RefPtr<TrackActor> actor_;
};

}  // namespace game
