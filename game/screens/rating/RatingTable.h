#pragma once
// Fills a list view with the rows of a rating table, as the rating screen and the competition
// screen show them. Main thread only.

#include <vector>

#include "game/server/Records.h"

namespace engine::ui {
class ListView;
}

namespace game {

/// The most rows a table shows.
inline constexpr int kRatingRowsShown = 100;

/// Empties `list` (its own scroll bar off) and appends the first kRatingRowsShown rows: a
/// RatingCell (place, name, score) when `overall`, else a RatingCell2 (place, name, race time,
/// hits), each loaded from its layout, placed at (list width x 0.5, 45) in a plain widget of
/// (list width, 90). A row whose user id is not `ownId` gets the look of another player's row.
/// A row that names its run (RatingsItem::resultId) shows its watch button, which plays the
/// run's replay (ReplayScene::watch). Returns the index of the last shown row that is `ownId`'s, or -1. A
/// cell whose layout does not load is left out (the loader logs it) and the rows after it move up.
int fillRatingList(engine::ui::ListView* list, const std::vector<RatingsItem>& rows, bool overall, int ownId);

}  // namespace game
