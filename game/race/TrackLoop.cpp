/*
 * Shows a zero-based index as a one-based count over the total, once configure() has found the
 * text node.
 */
#include "game/race/TrackLoop.h"

#include <cstdio>

#include "game/app/NodeText.h"

namespace game {

TrackLoop* TrackLoop::create() {
    return engine::createAutoreleased<TrackLoop>();
}

void TrackLoop::configure() {
    txtLoop_ = findDescendant("txtLoop");
}

void TrackLoop::setCntLoops(int current, int total) {
    char text[32];
    // Index 0 of 3 reads "1/3"; a negative index also reads as 1.
    std::snprintf(text, sizeof text, "%d/%d", current < 0 ? 1 : current + 1, total);
    setNodeText(txtLoop_, text);
}

}  // namespace game
