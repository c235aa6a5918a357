#pragma once
// The race's figures as the result overlays write them, in the panes' Russian: the laps' times,
// the misses with their penalty seconds, and the word a race that pays no coins shows in place
// of its coins. Plain functions, any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace game::figures {

/// Shown in place of the coins by a race or a series that pays none (a training race, shooting
/// practice).
constexpr const char* kNoCoins = "нет (тренировка)";

/// The laps' times on the race clock, "1:10 · 1:12 · 1:13": lap k ends at lapEnds[k - 1] (race
/// time in nanoseconds), the last at duration; each in whole seconds (raceTimeText). "" for a
/// race without a lap.
std::string laps(const std::vector<int64_t>& lapEnds, int64_t duration);
/// The misses of stages with these hits, five shots a stage.
int missesOf(const std::vector<int32_t>& hits);
/// "0", or the misses with their penalty: "2 (+24 с)" (12 s each).
std::string misses(int count);

}  // namespace game::figures
