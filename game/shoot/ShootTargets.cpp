/*
 * Scores shots against a row of circular targets, keeping the downed ones as a bit mask with a
 * count beside it. The list of marks filled by configure() is what shooting and the target lookups
 * walk, so it has to run first; with an empty list every shot misses. Between two calls of
 * reset(), each shoot() takes down at most one target. Centres are converted to world space on
 * demand, so they follow the node when it moves.
 */
#include "game/shoot/ShootTargets.h"

#include <string>

#include "engine/base/Log.h"
#include "game/state/Database.h"

namespace game {

int ShootTargets::coinsFor(int hits) {
    const int coins = hits * kCostOfTarget;
    return hits == kTargetsCnt ? coins * 3 : coins;
}

ShootTargets* ShootTargets::create() {
    return engine::createAutoreleased<ShootTargets>();
}

void ShootTargets::configure() {
    marks_.clear();
    for (int i = 0; i < kMaxMarks; ++i) {
        engine::Node* mark = getChildByName("sprTarg" + std::to_string(i));
        if (!mark) break;
        marks_.emplace_back(mark);
    }
    result = TargetsResult{};
}

void ShootTargets::reset() {
    for (const auto& mark : marks_) mark->setVisible(false);
    result = TargetsResult{};
}

bool ShootTargets::shoot(const engine::Vec2& point) {
    const float k = Database::i()->shoot().target_radius_to_width_2();
    for (size_t i = 0; i < marks_.size(); ++i) {
        const int32_t bit = int32_t{1} << i;
        // A downed target is passed over, so where circles overlap the shot can still take a later
        // one.
        if (result.hitsMask & bit) continue;
        engine::Node* mark = marks_[i].get();
        // With width 40 and k 0.5, r is 10 and radSq 100; a shot 6 across and 8 up gives distSq
        // 100 and misses, because the test is strict.
        const float r = mark->getContentSize().width * 0.5f * k;
        const float radSq = r * r;
        const engine::Vec2 centre = targetCentre(static_cast<int>(i));
        const float dx = point.x - centre.x;
        const float dy = point.y - centre.y;
        const float distSq = dx * dx + dy * dy;
        engine::log("SHOOT CALC -> radSq = %f, ptTarget = %f, distance = %f", radSq, centre.x, distSq);
        if (distSq < radSq) {
            mark->setVisible(true);
            result.hitsCnt += 1;
            result.hitsMask |= bit;
            return true;
        }
    }
    return false;
}

int ShootTargets::nearestTarget(const engine::Vec2& point) const {
    int nearest = -1;
    float best = 0;
    for (size_t i = 0; i < marks_.size(); ++i) {
        const float d = point.distance(targetCentre(static_cast<int>(i)));
        // The first target is taken at whatever distance; after that a tie keeps the lower number.
        if (nearest < 0 || d < best) {
            nearest = static_cast<int>(i);
            best = d;
        }
    }
    return nearest;
}

engine::Vec2 ShootTargets::targetCentre(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= marks_.size()) return engine::Vec2();
    return convertToWorldSpace(marks_[static_cast<size_t>(i)]->getPosition());
}

}  // namespace game
