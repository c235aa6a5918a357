/*
 * Looks up the labels of a rating row by name and writes place, name, score, race time and hits
 * into them. The setters write through pointers that configure() fills, so configure() comes
 * first. RatingTable.cpp drives the cells in that order, then adds the watch action and the look
 * of other players.
 */
#include "game/screens/rating/RatingRows.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/NodeText.h"
#include "game/state/Game.h"
#include "game/state/Sound.h"

namespace game {

namespace {

constexpr engine::Color4B kOtherPlace{176, 142, 81, 255};
constexpr engine::Color4B kOtherName{195, 122, 57, 255};
constexpr engine::Color4B kOtherScore{176, 143, 81, 255};

// Two node kinds can carry the text, so both casts are tried; a null node or another kind matches
// neither and is left alone.
void setNodeTextColor(engine::Node* node, engine::Color4B color) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) label->setTextColor(color);
    if (auto* text = dynamic_cast<engine::ui::Text*>(node)) text->setTextColor(color);
}

}  // namespace

void RatingRow::configure() {
    placeBg_ = dynamic_cast<engine::Sprite*>(findDescendant("sprPlaceBg"));
    place_ = findDescendant("txtPlace");
    name_ = findDescendant("txtName");
    score_ = findDescendant("txtScore");
    time_ = findDescendant("txtTime");
    shoot_ = findDescendant("txtShoot");
    watch_ = dynamic_cast<engine::ui::Button*>(findDescendant("butWatch"));
    // Hidden until setWatch() brings an action, whatever the layout shows.
    if (watch_) watch_->setVisible(false);
    if (pinned_) setVisible(true);
}

void RatingRow::setPlace(int place) {
    // A pinned row turns place 0 into "" and 3 into "3"; a list cell writes its number as it is.
    setNodeText(place_, pinned_ && place <= 0 ? std::string() : std::to_string(place));
}

void RatingRow::setUserName(const std::string& name) {
    setNodeTextOneLine(name_, name, nameWidth_);
}

void RatingRow::setScore(int score) {
    setNodeText(score_, std::to_string(score));
}

void RatingRow::setDur(int64_t nanos) {
    setNodeText(time_, raceTimeText(nanos));
}

void RatingRow::setShoot(const std::vector<int>& hits) {
    setNodeText(shoot_, shootText(hits, Game::i()->cntLoopsTotal));
}

void RatingRow::setEmptyDur() {
    setNodeText(time_, "");
}

void RatingRow::setEmptyShoot() {
    setNodeText(shoot_, "");
}

void RatingRow::setIsNotMyPosition() {
    if (placeBg_) placeBg_->setTexture(kOtherPlateImage);
    setNodeTextColor(place_, kOtherPlace);
    setNodeTextColor(name_, kOtherName);
    setNodeTextColor(score_, kOtherScore);
}

void RatingRow::setWatch(std::function<void()> onWatch) {
    if (!watch_) return;
    // Tested before the capture below moves the callable out; afterwards its state is unspecified.
    watch_->setVisible(static_cast<bool>(onWatch));
    watch_->addClickEventListener([onWatch = std::move(onWatch)](engine::Ref*) {
        if (!onWatch) return;
        Sound::i()->playFx(Sound::FxButton);
        onWatch();
    });
}

std::string RatingRow::shootText(const std::vector<int>& hits, int laps) {
    std::string text;
    for (size_t i = 0; i < hits.size(); ++i) {
        // The limit applies from the second value on, so the first is written even when laps is 0:
        // hits 5, 3, 4 give "5/3" for 2 laps and "5" for 0.
        if (i > 0 && static_cast<long>(i) >= laps) break;
        if (i > 0) text += '/';
        text += std::to_string(hits[i]);
    }
    return text;
}

void registerRatingRowReaders() {
    RatingCellReader::registerReader();
    RatingCell2Reader::registerReader();
    MyPlaceNodeReader::registerReader();
    MyPlaceNode2Reader::registerReader();
}

}  // namespace game
