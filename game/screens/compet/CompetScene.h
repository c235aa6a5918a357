#pragma once
// The competition screen: one dated online competition (its title, start and end, entry price,
// the first-place prize and the current results table with the player's rows in the player's
// own look) and the start of its race. The main menu opens it with the first competition of
// the server's list, or with the placeholder (id -1: title empty, no competition panel, only
// the close button works) when the server lists none.
//
// Starting (start(), the begin button), in this order:
//   1. before the competition's start: message box "The contest has not started yet!";
//   2. fewer coins than the price: "Insufficient funds";
//   3. the tracks table without a usable "list": its log line (Database::trackList);
//   4. the competition's ghost is downloaded (GameService::updateGhostTrajectory) under a
//      loading overlay. A failed download takes nothing: message box "The competition could
//      not be loaded. No coins were taken." and the player stays;
//   5. only then the price is taken (User::addCoins(-price)) and the competition stored
//      (User::setCompet), and the race replaces this screen (Navigator::change, cross-fade):
//      TrackScene with training false, the track of the competition's 1-based track id
//      (below 1: the first track; beyond the table: the last) and the competition's id.
// Every message box is titled "Frostvale". Nothing is taken when any step before 5 stops, and
// starting again costs the price again. A reply that comes when this screen is no longer on
// top (the player left) starts nothing and takes nothing.
//
// Layout "csd/Compet/CompetScene.csb" with the pane "competNode" (CompetPane). Main thread
// only.

#include <vector>

#include "game/app/SceneController.h"
#include "game/server/Records.h"

namespace game {

class CompetPane;

class CompetScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Compet/CompetScene.csb";
    static constexpr const char* kNotStarted = "The contest has not started yet!";
    static constexpr const char* kNoFunds = "Insufficient funds";
    static constexpr const char* kNotLoaded = "The competition could not be loaded. No coins were taken.";

    /// A screen with copies of both; never null (a layout that does not load is logged).
    static CompetScene* create(const Competition& competition, const std::vector<RatingsItem>& rows);
    bool init(const Competition& competition, const std::vector<RatingsItem>& rows);
    const char* className() const override { return "CompetScene"; }

    /// The placeholder the main menu opens when the server lists no competition.
    static Competition placeholder();
    /// The description of the first prize for place 1, or "".
    static std::string firstPrize(const Competition& competition);
    /// The tracks-table index of a 1-based track id, clamped into 0 .. count - 1 (count > 0).
    static size_t trackIndex(int trackId, size_t count);

    void start();

    const Competition& getCompetition() const { return competition_; }
    CompetPane* getPane() const { return pane_; }

private:
    void race(size_t track);

    Competition competition_;
    std::vector<RatingsItem> rows_;
    CompetPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
