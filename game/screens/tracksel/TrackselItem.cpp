/*
 * Connects the carousel cards to the named nodes of their layouts and writes the values they show.
 * Each kind's configure runs the base one first and then looks up its own labels; the setters work
 * through the pointers found there, so configure has to come before them. Clicks and switch flips
 * leave through onGo and onOwnGhost, which the screen that builds the cards fills in.
 */
#include "game/screens/tracksel/TrackselItem.h"

#include <cstdio>

#include "engine/action/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/character/SwitchNode.h"

namespace game {

void TrackselItem::configure() {
    sprLight_ = getChildByName("sprLight");
    sprStars_ = getChildByName("sprStars");
    sprIcon_ = dynamic_cast<engine::Sprite*>(getChildByName("sprIcon"));
    butGo_ = dynamic_cast<engine::ui::Button*>(getChildByName("butGo"));
    // onGo is looked up at the click, not here, so the owner may set it after configure.
    if (butGo_) butGo_->addClickEventListener([this](engine::Ref*) { tellOwner(this, onGo); });
    setOpacity(0);
    runAction(engine::FadeIn::create(kFadeIn));
}

void TrackselItem::setIcon(const std::string& file) {
    if (sprIcon_) sprIcon_->setTexture(file);
}

engine::Node* TrackselItem::label(const char* name) const {
    return getChildByName(name);
}

void TrackselOpened::configure() {
    TrackselItem::configure();
    txtCoins_ = label("txtCoins");
    txtBest_ = label("txtBest");
    ownGhost_ = dynamic_cast<SwitchNode*>(getChildByName("nodeOwnGhost"));
    if (ownGhost_) {
        ownGhost_->configure();
        // Stays hidden until setOwnGhost reports that there is a run.
        ownGhost_->setVisible(false);
        ownGhost_->onChange = [this](SwitchNode*, bool on) { tellOwner(this, onOwnGhost, on); };
    }
}

void TrackselOpened::setCoins(int coins) {
    char text[32];
    std::snprintf(text, sizeof text, "%d M", coins);
    setNodeText(txtCoins_, text);
}

void TrackselOpened::setBestTime(std::optional<int64_t> nanos) {
    setNodeText(txtBest_, "Рекорд " + (nanos ? raceTimeText(*nanos) : std::string("—")));
}

void TrackselOpened::setOwnGhost(bool available, bool on) {
    if (!ownGhost_) return;
    ownGhost_->setVisible(available);
    // A hidden switch is also set to off, even when `on` is true.
    ownGhost_->setOn(available && on);
}

void TrackselClosed::configure() {
    TrackselItem::configure();
    txtCost_ = label("txtCost");
}

void TrackselClosed::setCost(int cost) {
    setNodeText(txtCost_, std::to_string(cost));
}

void TrackselUnav::configure() {
    TrackselItem::configure();
    txtLevel_ = label("txtLevel");
}

void TrackselUnav::setLevel(int level) {
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", level);
    setNodeText(txtLevel_, text);
}

std::string raceTimeText(int64_t nanos) {
    if (nanos < 0) nanos = 0;
    // Integer division cuts to whole tenths: 83'456'000'000 ns gives 834, so 834 / 600 = 1 minute,
    // 83 % 60 = 23 seconds and 4 tenths.
    const int64_t tenths = nanos / 100'000'000;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

}  // namespace game
