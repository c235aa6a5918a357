/*
 * Turns server rows into list items, one loaded cell inside one fixed-height widget each.
 * makeCell() loads and fills the cell, and fillRatingList() sizes, marks and appends it. The list
 * is emptied first, so a second call replaces the rows.
 */
#include "game/screens/rating/RatingTable.h"

#include <algorithm>

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "game/race/ReplayScene.h"
#include "game/screens/rating/RatingRows.h"

namespace game {

namespace {

constexpr float kRowHeight = 90;
constexpr const char* kCellLayout = "csd/Rating/RatingCell.csb";
constexpr const char* kCell2Layout = "csd/Rating/RatingCell2.csb";

RatingRow* makeCell(const RatingsItem& row, int place, bool overall) {
    // Done before the layout is loaded, since the cast to RatingRow depends on the readers
    // building the cell classes.
    registerRatingRowReaders();
    auto* cell =
        dynamic_cast<RatingRow*>(engine::LayoutLoader::i().createNode(overall ? kCellLayout : kCell2Layout));
    if (!cell) return nullptr;
    cell->configure();
    cell->setPlace(place);
    cell->setUserName(row.name);
    if (overall) {
        cell->setScore(row.rating);
    } else {
        cell->setDur(row.time);
        cell->setShoot(row.hits);
    }
    // A negative id means there is no run to watch, and the button stays hidden. The id is copied,
    // so the click doesn't depend on the row outliving this call.
    if (row.resultId >= 0) cell->setWatch([resultId = row.resultId] { ReplayScene::watch(resultId); });
    return cell;
}

}  // namespace

int fillRatingList(engine::ui::ListView* list, const std::vector<RatingsItem>& rows, bool overall,
                   int ownId) {
    if (!list) return -1;
    list->setScrollBarEnabled(false);
    list->removeAllItems();
    const float width = list->getContentSize().width;
    const int shown = std::min(static_cast<int>(rows.size()), kRatingRowsShown);
    int own = -1;
    for (int n = 0; n < shown; ++n) {
        RatingRow* cell = makeCell(rows[n], n + 1, overall);
        if (!cell) continue;
        if (rows[n].userId == ownId) {
            // An index into rows, not into the list: the two differ once a cell before it was left
            // out. With several matches the last one wins.
            own = n;
        } else {
            cell->setIsNotMyPosition();
        }
        engine::ui::Widget* item = engine::ui::Widget::create();
        item->setContentSize(engine::Size(width, kRowHeight));
        cell->setPosition(engine::Vec2(width * 0.5f, kRowHeight * 0.5f));
        item->addChild(cell);
        list->pushBackCustomItem(item);
    }
    return own;
}

}  // namespace game
