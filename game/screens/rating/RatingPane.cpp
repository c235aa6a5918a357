/*
 * Fills a table of ratings or competition results, pins the player's own place under it and keeps
 * a scroll pin in step with the list. configure() needs the layout's children in place: it fills
 * the list, looks for the player's row and passes it to pinOwnPlace(), which chooses between that
 * row's values and the profile's. From entering to leaving the stage, update() lets the pin follow
 * the list.
 */
#include "game/screens/rating/RatingPane.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "game/app/NodeText.h"
#include "game/screens/rating/RatingRows.h"
#include "game/screens/rating/RatingTable.h"
#include "game/state/User.h"

namespace game {

RatingPane* RatingPane::create() {
    return engine::createAutoreleased<RatingPane>();
}

RatingPane::~RatingPane() {
    engine::logLine("~RatingPane");
}

bool RatingPane::init() {
    if (!engine::Node::init()) return false;
    // Done in init(), so that the readers are known before configure() fills the list with rows.
    registerRatingRowReaders();
    pin_.listenOn(this);
    return true;
}

void RatingPane::configure(bool overall, const std::vector<RatingsItem>& rows) {
    auto* pin = dynamic_cast<engine::Sprite*>(findDescendant("sprScrollbarPin"));
    list_ = dynamic_cast<engine::ui::ListView*>(findDescendant("list"));
    const float y0 = pin ? pin->getPosition().y : 0;
    // With y0 = 120 the track runs from -160 - 120 = -280 up to 120; without a pin y0 counts as 0.
    pin_.attach(list_, pin, -kPinBelowMirror - y0, y0);
    if (engine::Node* head = findDescendant("nodeHead1")) head->setVisible(overall);
    if (engine::Node* head = findDescendant("nodeHead2")) head->setVisible(!overall);
    if (!overall) setNodeText(findDescendant("txtTitle"), kResultsTitle);

    const int ownId = User::i()->getServerId();
    int ownIndex = fillRatingList(list_, rows, overall, ownId);
    if (ownIndex < 0) {
        // Rows below this limit were covered by fillRatingList, so the search starts beyond them
        // and does not run at all for a shorter table. A match at index 130 is pinned as place
        // 131.
        for (size_t n = kRatingRowsShown; n < rows.size(); ++n) {
            if (rows[n].userId == ownId) {
                ownIndex = static_cast<int>(n);
                break;
            }
        }
    }
    // The pointer refers into the caller's `rows` and is used only during this call.
    pinOwnPlace(overall, ownIndex >= 0 ? &rows[ownIndex] : nullptr, ownIndex);
}

void RatingPane::pinOwnPlace(bool overall, const RatingsItem* own, int ownIndex) {
    auto* row = dynamic_cast<RatingRow*>(findDescendant(overall ? "myPlace1" : "myPlace2"));
    if (!row) return;
    row->configure();
    User& user = *User::i();
    // `own` is tested before its name is read, as it is null when no row matched. A guest counts
    // as unknown even if some row did match.
    const bool known = !user.isGuest() && own && own->name != "none";
    row->setPlace(known ? ownIndex + 1 : -1);
    row->setUserName(known ? own->name : user.getNameFull());
    // Each form sets only its own columns: the score here, the time and hits below.
    if (overall) {
        row->setScore(known ? own->rating : 0);
    } else if (known) {
        row->setDur(own->time);
        row->setShoot(own->hits);
    } else {
        row->setEmptyDur();
        row->setEmptyShoot();
    }
}

void RatingPane::onEnter() {
    engine::Node::onEnter();
    // Paired with unscheduleUpdate() in onExit(), so the pin is not followed while the pane is off
    // the stage.
    scheduleUpdate();
}

void RatingPane::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

void RatingPane::update(float) {
    pin_.follow();
}

}  // namespace game
