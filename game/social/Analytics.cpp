/*
 * Writes one log line when initialized and reports no events.
 */
#include "game/social/Analytics.h"

#include "engine/base/Log.h"

namespace game {

void Analytics::init() {
    engine::logLine("[II] Analytics initialized: this build reports no events");
}

}  // namespace game
