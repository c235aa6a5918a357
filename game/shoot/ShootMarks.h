#pragma once
// Where the shots of a series went, on the range ("nodeCenter/nodeMarks", over the board and
// under the sight): a puff where every shot landed, on a target, the board or the snow, kept
// for the rest of the series; after the series each puff gets its shot's number and each
// target the numbers of the shots aimed at it, green for a hit and red for a miss, so that a
// miss shows which way the wind or the sway carried it.
//
// Built by ShootMarksReader; the shooting scene calls clear() at every new series, addShot()
// at every shot and showAims() when the series is over. Positions are screen (world)
// coordinates. The puff is "img/Shoot/puff.png"; the numbers are drawn in kFont. Main thread
// only.

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class ShootMarks : public engine::Node {
public:
    static constexpr const char* kPuffImage = "img/Shoot/puff.png";
    static constexpr const char* kFont = "fonts/DejaVuSans-Bold.ttf";
    static constexpr float kTagBelow = 42;  ///< a target's tags stand this far under its centre

    struct Shot {
        engine::Vec2 landed;         ///< where it landed (world)
        int aimedAt = -1;            ///< the target aimed at, -1 for none
        engine::Vec2 aimedAtCentre;  ///< that target's centre (world)
        bool hit = false;
    };

    static ShootMarks* create();
    const char* className() const override { return "ShootMarks"; }

    /// A new series: every mark goes.
    void clear();
    /// A puff at `shot.landed`, kept until clear().
    void addShot(const Shot& shot);
    /// The series is over: the shots' numbers at their puffs and under the targets aimed at.
    /// A second call adds nothing.
    void showAims();

    const std::vector<Shot>& shots() const { return shots_; }
    /// The marks' nodes: a puff for every shot, then (after showAims) the numbers.
    size_t markCount() const { return getChildren().size(); }

private:
    void addNumber(int number, engine::Vec2 worldAt, bool hit);

    std::vector<Shot> shots_;
    bool aimsShown_ = false;
};

class ShootMarksReader : public WidgetReader<ShootMarks, ShootMarksReader> {
public:
    static constexpr const char* kName = "ShootMarksReader";
};

}  // namespace game
