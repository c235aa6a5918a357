#include "game/shoot/RaceLinks.h"

#include <cstdio>

#include "engine/scene/Node.h"
#include "game/app/NodeText.h"

// The race's clock display is being built beside the range. Until it is in the tree, the
// clock's two labels are written here the way the display shows them.

namespace game::racelinks {

void registerTimerReader() {}

void configureTimer(engine::Node*) {}

void setTimerTime(engine::Node* timer, long seconds) {
    if (!timer) return;
    if (seconds < 0) seconds = 0;
    char text[8];
    std::snprintf(text, sizeof text, "%02ld", seconds % 60);
    setNodeText(timer->getChildByName("txtSec"), text);
    std::snprintf(text, sizeof text, "%02ld", (seconds / 60) % 60);
    setNodeText(timer->getChildByName("txtMin"), text);
}

}  // namespace game::racelinks
