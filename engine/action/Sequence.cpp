/*
 * Lays the parts end to end: init records when each begins, and apply hands the elapsed time to
 * the current part, moving on past each end it has reached. One part at a time is started, tracked
 * by current_ and currentStarted_, and it is stopped before the next starts.
 */
#include "engine/action/Sequence.h"

#include <cassert>

namespace engine {

Sequence* Sequence::create(const std::vector<ActionInterval*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<ActionInterval*>& actions) {
    double total = 0;
    for (ActionInterval* action : actions) {
        assert(action && "Sequence: null action");
        if (!action) continue;
        actions_.emplace_back(action);
        // Parts of 1 s and 2 s get the starts 0 and 1, and the total becomes 3.
        starts_.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::clone() const {
    std::vector<RefPtr<ActionInterval>> copies;  // keeps the clones alive until create retains them
    std::vector<ActionInterval*> raw;
    for (const auto& action : actions_) {
        copies.emplace_back(action->clone());
        raw.push_back(copies.back().get());
    }
    return create(raw);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::apply(double elapsed) {
    while (target_ && current_ < actions_.size()) {
        ActionInterval* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double start = starts_[current_];
        const double end = start + action->getDuration();
        if (elapsed + kTimeEpsilon < end) {
            action->advanceTo(elapsed - start);
            return;
        }
        // The part gets its full duration even when the frame overshoots, so its end state is
        // applied before the next part starts from it.
        action->advanceTo(end - start);
        if (!target_ || !currentStarted_) return;  // the action stopped this sequence
        action->stop();
        currentStarted_ = false;
        ++current_;
    }
}

}  // namespace engine
