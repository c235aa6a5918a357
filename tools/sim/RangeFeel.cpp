/*
 * Measures how the scripted player shoots in each wind by playing series after series through one
 * Driver and adding up the hits by wind level. setPlayerBreath sets the player's values through
 * the shared User, and measureRangeFeel then opens the range, plays and restarts until each of the
 * five levels has enough series.
 */
#include "tools/sim/RangeFeel.h"

#include <algorithm>

#include "game/state/Database.h"
#include "game/state/Settings.h"
#include "game/state/User.h"
#include "tools/sim/Driver.h"
#include "tools/sim/RangePlayer.h"

namespace sim {

void setPlayerBreath(int breath, float moral) {
    game::User& user = *game::User::i();
    user.setCharParams(user.getCharId(), user.getEndur(true), breath, user.getSpeed(true), moral, 0, 0, 0);
}

std::optional<FeelReport> measureRangeFeel(Driver& driver, int seriesPerLevel, std::string* why) {
    game::Settings::i()->setQuestEnabled(false);
    // Needs a screen where butFireadj can be tapped. On failure the comma stores the driver's
    // reason in *why, which must not be null, and then returns nothing.
    if (!driver.execute("frames 30") || !driver.execute("tap butFireadj") || !driver.execute("frames 30")) {
        return *why = driver.error(), std::nullopt;
    }
    FeelReport report;
    // Index and wind differ by 2: levels 0 to 4 hold winds -2 to 2.
    for (int i = 0; i < 5; ++i) {
        report.levels[i].wind = i - 2;
        report.levels[i].correction = game::Database::i()->shoot().wind_corr().value(i - 2);
    }
    const int start = driver.frames();
    RangePlayer player(driver);
    auto done = [&] {
        return std::all_of(report.levels.begin(), report.levels.end(),
                           [&](const WindStats& level) { return level.series >= seriesPerLevel; });
    };
    // The wind is read from each finished series, not chosen, so common levels may exceed
    // seriesPerLevel while the rarest catches up.
    while (!done()) {
        const std::optional<SeriesReport> series = player.series(why);
        if (!series) return std::nullopt;
        WindStats& level = report.levels[static_cast<size_t>(series->wind + 2)];
        ++level.series;
        level.shots += 5;
        level.hits += series->hits;
        ++report.series;
        if (!driver.execute("tap butRestart")) return *why = driver.error(), std::nullopt;
    }
    report.frames = driver.frames() - start;
    return report;
}

}  // namespace sim
