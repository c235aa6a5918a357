/*
 * Feeds one elapsed time to several actions; each part's running flag, set at the start, tells
 * apply and stop which parts still need advancing or stopping.
 */
#include "engine/action/Spawn.h"

#include <algorithm>
#include <cassert>

namespace engine {

Spawn* Spawn::create(const std::vector<ActionInterval*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<ActionInterval*>& actions) {
    float longest = 0;
    for (ActionInterval* action : actions) {
        assert(action && "Spawn: null action");
        if (!action) continue;
        parts_.push_back({RefPtr<ActionInterval>(action), false});
        longest = std::max(longest, action->getDuration());
    }
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    // Holds the clones until the new spawn has retained them.
    std::vector<RefPtr<ActionInterval>> copies;
    std::vector<ActionInterval*> raw;
    for (const Part& part : parts_) {
        copies.emplace_back(part.action->clone());
        raw.push_back(copies.back().get());
    }
    return create(raw);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& part : parts_) {
        part.action->startWithTarget(target);
        part.running = true;
    }
}

void Spawn::stop() {
    for (Part& part : parts_) {
        if (part.running) part.action->stop();
        part.running = false;
    }
    ActionInterval::stop();
}

void Spawn::apply(double elapsed) {
    for (Part& part : parts_) {
        if (!target_) return;  // a part stopped the spawn
        if (!part.running) continue;
        // The cap keeps a short part from passing its end: with parts of 1 s and 3 s, an elapsed 2
        // s reaches the first as 1 s.
        part.action->advanceTo(std::min(elapsed, static_cast<double>(part.action->getDuration())));
        if (target_ && part.running && part.action->isDone()) {
            // Cleared before the call, so a stop that leads back into Spawn::stop does not stop
            // this part twice.
            part.running = false;
            part.action->stop();
        }
    }
}

}  // namespace engine
