/*
 * Fills a store card from its catalogue entry and switches its look between the three states.
 * configure() has to run first, since it finds the children that the setters write to; a child
 * that was not found stays null and its setter skips it. The owner then picks the look with
 * setState() and sets onAction, which both buttons share. The card itself knows nothing of buying
 * or selecting.
 */
#include "game/screens/store/StoreCharItem.h"

#include <cstdio>

#include "engine/action/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/character/CharacterIndic.h"
#include "game/state/User.h"

namespace game {

StoreCharItem* StoreCharItem::create() {
    return engine::createAutoreleased<StoreCharItem>();
}

bool StoreCharItem::init() {
    if (!engine::Node::init()) return false;
    // Registered here for the three bars, so code that creates cards need not know about their
    // reader.
    CharacterIndicReader::registerReader();
    return true;
}

void StoreCharItem::configure(const engine::ValueMap& entry) {
    sprLotIco_ = dynamic_cast<engine::Sprite*>(findDescendant("sprLotIco"));
    sprPriceBg_ = findDescendant("sprPriceBg");
    txtPriceVal_ = findDescendant("txtPriceVal");
    butBuy_ = dynamic_cast<engine::ui::Button*>(findDescendant("butBuy"));
    butSel_ = dynamic_cast<engine::ui::Button*>(findDescendant("butSel"));
    sprLock_ = findDescendant("sprLock");
    txtLock_ = findDescendant("txtLock");
    // Both buttons read onAction at the click, so the owner can turn a buying card into a
    // selecting one by replacing that single callable.
    for (engine::ui::Button* button : {butBuy_, butSel_}) {
        if (button) button->addClickEventListener([this](engine::Ref*) { tellOwner(this, onAction); });
    }
    // The two arrays run in parallel, and their order fixes the indices of bars_: 0 for
    // setEndur(), 1 for setBreath(), 2 for setSpeed(). Reordering them means changing those
    // setters too.
    static constexpr const char* kBars[] = {"endurNode", "breathNode", "speedNode"};
    static constexpr const char* kMaxKeys[] = {"endurMax", "breathMax", "speedMax"};
    for (int i = 0; i < 3; ++i) {
        bars_[i] = dynamic_cast<CharacterIndic*>(findDescendant(kBars[i]));
        if (!bars_[i]) continue;
        bars_[i]->configure();
        bars_[i]->setMax(User::getIntValue(entry, kMaxKeys[i], 0));
    }
    // The price and level shown here do not choose a state. Until the owner calls setState(), the
    // buttons and lock stay as the layout has them, while getState() answers ForSale.
    setCoins(User::getIntValue(entry, "cost", 0));
    setLevel(User::getIntValue(entry, "level_min", 0));
    auto icon = entry.find("icon");
    if (icon != entry.end()) setIcon(icon->second.asString());
    setEndur(User::getIntValue(entry, "endur", 0));
    setBreath(User::getIntValue(entry, "breath", 0));
    setSpeed(User::getIntValue(entry, "speed", 0));
    // Starts from fully transparent so that the fade has something to bring in over its half
    // second.
    setOpacity(0);
    runAction(engine::FadeIn::create(kFadeIn));
}

void StoreCharItem::setState(State state) {
    // A number cast to State that is none of the three is ignored, and the card keeps its previous
    // look and state.
    if (state != State::Owned && state != State::ForSale && state != State::LevelLocked) return;
    state_ = state;
    if (butBuy_) butBuy_->setVisible(state != State::Owned);
    if (butSel_) butSel_->setVisible(state == State::Owned);
    for (engine::Node* lock : {sprLock_, txtLock_}) {
        if (lock) lock->setVisible(state == State::LevelLocked);
    }
}

void StoreCharItem::setCoins(int coins) {
    // A cost of 250 shows "250" on its plate; 0 or less clears the text and hides the plate.
    setNodeText(txtPriceVal_, coins > 0 ? std::to_string(coins) : std::string());
    if (sprPriceBg_) sprPriceBg_->setVisible(coins > 0);
}

void StoreCharItem::setLevel(int level) {
    // Large enough for any int: 9 characters before the number, at most 11 for it, 6 after it and
    // the terminator make 27.
    char text[48];
    std::snprintf(text, sizeof text, "Require \n%d level", level);
    setNodeText(txtLock_, text);
}

void StoreCharItem::setIcon(const std::string& file) {
    if (sprLotIco_) sprLotIco_->setTexture(file);
}

void StoreCharItem::setEndur(int value) {
    if (bars_[0]) bars_[0]->setValue(value);
}

void StoreCharItem::setBreath(int value) {
    if (bars_[1]) bars_[1]->setValue(value);
}

void StoreCharItem::setSpeed(int value) {
    if (bars_[2]) bars_[2]->setValue(value);
}

engine::ui::Button* StoreCharItem::getBut() const {
    // Goes by what is visible, not by state_, so a LevelLocked card answers with its buy button.
    return butBuy_ && butBuy_->isVisible() ? butBuy_ : butSel_;
}

}  // namespace game
