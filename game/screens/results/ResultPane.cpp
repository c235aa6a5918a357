/*
 * Fills the pane shown after a race and counts the coins up frame by frame. configure() caches the
 * coin label and the rating button, so it comes before the setters that use them; the rest look up
 * their labels when called. setCoins() only stores the two ends of the count, and update() moves
 * the shown value between them while the pane is entered.
 */
#include "game/screens/results/ResultPane.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/results/RaceFigures.h"

namespace game {

namespace {

constexpr float kNameWidth = 280;
constexpr float kTopUp = 0.1f;  // seconds given to a rest the truncation left

std::string decimal(long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

}  // namespace

ResultPane* ResultPane::create() {
    return engine::createAutoreleased<ResultPane>();
}

bool ResultPane::init() {
    onResult = nullptr;
    txtCoins_ = nullptr;
    butRating_ = nullptr;
    coinsTarget_ = 0;
    coinsShown_ = 0;
    // The time left shrinks only in frames that count, so waiting for setCoins() doesn't use it
    // up.
    animLeft_ = kAnimDuration;
    return engine::Node::init();
}

void ResultPane::configure() {
    txtCoins_ = findDescendant("txtCoinsVal");
    butRating_ = dynamic_cast<engine::ui::Button*>(findDescendant("butRating"));
    bindPaneButtons(this, {{"butClose", 0}, {"butRating", 1}, {"butRestart", 2}, {"butQuit", 3}},
                    [this](int tag) { tellOwner(this, onResult, tag); });
}

void ResultPane::setCoins(int target, int start) {
    coinsTarget_ = target;
    coinsShown_ = start;
}

void ResultPane::setDuration(int64_t nanos) {
    setNodeText(findDescendant("txtTimeVal"), raceTimeText(nanos));
}

void ResultPane::setShoot(const std::vector<int32_t>& hits) {
    std::string text;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i) text += '/';
        text += decimal(hits[i]);
    }
    setNodeText(findDescendant("txtShootVal"), text);
}

void ResultPane::setLaps(const std::vector<int64_t>& lapEnds, int64_t duration) {
    setNodeText(findDescendant("txtLapsVal"), figures::laps(lapEnds, duration));
}

void ResultPane::setMisses(const std::vector<int32_t>& hits) {
    setNodeText(findDescendant("txtMissVal"), figures::misses(figures::missesOf(hits)));
}

void ResultPane::setPaysCoins(bool pays) {
    // Also stops update(), which would otherwise overwrite the text set below.
    paysCoins_ = pays;
    if (engine::Node* coin = findDescendant("sprCoin")) coin->setVisible(pays);
    if (!pays) setNodeText(txtCoins_, figures::kNoCoins);
}

void ResultPane::setUserName(const std::string& name) {
    engine::Node* node = findDescendant("txtName");
    setNodeTextWidth(node, kNameWidth);
    setNodeText(node, name);
}

void ResultPane::setPlace(int place) {
    setNodeText(findDescendant("txtPlaceVal"), decimal(place));
}

void ResultPane::setRBVisibility(bool visible) {
    if (butRating_) butRating_->setVisible(visible);
}

void ResultPane::update(float dt) {
    // The count only goes up: a start at or above the target ends it at once and writes nothing.
    if (!paysCoins_ || coinsShown_ >= coinsTarget_) return;
    // Keeps the divisor below positive once the planned time has run out.
    if (animLeft_ <= 0) animLeft_ = kTopUp;
    // The rest is spread evenly over the time left: 100 coins with 1 s left and a 0.25 s frame
    // give 25, then 75 over 0.75 s gives 25 again. Small rests truncate to 0 at first: 10 coins at
    // 60 frames a second stand still until about 1/6 s is left.
    const int32_t step =
        static_cast<int32_t>(static_cast<float>(coinsTarget_ - coinsShown_) / animLeft_ * dt);
    // A frame longer than the time left would overshoot: 40 coins with 0.1 s left and a 0.2 s
    // frame give a step of 80, cut to the target.
    coinsShown_ = std::min(coinsTarget_, coinsShown_ + step);
    animLeft_ -= dt;
    setNodeText(txtCoins_, decimal(coinsShown_));
}

void ResultPane::onEnter() {
    engine::Node::onEnter();
    // Paired with onExit(), so the count runs only while the pane is on stage.
    scheduleUpdate();
}

void ResultPane::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

}  // namespace game
