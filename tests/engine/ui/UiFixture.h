#pragma once
// Widgets on a running scene over the layout tests' fixture (asset root, fonts, PNG fixtures,
// gestures), with drags and a journal of what the widgets report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace uitest {

class UiFixture : public layouttest::LayoutFixture {
protected:
    /// Down at from, `steps` moves in a straight line to `to`, up there.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4) {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        up(to);
    }

    /// Writes what a widget reports into `heard`: "name Began", ..., "name click".
    void listen(engine::ui::Widget* widget, const std::string& name) {
        widget->addTouchEventListener([this, name](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            static const char* const kNames[] = {"Began", "Moved", "Ended", "Canceled"};
            heard.push_back(name + " " + kNames[static_cast<int>(type)]);
        });
        widget->addClickEventListener([this, name](engine::Ref*) { heard.push_back(name + " click"); });
    }

    /// The journal joined with ", "; clears it.
    std::string take() {
        std::string out;
        for (const std::string& line : heard) out += (out.empty() ? "" : ", ") + line;
        heard.clear();
        return out;
    }

    std::vector<std::string> heard;
};

}  // namespace uitest
