/*
 * Reduces repeated failure reports to a single listener call, posted to the main queue by
 * whichever report comes first.
 */
#include "game/state/SaveFailures.h"

#include <atomic>
#include <utility>

#include "engine/base/MainQueue.h"

namespace game {

namespace {

std::atomic<bool> g_failed{false};
SaveFailures::Listener g_listener;  // main thread only

}  // namespace

void SaveFailures::report() {
    // exchange() returns the old value, so of two threads reporting together just one gets false
    // and posts.
    if (g_failed.exchange(true)) return;
    engine::MainQueue::i().post([] {
        // Read when the task runs, so a listener set after the report but before then is still
        // called.
        if (g_listener) g_listener();
    });
}

void SaveFailures::setListener(Listener listener) {
    g_listener = std::move(listener);
}

bool SaveFailures::anyFailed() {
    return g_failed.load();
}

void SaveFailures::resetForTests() {
    g_failed = false;
    g_listener = nullptr;
}

}  // namespace game
