#pragma once
// The pane of the rating screen (node "paneRating" of "csd/Rating/RatingScene.csb"): the table
// "list", its scroll bar pin "sprScrollbarPin" and the player's own place pinned below it,
// "myPlace1" (MyPlaceNode) in the overall form or "myPlace2" (MyPlaceNode2) in the results
// form. The close button "butClose" is the screen's to bind. Built by RatingPaneReader
// (registered as "RatingPaneReader"); it registers the rows' readers.
//
// configure(overall, rows): the first 100 rows go into the list (fillRatingList), the rows of
// the profile's server id (User::getServerId) marked as the player's. The own place is the
// last such row shown, or, when none is shown and there are more rows, the first such row
// beyond. It is pinned (place, name, and score or time and hits) when the player is signed in
// and that row's name is not "none"; otherwise the pinned row shows no place, the profile's
// full name and score 0, or an empty time and empty hits. The pin's track runs from
// -160 - y0 to y0, (x0, y0) being its place in the layout (ScrollPin).
//
// Its destruction writes the log line "~RatingPane". Main thread only.

#include <vector>

#include "engine/scene/Node.h"
#include "game/app/ScrollPin.h"
#include "game/app/WidgetReader.h"
#include "game/server/Records.h"

namespace engine::ui {
class ListView;
}

namespace game {

class RatingPane : public engine::Node {
public:
    static constexpr float kPinBelowMirror = 160;  ///< the track's low end: -160 - y0
    /// The title of the results form ("txtTitle"); the captions "nodeHead1" (overall) and
    /// "nodeHead2" (results) show with their form.
    static constexpr const char* kResultsTitle = "Результаты";

    static RatingPane* create();
    ~RatingPane() override;
    bool init() override;
    const char* className() const override { return "RatingPane"; }

    void configure(bool overall, const std::vector<RatingsItem>& rows);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::ui::ListView* getList() const { return list_; }
    ScrollPin& getPin() { return pin_; }

private:
    void pinOwnPlace(bool overall, const RatingsItem* own, int ownIndex);

    engine::ui::ListView* list_ = nullptr;  // in the layout; the tree owns it
    ScrollPin pin_;
};

class RatingPaneReader : public WidgetReader<RatingPane, RatingPaneReader> {
public:
    static constexpr const char* kName = "RatingPaneReader";
};

}  // namespace game
