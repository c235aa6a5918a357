#pragma once
// Runs actions one after another; its duration is the sum of theirs. Time carries over: a
// step that passes the end of one action goes on into the next in the same step, and
// zero-length actions (call-backs) between them run in order in that step.
// The sequence retains its actions. If one of them stops the sequence (a call-back that stops
// its target's actions or removes the target), the rest do not run.

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    /// Null entries are skipped (with an assertion); an empty list makes an empty sequence.
    static Sequence* create(const std::vector<ActionInterval*>& actions);
    static Sequence* create(std::initializer_list<ActionInterval*> actions) {
        return create(std::vector<ActionInterval*>(actions));
    }
    template <class... Rest>
    static Sequence* create(ActionInterval* first, Rest*... rest) {
        return create(std::vector<ActionInterval*>{first, rest...});
    }

    bool init(const std::vector<ActionInterval*>& actions);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    size_t getActionCount() const { return actions_.size(); }

protected:
    void apply(double elapsed) override;

private:
    std::vector<RefPtr<ActionInterval>> actions_;
    std::vector<double> starts_;  // start time of each action within the sequence
    size_t current_ = 0;          // the action being run (or next to start)
    bool currentStarted_ = false;
};

}  // namespace engine
