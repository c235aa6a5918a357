#pragma once
// The rules of one race, apart from its nodes: what a coin bonus pays, when a lap's shooting
// stage is due, when a crossing of the line counts a lap or ends the race, the reward at the
// finish, the experience, morale and training counters after it, the speed training of the
// force control, and what the result upload says. The race scene and the shooting scene
// connect their widgets to it; tests drive it without nodes.
//
// It works on the race's record (Game) and the player's profile (User), the singletons of the
// running game, and holds only what the kind of race decides (training, competition, what the
// track pays) and the speed training's flag. Three kinds of race: an ordinary race on a chosen
// track, a competition race (a competition id is given) and a training race (no coins,
// experience or morale, no upload).
//
// Main thread only.

#include <cstdint>
#include <optional>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "game/race/TrackFinishLine.h"
#include "game/server/Records.h"

namespace game {

class RaceSession {
public:
    /// What a crossing of the start/finish line did.
    enum class Lap { None, Counted, Finish };

    /// A race on the track (a record of the tracks table: its "coins" and "id_server" are
    /// read); competitionId -1: no competition.
    RaceSession(bool training, const engine::ValueMap& track, int competitionId);

    bool isTraining() const { return training_; }
    int competitionId() const { return competitionId_; }

    // --- during the race ------------------------------------------------------------------
    /// Coins per coin bonus: 2, or 6 in a competition race.
    int coinsCost() const { return competitionId_ == -1 ? 2 : 6; }
    /// Adds coins to the race's coins (Game::coins), then tells Game::onCoinsChanged.
    void addCoins(int coins) const;
    /// True when the shooting stage of the lap being skied is done; before the first crossing
    /// of the line (no lap yet) there is none to do, so it is true as well.
    bool stageDone() const;
    /// True when the skier, in Play on the course, is to stop at a range: the lap's stage is
    /// not done yet.
    bool stageDue() const;
    /// The end of a shooting stage in the race: its hits are recorded and its coins added.
    void stageFinished(int hits, int coins) const;
    /// The finish line's report (a pass type and its flag). Only in Play, only with the flag
    /// true and only when the lap's stage is done: a Pass counts a lap (Counted); a Touch after
    /// the last lap's stage means the race is over (Finish, for the caller to end it).
    Lap lapDone(TrackFinishLine::PassType type, bool flag) const;

    // --- the end of the race ------------------------------------------------------------------
    /// The coins the finish pays: the track's "coins" plus the race's coins; 0 in a training
    /// race or when the track has no "coins" (then not even the collected coins count).
    int reward() const;
    /// Play -> Finish, and the reward credited to the profile. Returns the reward (0 when the
    /// race was not in Play: nothing changes then).
    int finish() const;
    /// What the result upload sends: the track (1 unless the record stores "id_server" as a
    /// text) or the competition, the race time, the stages' hits, the reward.
    ResultsItem resultsItem(int reward) const;
    /// Whether the result is uploaded at all: not for a training race or a guest.
    bool uploads() const;
    /// After the result came back with the place: the experience and morale (not in training;
    /// place <= 4 adds 0.25 morale, place > 10 takes it all), and the endurance training
    /// count (every race).
    void rate(int place) const;

    // --- the race controls ----------------------------------------------------------------
    /// The push of the joystick's knob at `offset`: its squared length over magnSq, at most 1.
    static float pushOf(engine::Vec2 offset, float magnSq);
    /// The force control may switch on with more than 30 % endurance (or when asked with a
    /// non-zero value).
    static bool forceAllowed(int value, float endurance);
    /// The endurance bar's drain per second for the profile (its refill is a fifth of it).
    static float endurDrainRate();
    /// The force control went on with this endurance: the boost ratio for the speed skill, and
    /// the speed training armed by a press from 90 % (or by the first press of the race).
    float forceOn(float endurance);
    /// It went off with this endurance: a press armed and drained below 10 % counts one speed
    /// training. True when it counted.
    bool forceOff(float endurance);
    bool isSpeedTrainingArmed() const { return speedTrainingArmed_; }

private:
    bool training_;
    int competitionId_;
    std::optional<int> trackCoins_;  // what the finish pays on top of the race's coins
    int uploadTrackId_;              // the track id the upload names
    bool speedTrainingArmed_ = true;
};

}  // namespace game
