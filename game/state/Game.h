#pragma once
// The record of the race being run: its state, which part (skiing or shooting) is on screen,
// its clock with pauses and penalties, the lap counter, the hits of each shooting stage and the
// coins earned so far. It holds no rules beyond its state guards: the race scene, the finish
// line, the bonuses and the shooting scene drive it; the result screens and the upload read it.
//
// Times are wall-clock time points in nanoseconds (engine::sys::nowNanos(), injectable for
// tests). Elapsed race time is always an end point minus startTime: a pause moves startTime
// later by its length, a penalty moves it earlier.
//
// A call whose guard does not hold does nothing and reports nothing.
// Singleton, made (and reset) on first use, never destroyed. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Singleton.h"

namespace game {

class Game {
public:
    enum State : int { Wait = 0, Play = 1, Pause = 2, Finish = 3, Abort = 4 };
    enum Part : int { Track = 0, Shoot = 1 };

    /// The single Game; the first call makes it and resets it.
    static Game* i();
    /// Drops the Game, so that the next i() makes a fresh one. Tests only.
    static void resetForTests();

    /// Back to Wait on the Track with no laps, results or coins; empties onCoinsChanged.
    /// startTime is left as it was. Called when a race scene is built, a race restarts and a
    /// stand-alone shooting training starts (and by tests for a fresh race).
    void reset();

    /// Wait -> Play: the clock starts now, on the given part.
    void start(Part part);
    /// Play -> Pause: remembers now as pauseTime (a second pause keeps the first).
    void pause();
    /// Pause -> Play: moves startTime later by the length of the pause.
    void resume();
    /// Changes the part on screen, whatever the state.
    void pswitch(Part part);
    /// Play -> Finish: remembers now as finishTime. A paused race cannot finish.
    void finish();
    /// Pause -> Abort. Only a paused race is aborted.
    void abort();
    /// Moves startTime earlier by seconds (12 per missed shot), whatever the state.
    void addTimePenalty(long seconds);
    /// Race time in nanoseconds: pauseTime - startTime while paused, else finishTime -
    /// startTime. Meaningful only in Pause and Finish.
    int64_t getDuration() const;
    /// The race's time at this moment, in nanoseconds: now - startTime in Play, getDuration()
    /// in Pause and Finish, pauseTime - startTime in Abort (quit from a pause), 0 before the
    /// start (Wait). What the race clock shows, in whole seconds.
    int64_t getRaceTime() const;
    /// A race time in whole seconds, truncated (0 for a negative time): what the clock, the
    /// range's overlay and the result show, so that they agree at every moment.
    static long wholeSeconds(int64_t nanos);
    /// In Play only: one lap more. One that completes a lap (cntLoops 1 and up) also notes
    /// the race time then in lapEnds.
    void cntLoopsInc();
    /// In Play only: appends the hits of a finished shooting stage.
    void addShootResult(int hits);

    /// The label of the race scene's debug line for a state: "Game state: Wait", ...; "" for a
    /// value outside the enumeration.
    static const char* stateLabel(int state);

    // Read directly by the parts that use them; coins is also added to directly, after which
    // the adder calls onCoinsChanged when it is set.
    std::function<void()> onCoinsChanged;  ///< told when coins has grown; set by the race scene
    State state = Wait;
    Part part = Track;
    int32_t startSeconds = 0;           ///< startTime / 10^9, truncated (the clock uses getRaceTime)
    int64_t startTime = 0;              ///< ns; later by pauses, earlier by penalties
    int64_t finishTime = 0;             ///< ns; the time point of finish()
    int64_t pauseTime = 0;              ///< ns; the time point of the last pause()
    int32_t cntLoops = -1;              ///< laps completed; -1 until the start line is first crossed
    int32_t cntLoopsTotal = 3;          ///< laps in a race
    std::vector<int32_t> shootResults;  ///< hits of each finished stage, in order
    /// Race time (ns) at the end of each completed lap but the last, which ends at the finish.
    std::vector<int64_t> lapEnds;
    int32_t coins = 0;  ///< earned in this race, not yet in the profile
    /// The seconds addTimePenalty added since the last reset, for the driver's and the tests'
    /// report; the clock itself takes them through startTime.
    int64_t penaltySeconds = 0;

private:
    friend class engine::Singleton<Game>;
    Game();
    void setStartTime(int64_t nanos);
};

}  // namespace game
