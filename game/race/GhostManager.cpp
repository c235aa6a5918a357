/*
 * Drives two independent tickers from one time source: one appends the actor's state to
 * recording_, the other moves the ghost. prepare() sets the targets, run() restarts the tick times
 * without emptying the recording, and advance() does nothing until then.
 */
#include "game/race/GhostManager.h"

#include "engine/base/FrameTime.h"
#include "engine/base/Singleton.h"
#include "game/race/Ghost.h"
#include "game/race/TrackActor.h"

namespace game {

template <class Fn>
void GhostManager::Tick::advance(double seconds, Fn&& fn) {
    total += seconds;
    // A long frame runs several ticks: 0.3 s after run(), the watcher fires for 0.143 and 0.286,
    // leaving nextDue at 0.429.
    while (total + engine::kTimeEpsilon >= nextDue) {
        nextDue += interval;
        fn();
    }
}

GhostManager* GhostManager::i() {
    return &engine::Singleton<GhostManager>::get();
}

void GhostManager::resetForTests() {
    engine::Singleton<GhostManager>::resetForTests();
}

void GhostManager::prepare(Ghost* ghost, TrackActor* actor) {
    recording_ = GhostPath();
    recording_.points.reserve(kReservedSamples);
    ghost_ = ghost;
    actor_ = actor;
}

void GhostManager::release(const TrackActor* actor) {
    // A release for another actor is ignored, so it can't stop a recording prepared since.
    if (!actor || actor != actor_) return;
    stop();
    ghost_ = nullptr;
    actor_ = nullptr;
}

void GhostManager::run() {
    running_ = true;
    watcher_.restart();
    viewer_.restart();
}

void GhostManager::stop() {
    running_ = false;
}

void GhostManager::reset() {
    recording_.points.clear();
    if (ghost_) ghost_->reset();
}

void GhostManager::advance(float seconds) {
    if (!running_) return;
    watcher_.advance(seconds, [this] { watch(); });
    viewer_.advance(seconds, [this] { view(); });
}

void GhostManager::watch() {
    if (!actor_) return;
    const engine::Vec2 position = actor_->getPosition();
    recording_.points.emplace_back(actor_->heading, position.x, position.y, actor_->pushAmount);
}

void GhostManager::view() {
    if (ghost_) ghost_->nextGhostPoint();
}

}  // namespace game
