/*
 * Fills the competition's labels and results list, and keeps the scroll bar pin in step with the
 * list while the pane is on stage. configure() looks up the nodes that the setters write to, so it
 * comes before them. Button clicks go out through onAction as tags, leaving their meaning to the
 * owner.
 */
#include "game/screens/compet/CompetPane.h"

#include "engine/base/System.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/rating/RatingRows.h"
#include "game/screens/rating/RatingTable.h"
#include "game/state/User.h"

namespace game {

CompetPane* CompetPane::create() {
    return engine::createAutoreleased<CompetPane>();
}

bool CompetPane::init() {
    if (!engine::Node::init()) return false;
    RatingCell2Reader::registerReader();
    pin_.listenOn(this);
    return true;
}

void CompetPane::configure(const std::vector<RatingsItem>& rows) {
    engine::Node* panel = findDescendant("PanelCompet");
    // A layout without the panel is searched from the pane itself.
    engine::Node* in = panel ? panel : this;
    auto* pin = dynamic_cast<engine::Sprite*>(in->findDescendant("sprScrollbarPin"));
    auto* list = dynamic_cast<engine::ui::ListView*>(in->findDescendant("resultsList"));
    // The pin's height in the layout sets both ends of its track: 150 gives -150 to 150. It is
    // read here before following the list can move the pin.
    const float y0 = pin ? pin->getPosition().y : 0;
    pin_.attach(list, pin, -y0, y0);
    fillRatingList(list, rows, false, User::i()->getServerId());

    timeBeg_ = in->findDescendant("txtTimeBegVal");
    timeEnd_ = in->findDescendant("txtTimeEndVal");
    coins_ = in->findDescendant("txtCoinsVal");
    coinsButton_ = in->findDescendant("txtCoinsValButton");
    prize_ = in->findDescendant("txtPrizeVal");
    setNodeTextWidth(prize_, kPrizeWidth);
    // Searched from the pane, because the title lies outside the panel.
    title_ = findDescendant("titleText");
    bindPaneButtons(this, {{"closeButton", Close}, {"beginButton", Begin}},
                    [this](int tag) { tellOwner(this, onAction, tag); });
}

std::string CompetPane::dateText(int64_t nanos) {
    // Whole seconds only; the integer division drops the fraction, so 5,900,000,000 ns becomes 5.
    const int64_t seconds = nanos / 1'000'000'000;
    return engine::sys::formatLocalTime("%d.%m.%Y", seconds) + " в " +
           engine::sys::formatLocalTime("%H:%M", seconds);
}

void CompetPane::setDtBeg(int64_t nanos) {
    setNodeText(timeBeg_, dateText(nanos));
}

void CompetPane::setDtEnd(int64_t nanos) {
    setNodeText(timeEnd_, dateText(nanos));
}

void CompetPane::setCoins(int price) {
    setNodeText(coins_, std::to_string(price));
    setNodeText(coinsButton_, std::to_string(price));
}

void CompetPane::setPrizeDescr(const std::string& text) {
    setNodeText(prize_, text);
}

void CompetPane::setTitle(const std::string& text) {
    setNodeText(title_, text);
}

void CompetPane::onEnter() {
    engine::Node::onEnter();
    scheduleUpdate();
}

void CompetPane::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

void CompetPane::update(float) {
    // Runs each frame between onEnter() and onExit(), so the pin tracks the list however it was
    // scrolled.
    pin_.follow();
}

}  // namespace game
