#pragma once
// The rows of the rating tables: the cells of the list (RatingCell: place, name, score;
// RatingCell2: place, name, race time, hits) and the player's own place pinned below it
// (MyPlaceNode, MyPlaceNode2, the same fields). All four are one kind of node, RatingRow, that
// differs in the width of its name and in how a place it does not know is shown; each finds
// its labels by name in configure():
//
//   "sprPlaceBg" (cells only) the place's plate   "txtPlace"  the place, "%d"
//   "txtName"    the name on one line of the width below, cut with "…" when longer
//   "txtScore"   the score, "%d"                  "txtTime"   the race time (raceTimeText)
//   "txtShoot"   the hits of the race's stages: the first, then "/%d" for each next one, at
//                most Game's laps per race (cntLoopsTotal) values; "" for none
//   "butWatch"   (cells only) the button that watches the row's run: shown with an action
//
// The layout draws the player's own look; setIsNotMyPosition() gives a cell the look of
// another player's row: the plate "img/Rating/dice_player.png" and the warm place, name and
// score colours (176, 142, 81), (195, 122, 57), (176, 143, 81). The pinned rows show a place
// of 0 or less as "" (not known) and make themselves visible in configure().
//
// Cells are loaded from "csd/Rating/RatingCell.csb" and "csd/Rating/RatingCell2.csb" (whose
// roots are the cells); the pinned rows are "myPlace1" and "myPlace2" of the rating screen.
// Missing labels are skipped. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class RatingRow : public engine::Node {
public:
    static constexpr const char* kOtherPlateImage = "img/Rating/dice_player.png";

    void configure();
    void setPlace(int place);
    void setUserName(const std::string& name);
    void setScore(int score);
    void setDur(int64_t nanos);
    void setShoot(const std::vector<int>& hits);
    void setEmptyDur();
    void setEmptyShoot();
    void setIsNotMyPosition();
    /// The watch button runs onWatch (after the button sound) and shows; an empty one hides it.
    void setWatch(std::function<void()> onWatch);

    /// The hits as the rows show them, for `laps` stages at most (see above).
    static std::string shootText(const std::vector<int>& hits, int laps);

protected:
    /// nameWidth: the name's text area; pinned: a pinned row (see above).
    RatingRow(float nameWidth, bool pinned) : nameWidth_(nameWidth), pinned_(pinned) {}

private:
    const float nameWidth_;
    const bool pinned_;
    engine::Sprite* placeBg_ = nullptr;  // below this row; the tree owns them
    engine::Node* place_ = nullptr;
    engine::Node* name_ = nullptr;
    engine::Node* score_ = nullptr;
    engine::Node* time_ = nullptr;
    engine::Node* shoot_ = nullptr;
    engine::ui::Button* watch_ = nullptr;
};

class RatingCell : public RatingRow {
public:
    RatingCell() : RatingRow(248, false) {}
    const char* className() const override { return "RatingCell"; }
};
class RatingCell2 : public RatingRow {
public:
    RatingCell2() : RatingRow(196, false) {}
    const char* className() const override { return "RatingCell2"; }
};
class MyPlaceNode : public RatingRow {
public:
    MyPlaceNode() : RatingRow(248, true) {}
    const char* className() const override { return "MyPlaceNode"; }
};
class MyPlaceNode2 : public RatingRow {
public:
    MyPlaceNode2() : RatingRow(196, true) {}
    const char* className() const override { return "MyPlaceNode2"; }
};

class RatingCellReader : public WidgetReader<RatingCell, RatingCellReader> {
public:
    static constexpr const char* kName = "RatingCellReader";
};
class RatingCell2Reader : public WidgetReader<RatingCell2, RatingCell2Reader> {
public:
    static constexpr const char* kName = "RatingCell2Reader";
};
class MyPlaceNodeReader : public WidgetReader<MyPlaceNode, MyPlaceNodeReader> {
public:
    static constexpr const char* kName = "MyPlaceNodeReader";
};
class MyPlaceNode2Reader : public WidgetReader<MyPlaceNode2, MyPlaceNode2Reader> {
public:
    static constexpr const char* kName = "MyPlaceNode2Reader";
};

/// Registers the four readers above.
void registerRatingRowReaders();

}  // namespace game
