#pragma once
// Runs actions side by side, all starting together; its duration is the longest of theirs.
// The spawn retains its actions.

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    /// Null entries are skipped (with an assertion).
    static Spawn* create(const std::vector<ActionInterval*>& actions);
    static Spawn* create(std::initializer_list<ActionInterval*> actions) {
        return create(std::vector<ActionInterval*>(actions));
    }
    template <class... Rest>
    static Spawn* create(ActionInterval* first, Rest*... rest) {
        return create(std::vector<ActionInterval*>{first, rest...});
    }

    bool init(const std::vector<ActionInterval*>& actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    void apply(double elapsed) override;

private:
    struct Part {
        RefPtr<ActionInterval> action;
        bool running = false;
    };
    std::vector<Part> parts_;
};

}  // namespace engine
