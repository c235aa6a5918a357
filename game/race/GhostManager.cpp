/*
 * Runs two repeating tasks: one samples the skier into a recording, the other moves the ghost
 * along its own path. prepare sets the objects they touch, run and stop switch both together, and
 * reset empties the recording and rewinds the ghost without touching the schedules.
 */
#include "game/race/GhostManager.h"

#include "engine/base/Singleton.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"

namespace game {

GhostManager* GhostManager::i() {
    return &engine::Singleton<GhostManager>::get();
}

void GhostManager::resetForTests() {
    engine::Singleton<GhostManager>::resetForTests();
}

GhostManager::~GhostManager() {
    // The scheduled lambdas capture this, so they must not outlive the manager.
    stop();
}

void GhostManager::prepare(Ghost* ghost, TrackActor* actor) {
    recording_ = GhostPath();
    recording_.points.reserve(kReservedSamples);
    ghost_ = ghost;
    actor_ = actor;
}

void GhostManager::run() {
    engine::Scheduler& scheduler = engine::Director::i().getScheduler();
    engine::Scheduler::ScheduleDef def;
    def.target = this;
    def.key = kWatcherKey;
    def.interval = kWatcherInterval;
    scheduler.schedule([this](float) { watch(); }, def);
    // The target stays the same; the different key makes this a second task, so stop has to name
    // both keys.
    def.key = kViewerKey;
    def.interval = kViewerInterval;
    scheduler.schedule([this](float) { view(); }, def);
}

void GhostManager::stop() {
    engine::Scheduler& scheduler = engine::Director::i().getScheduler();
    scheduler.unschedule(kWatcherKey, this);
    scheduler.unschedule(kViewerKey, this);
}

void GhostManager::reset() {
    // clear() keeps the vector's capacity, so the room reserved by prepare survives a restart.
    recording_.points.clear();
    if (ghost_) ghost_->reset();
}

void GhostManager::watch() {
    if (!actor_) return;
    const engine::Vec2 position = actor_->getPosition();
    recording_.points.emplace_back(actor_->heading, position.x, position.y, actor_->pushAmount);
}

void GhostManager::view() {
    if (ghost_) ghost_->nextGhostPoint();
}

bool GhostManager::isRunning() const {
    const engine::Scheduler& scheduler = engine::Director::i().getScheduler();
    return scheduler.isScheduled(kWatcherKey, this) && scheduler.isScheduled(kViewerKey, this);
}

}  // namespace game
