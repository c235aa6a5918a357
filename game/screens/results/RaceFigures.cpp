/*
 * Formats race figures as text, working out lap times and misses from raw lap ends and hits.
 */
#include "game/screens/results/RaceFigures.h"

#include "game/app/NodeText.h"
#include "game/shoot/ShootScene.h"
#include "game/shoot/ShootTargets.h"

namespace game::figures {

std::string laps(const std::vector<int64_t>& lapEnds, int64_t duration) {
    std::string text;
    int64_t from = 0;
    for (size_t k = 0; k <= lapEnds.size(); ++k) {
        // Ends at 70 s and 142 s with a duration of 215 s give laps of 70, 72 and 73 s.
        const int64_t end = k < lapEnds.size() ? lapEnds[k] : duration;
        if (k) text += " · ";
        text += raceTimeText(end - from);
        from = end;
    }
    // Without laps or duration the loop has still written one zero lap, which is dropped here.
    return duration > 0 || !lapEnds.empty() ? text : std::string();
}

int missesOf(const std::vector<int32_t>& hits) {
    int count = 0;
    // With five targets, hits of 5 and 3 add 0 and 2 misses.
    for (int32_t h : hits) count += ShootTargets::kTargetsCnt - h;
    return count;
}

std::string misses(int count) {
    if (count <= 0) return "0";
    return std::to_string(count) + " (+" + std::to_string(count * ShootScene::kMissPenalty) + " с)";
}

}  // namespace game::figures
