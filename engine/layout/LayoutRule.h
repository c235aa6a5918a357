#pragma once
// Where the layout pass puts a node inside its parent, so one layout serves every screen width.
// Each axis takes at most one placement: a margin from an edge, an offset from the centre, or a
// fraction of the parent's size; an axis without one keeps its position. Stretching sets the
// size from the parent's size minus the margins given on that axis.

#include <optional>

namespace engine {

struct LayoutRule {
    std::optional<float> left, right, hcenter, percentX;
    std::optional<float> bottom, top, vcenter, percentY;
    bool stretchWidth = false;
    bool stretchHeight = false;

    bool empty() const {
        return !left && !right && !hcenter && !percentX && !bottom && !top && !vcenter && !percentY &&
               !stretchWidth && !stretchHeight;
    }
};

}  // namespace engine
