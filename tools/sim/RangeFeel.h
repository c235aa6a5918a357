#pragma once
// The range's feel, measured: the scripted player (RangePlayer.h) shoots series after series
// in shooting practice, restarting from the series' overlay, until every wind level has had
// enough series, and the hits are counted per wind level.
// Main thread only; it runs the driver's frames.

#include <array>
#include <optional>
#include <string>

namespace sim {

class Driver;

struct WindStats {
    int wind = 0;
    float correction = 0;  ///< shoot.plist's shift for the level, points
    int series = 0;
    int shots = 0;
    int hits = 0;
    double hitRate() const { return shots ? static_cast<double>(hits) / shots : 0; }
};

struct FeelReport {
    std::array<WindStats, 5> levels;  ///< wind -2 ... 2
    int series = 0;
    long frames = 0;
};

/// From the main menu of a launched game: opens practice (tips switched off), then plays
/// series until each wind level has had at least seriesPerLevel. Nothing (with *why) when a
/// step fails.
std::optional<FeelReport> measureRangeFeel(Driver& driver, int seriesPerLevel, std::string* why);

/// Makes the current character a fresh one of level 1 with breath skill `breath` and morale
/// `moral` (the breath hold then lasts breath * 0.2 + 4.05 s plus the morale bonus).
void setPlayerBreath(int breath, float moral);

}  // namespace sim
