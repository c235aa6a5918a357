#pragma once
// The row of targets on the range ("nodeTargets") and the range's scoring. Each target is
// known by its hit mark, the child "sprTarg%d" (0, 1, 2, ...): the mark's position is the
// target's centre and its own (unscaled) width sets the target's size. A shot hits the first
// target, in number order, that is still up and whose circle holds the point strictly inside;
// the hit shows that target's mark, and the target stays down until reset().
//
// Every test of a target writes "SHOOT CALC -> radSq = %f, ptTarget = %f, distance = %f" (the
// squared hit radius, the target centre's x, the squared distance).
// Made by ShootTargetsReader; configure() after loading. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class ShootTargets : public engine::Node {
public:
    static constexpr int kTargetsCnt = 5;    ///< targets on a range; a series ends when all are down
    static constexpr int kCostOfTarget = 2;  ///< coins for one hit
    /// At most this many marks are collected: one bit of hitsMask each.
    static constexpr int kMaxMarks = 31;

    /// The result of a series.
    struct TargetsResult {
        int32_t hitsCnt = 0;   ///< targets hit
        int32_t hitsMask = 0;  ///< bit i set when target i has been hit
    };

    /// The coins of a series with this many hits: hits x kCostOfTarget, tripled when every
    /// target is down (0, 2, 4, 6, 8, 30).
    static int coinsFor(int hits);

    static ShootTargets* create();
    const char* className() const override { return "ShootTargets"; }

    /// Collects the marks "sprTarg0", "sprTarg1", ... up to the first missing number, keeping
    /// the visibility the layout gives them; the result is 0 and 0.
    void configure();
    /// Hides every mark; the result is 0 and 0.
    void reset();
    /// True when the shot at `point` (screen coordinates) hits a target still up, which is then
    /// marked and counted. The hit radius is (mark width / 2) x the game data's
    /// "target_radius_to_width_2", read on every shot.
    bool shoot(const engine::Vec2& point);

    /// Read by the shooting scene after every shot and handed to the result pane at the end.
    TargetsResult result;

    /// The target whose centre lies nearest to `point` (screen coordinates), up or down; -1
    /// without targets.
    int nearestTarget(const engine::Vec2& point) const;
    /// The centre of target i in screen coordinates; the origin for no such target.
    engine::Vec2 targetCentre(int i) const;

    size_t marksCount() const { return marks_.size(); }
    engine::Node* mark(size_t i) const { return i < marks_.size() ? marks_[i].get() : nullptr; }

private:
    std::vector<engine::RefPtr<engine::Node>> marks_;
};

class ShootTargetsReader : public WidgetReader<ShootTargets, ShootTargetsReader> {
public:
    static constexpr const char* kName = "ShootTargetsReader";
};

}  // namespace game
