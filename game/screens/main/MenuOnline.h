#pragma once
// The main menu's ways to the server's tables and the outcome of a competition:
//
// openCompetitions(): over the bottom screen of the stack (the main menu) a loading overlay,
//   0.2 s later GameService::competitions. A failure hides the overlay and stays. An empty
//   list pushes the competition screen with the placeholder competition and no rows;
//   otherwise the first competition's results are asked for (GameService::results) and the
//   competition screen is pushed with the first competition and whatever rows came (none
//   when that call failed).
// openRating(menu): a loading overlay over the menu and GameService::ratings; on success the
//   overall rating (RatingScene) is pushed, otherwise the player stays.
// askStoredCompetition(menu): when User::checkStoredCompet() holds (a signed-in player whose
//   stored competition has ended), GameService::checkCompet with its id. A failed or
//   unfinished answer leaves the competition stored (asked again on the next entry). A
//   finished one clears it (User::ClearCompet) and, when the player's place (the 1-based
//   position of the first row of the profile's "id_server") has a prize (the first of the
//   competition's prizes of that position), pushes the prize screen (WinScene) 0.2 s later.
//   An answer about a competition that is no longer stored (a second answer to the same
//   question) does nothing, so a prize is shown, and credited, once.
//
// Every push is a cross-fade. Replies hold the menu weakly; an outcome that arrives after the
// menu has gone is left for the next entry. Main thread only.

#include <optional>
#include <vector>

#include "game/server/Records.h"

namespace engine {
class Node;
}

namespace game {

void openCompetitions();
void openRating(engine::Node* menu);
void askStoredCompetition(engine::Node* menu);

/// The player's place: the 1-based position of the first row of `serverId`, or nothing.
std::optional<int> placeOf(const std::vector<RatingsItem>& rows, int serverId);
/// The first prize of `place`, or nothing.
std::optional<PrizeData> prizeFor(const Competition& competition, int place);

}  // namespace game
