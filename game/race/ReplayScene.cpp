/*
 * Replays a downloaded run on its own course. watch() requests the run and pushes the scene;
 * init() builds the map and readies the ghost. From then on update() turns frame time into fixed
 * steps, and each step() moves the ghost one point, detects arrival at and departure from shooting
 * places, and ends the replay after the last point. The clock is not accumulated from frame time
 * but computed from the ghost's index plus the penalties gathered so far, so splits and timer
 * agree whatever the frame rate.
 */
#include "game/race/ReplayScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/app/ScreenLayout.h"
#include "game/race/Ghost.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/race/TrackTimer.h"
#include "game/server/RequestClient.h"
#include "game/shoot/ShootScene.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "game/state/Sound.h"

namespace game {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr double kPointsPerSecond = Ghost::kPointsPerSample * 7.0;  // the recording's pace

// The tracks table's record of the server's track id, or nullptr.
const engine::ValueMap* trackOf(int trackId) {
    const engine::ValueVector* list = Database::i()->trackList();
    if (!list) return nullptr;
    const std::string id = std::to_string(trackId);
    for (const engine::Value& entry : *list) {
        if (entry.getType() != engine::Value::Type::Map) continue;
        const engine::ValueMap& track = entry.asValueMap();
        auto found = track.find("id_server");
        // Both ids are compared as text, so the record may hold its id as a string or as a number.
        if (found != track.end() && found->second.asString() == id) return &track;
    }
    return nullptr;
}

}  // namespace

// --- asking for a run --------------------------------------------------------------------------

void ReplayScene::watch(int64_t resultId) {
    if (resultId < 0) return;
    SceneController* from = Navigator::i()->top();
    // The screen may be gone before the answer comes, so it is held weakly and must prove to be
    // both alive and still on top before anything is pushed. The overlay is held strongly, so that
    // the callback can hide it.
    engine::WeakRef<SceneController> asked(from);
    engine::RefPtr<LoadingOvl> loading(LoadingOvl::create());
    if (loading) loading->show(from);
    RequestClient::i()->gameService().runGhost(
        resultId, [asked, loading](const Error& error, const WatchedRun& run) {
            if (loading) loading->hide();
            if (!error.ok()) return;  // the request's box gave the server's words
            SceneController* screen = asked.get();
            if (!screen || Navigator::i()->top() != screen) return;  // the player went on meanwhile
            const engine::ValueMap* track = trackOf(run.trackId);
            if (!track || run.ghost.empty()) {
                engine::log("[EE] Replay: the run of track %d can't be shown (%s)", run.trackId,
                            track ? "no samples" : "no such track");
                return;
            }
            if (ReplayScene* replay = create(*track, run))
                Navigator::i()->push(replay, Navigator::Animation::CrossFade);
        });
}

// --- building ----------------------------------------------------------------------------------

ReplayScene* ReplayScene::create(const engine::ValueMap& track, const WatchedRun& run) {
    return engine::createAutoreleased<ReplayScene>(track, run);
}

bool ReplayScene::init(const engine::ValueMap& track, const WatchedRun& run) {
    if (!SceneController::init() || run.ghost.empty()) return false;
    std::optional<CourseRecord> course = TrackScene::courseOf(track);
    if (!course) return false;
    // Copied first, so that the map is configured from members that live as long as the scene, not
    // from the caller's arguments.
    run_ = run;
    course_ = std::move(*course);
    // The readers must be known before the layout loads, or its map and timer would not be built
    // as the types cast to below.
    TrackMapReader::registerReader();
    TrackTimerReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    map_ = root ? dynamic_cast<TrackMap*>(root->getChildByName("map")) : nullptr;
    if (!map_) {
        engine::log("[EE] %s gives no TrackMap \"map\"; no replay", kLayout);
        return false;
    }
    map_->configure(run_.ghost, course_, nullptr);
    map_->getActor()->setVisible(false);
    ghost_ = map_->getGhost();
    ghost_->isEnabled = true;
    ghost_->fades = false;
    ghost_->reset();
    ghost_->setOpacity(255);
    // Centres the camera on the ghost's start now, so the first frame does not show another part
    // of the course.
    map_->setViewPointCenter(ghost_->getPosition());

    timer_ = dynamic_cast<TrackTimer*>(root->getChildByName("nodeTimer"));
    if (timer_) {
        timer_->configure();
        timer_->setTime(0);
    }
    setNodeText(root->getChildByName("txtName"), run_.row.name);
    splitsText_ = root->getChildByName("txtSplits");
    setNodeText(splitsText_, "");
    if (auto* close = dynamic_cast<engine::ui::Button*>(root->getChildByName("butClose"))) {
        close->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
    }
    engine::log("Replay: %zu samples of %s on track %d", run_.ghost.size(), run_.row.name.c_str(),
                run_.trackId);
    return true;
}

ReplayScene::~ReplayScene() {
    TrackMap::purgeCaches();
}

void ReplayScene::onEnter() {
    SceneController::onEnter();
    steps_.reset();
    scheduleUpdate();
}

void ReplayScene::onExit() {
    unscheduleUpdate();
    SceneController::onExit();
}

// --- the frame ---------------------------------------------------------------------------------

void ReplayScene::update(float dt) {
    if (finished_) return;
    // One frame may owe several steps; finished_ is tested before each, because step() can end the
    // replay and the rest must then be dropped.
    for (int n = steps_.advance(dt); n > 0 && !finished_; --n) step();
    map_->setViewPointCenter(ghost_->getPosition());
    if (timer_) timer_->setTime(Game::wholeSeconds(clockNanos()));
}

// The race's ghost viewer: one point a fixed step. The ghost stands on a shooting place for
// the whole stage, so arriving there is the split and leaving it adds the stage's misses.
void ReplayScene::step() {
    ghost_->nextGhostPoint();
    const engine::Vec2 at = ghost_->getPosition();
    bool onPlace = false;
    for (const engine::Vec2& place : course_.shootPlaces) {
        const engine::Vec2 d = place - at;
        // Compares squares to spare the root: an offset of (0.3, 0.3) gives 0.18, within 0.25,
        // while (0.4, 0.4) gives 0.32 and is too far.
        if (d.x * d.x + d.y * d.y <= kOnThePlace * kOnThePlace) onPlace = true;
    }
    // onPlace_ still holds the previous step's answer, so only the change counts: a ghost standing
    // on a place for many points gives one split.
    if (onPlace && !onPlace_) reachRange();
    if (!onPlace && onPlace_) {
        // Leaving implies an earlier arrival, which pushed a split, so the size is at least 1 and
        // the last split's index is the stage's. With 3 hits in the row, 2 misses add 24 s; a
        // stage the row lacks adds nothing.
        const size_t stage = splits_.size() - 1;
        const int misses = stage < run_.row.hits.size() ? 5 - run_.row.hits[stage] : 0;
        penaltyNanos_ += ShootScene::kMissPenalty * kNanosPerSecond * std::max(0, misses);
    }
    onPlace_ = onPlace;
    if (ghost_->getIndex() >= static_cast<int>(ghost_->getPoints().size())) finish();
}

int64_t ReplayScene::clockNanos() const {
    // After the finish the recorded time replaces the computed one; a row without a positive time
    // keeps the computed clock.
    if (finished_ && run_.row.time > 0) return run_.row.time;
    // The index is one past the point shown, and the clamp covers the start, when no point has
    // been taken. Index 225 shows point 224, which is 224 / 56 = 4 s into the recording and 1 s on
    // the race clock; during the countdown the clock stays at 0.
    const int shown = std::max(0, ghost_->getIndex() - 1);
    const double seconds = std::max(0.0, shown / kPointsPerSecond - kCountdown);
    return static_cast<int64_t>(std::llround(seconds * kNanosPerSecond)) + penaltyNanos_;
}

void ReplayScene::reachRange() {
    // Taken before this stage's penalty is added, so the split contains only the misses of earlier
    // ranges.
    splits_.push_back(clockNanos());
    engine::log("Replay: range %zu at %s", splits_.size(), raceTimeText(splits_.back()).c_str());
    std::string text;
    for (size_t n = 0; n < splits_.size(); ++n) {
        char line[64];
        std::snprintf(line, sizeof line, kSplitFormat, static_cast<int>(n + 1),
                      raceTimeText(splits_[n]).c_str());
        text += (n > 0 ? "\n" : "") + std::string(line);
    }
    setNodeText(splitsText_, text);
}

void ReplayScene::finish() {
    // Set before the clock is read, since clockNanos() gives the row's time only once this is
    // true; it also stops further steps.
    finished_ = true;
    if (timer_) timer_->setTime(Game::wholeSeconds(clockNanos()));
    engine::log("Replay: finish at %s", raceTimeText(clockNanos()).c_str());
    runAction(engine::Sequence::create(engine::DelayTime::create(kEndHold), engine::CallFunc::create([this] {
                                           // During the hold the player may have closed the replay
                                           // or another screen may have come on top; an unchecked
                                           // pop would then remove the wrong one.
                                           if (Navigator::i()->top() == this)
                                               Navigator::i()->pop(Navigator::Animation::CrossFade);
                                       })));
}

}  // namespace game
