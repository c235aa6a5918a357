/*
 * Writes a number into a text node that configure() looks up by name; before that call, or when
 * the node is missing, setCoins() changes nothing.
 */
#include "game/race/TrackCoins.h"

#include <cstdio>

#include "engine/scene/Label.h"
#include "engine/ui/Text.h"

namespace game {

TrackCoins* TrackCoins::create() {
    return engine::createAutoreleased<TrackCoins>();
}

bool TrackCoins::init() {
    txtVal_ = nullptr;
    return engine::Node::init();
}

void TrackCoins::configure() {
    txtVal_ = findDescendant("txtVal");
}

void TrackCoins::setCoins(int n) {
    // Room for a 32-bit int: -2147483648 takes 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    if (auto* label = dynamic_cast<engine::Label*>(txtVal_)) {
        label->setString(text);
    } else if (auto* widget = dynamic_cast<engine::ui::Text*>(txtVal_)) {
        widget->setString(text);
    }
}

}  // namespace game
