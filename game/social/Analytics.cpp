#include "game/social/Analytics.h"

#include "engine/base/Log.h"

void Analytics::init() {
    engine::logLine("[II] Analytics initialized: this build reports no events");
}
