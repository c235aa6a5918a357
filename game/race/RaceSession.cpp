/*
 * Applies a race's rules to two singletons, Game for the running race and User for the profile,
 * and itself keeps only the kind of race, the track's figures and the training flag. Stages and
 * laps gate each other: a recorded stage lets the next crossing count, and the higher lap count
 * makes another stage due. At the end finish() leaves Play and credits the coins, resultsItem()
 * packs the outcome, and rate() follows once the place is known.
 */
#include "game/race/RaceSession.h"

#include <algorithm>

#include "game/state/Game.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr float kForceAllowedAbove = 0.3f;   // endurance needed to switch the force control on
constexpr double kTrainingArmFrom = 0.9;     // a press from this endurance may train speed
constexpr float kTrainingCountBelow = 0.1f;  // ... when it ends below this one
constexpr int kMoraleKeptUpTo = 4;           // places that raise the morale
constexpr int kMoraleLostFrom = 11;          // places that take it all
constexpr float kMoraleRise = 0.25f;

std::optional<int> intIn(const engine::ValueMap& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end()) return std::nullopt;
    return found->second.asInt();
}

// The upload names the track by "id_server" only when the record stores it as a text.
int uploadTrackIdOf(const engine::ValueMap& track) {
    auto id = track.find("id_server");
    const bool text = id != track.end() && id->second.getType() == engine::Value::Type::String;
    return text ? id->second.asInt() : 1;
}

}  // namespace

RaceSession::RaceSession(bool training, const engine::ValueMap& track, int competitionId)
    : training_(training),
      competitionId_(competitionId),
      trackCoins_(intIn(track, "coins")),
      uploadTrackId_(uploadTrackIdOf(track)) {}

// --- during the race -------------------------------------------------------------------------

void RaceSession::addCoins(int coins) const {
    Game& game = *Game::i();
    game.coins += coins;
    if (game.onCoinsChanged) game.onCoinsChanged();
}

bool RaceSession::stageDone() const {
    // With cntLoops at 1, two results must be recorded: one for lap 0 and one for lap 1.
    const Game& game = *Game::i();
    // cntLoops is -1 before the first crossing: no stage is due yet.
    return static_cast<long>(game.shootResults.size()) >= static_cast<long>(game.cntLoops) + 1;
}

bool RaceSession::stageDue() const {
    return !stageDone();
}

void RaceSession::stageFinished(int hits, int coins) const {
    Game::i()->addShootResult(hits);
    addCoins(coins);
}

RaceSession::Lap RaceSession::lapDone(TrackFinishLine::PassType type, bool flag) const {
    Game& game = *Game::i();
    if (game.state != Game::Play || !flag || !stageDone()) return Lap::None;
    if (type == TrackFinishLine::Pass) {
        game.cntLoopsInc();
        return Lap::Counted;
    }
    // A touch leaves the count alone: of three laps in total, the last is skied with cntLoops at
    // 2, and 2 + 1 >= 3 ends the race.
    return game.cntLoops + 1 >= game.cntLoopsTotal ? Lap::Finish : Lap::None;
}

// --- the end of the race ---------------------------------------------------------------------

int RaceSession::reward() const {
    if (training_ || !trackCoins_) return 0;
    return *trackCoins_ + Game::i()->coins;
}

int RaceSession::finish() const {
    Game& game = *Game::i();
    // Guards against paying twice: once the race has left Play, another call credits nothing.
    if (game.state != Game::Play) return 0;
    game.finish();
    const int coins = reward();
    if (!training_ && trackCoins_) User::i()->addCoins(coins);
    return coins;
}

ResultsItem RaceSession::resultsItem(int reward) const {
    const Game& game = *Game::i();
    ResultsItem item;
    if (competitionId_ == -1) {
        item.trackId = uploadTrackId_;
    } else {
        item.competitionId = competitionId_;
    }
    item.duration = game.getDuration();
    item.hits.assign(game.shootResults.begin(), game.shootResults.end());
    item.golds = reward;
    return item;
}

bool RaceSession::uploads() const {
    return !training_ && !User::i()->isGuest();
}

void RaceSession::rate(int place) const {
    User& user = *User::i();
    if (!training_) {
        user.addXp(place, 0, competitionId_ != -1);
        // Places 5 to 10 match neither branch and leave the morale as it was.
        if (place <= kMoraleKeptUpTo) {
            user.setMoral(user.getMoral() + kMoraleRise);
        } else if (place >= kMoraleLostFrom) {
            user.setMoral(0);
        }
    }
    user.advanceEndurCount();
}

// --- the race controls -----------------------------------------------------------------------

float RaceSession::pushOf(engine::Vec2 offset, float magnSq) {
    // Squared lengths make the push quadratic: with magnSq 10000, an offset of (30, 40) gives 2500
    // / 10000 = 0.25.
    return std::min(1.0f, (offset.x * offset.x + offset.y * offset.y) / magnSq);
}

bool RaceSession::forceAllowed(int value, float endurance) {
    return value != 0 || endurance > kForceAllowedAbove;
}

float RaceSession::endurDrainRate() {
    User& user = *User::i();
    // Skill and level both slow the drain: at 0 and 0 the rate is 1.0, at endurance 5 and level 10
    // it is 10 / 30, about 0.33.
    return 10.0f / (2.0f * user.getEndur(false) + 10.0f + user.getLevel());
}

float RaceSession::forceOn(float endurance) {
    // An armed flag is never cleared here, so a later press at low endurance keeps it. The
    // comparison runs in double, where the float 0.9f lies just under 0.9 and does not arm.
    if (!speedTrainingArmed_) speedTrainingArmed_ = static_cast<double>(endurance) >= kTrainingArmFrom;
    return (2.0f * User::i()->getSpeed(false) + 5.0f) * 0.1f + 1.0f;
}

bool RaceSession::forceOff(float endurance) {
    // Letting go at 10 % or more keeps the flag armed, so a later press can still complete the
    // training.
    if (endurance >= kTrainingCountBelow || !speedTrainingArmed_) return false;
    User::i()->advanceSpeedCount();
    speedTrainingArmed_ = false;
    return true;
}

}  // namespace game
