#pragma once
// The rating screen: a table of players from the server, in the server's order, with the
// player's own row marked and own place pinned below it. Two forms: the overall rating
// (pushed by the main menu; place, name and score) and the results table (pushed by the race
// after its finish; place, name, race time and hits). RatingPane does the table; the screen
// binds the pane's "butClose": the button sound and Navigator::pop with a cross-fade.
//
// Layout "csd/Rating/RatingScene.csb" with the pane "paneRating". Main thread only.

#include <vector>

#include "game/app/SceneController.h"
#include "game/server/Records.h"

namespace game {

class RatingPane;

class RatingScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Rating/RatingScene.csb";

    /// overall: the overall rating, else the results table. The rows are read only here.
    /// Never null: a layout that does not load is logged and leaves an empty screen.
    static RatingScene* create(bool overall, const std::vector<RatingsItem>& rows);
    bool init(bool overall, const std::vector<RatingsItem>& rows);
    const char* className() const override { return "RatingScene"; }

    bool isOverall() const { return overall_; }
    RatingPane* getPane() const { return pane_; }

private:
    bool overall_ = true;
    RatingPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
