/*
 * Fills one style page with its picture and price and moves it between locked and available,
 * changing the overlay and the selection switch together. configure caches the children that the
 * setters work on, so it has to run before them.
 */
#include "game/screens/character/CharacterPage.h"

#include <cstdio>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"
#include "game/screens/character/SwitchNode.h"

namespace game {

CharacterPage* CharacterPage::create() {
    return engine::createAutoreleased<CharacterPage>();
}

void CharacterPage::configure() {
    sprCharacter_ = dynamic_cast<engine::Sprite*>(getChildByName("sprCharacter"));
    sprLockOvl_ = getChildByName("sprLockOvl");
    // The price and the buy button are looked up inside the overlay, so they appear and disappear
    // with it in setState.
    txtCost_ = sprLockOvl_ ? sprLockOvl_->getChildByName("txtCost") : nullptr;
    switch_ = dynamic_cast<SwitchNode*>(getChildByName("nodeSelbut"));
    if (switch_) switch_->configure();
    auto* buy =
        sprLockOvl_ ? dynamic_cast<engine::ui::Button*>(sprLockOvl_->getChildByName("butBuy")) : nullptr;
    if (buy) buy->addClickEventListener([this](engine::Ref*) { tellOwner(this, onBuy); });
}

void CharacterPage::setImage(const std::string& file) {
    if (sprCharacter_) sprCharacter_->setTexture(file);
}

void CharacterPage::setCost(int cost) {
    char text[32];
    std::snprintf(text, sizeof text, "за %d", cost);
    setNodeText(txtCost_, text);
}

void CharacterPage::setState(State state) {
    // A number cast to State that is neither of the two is ignored, and the previous state stays.
    if (state != State::Available && state != State::Locked) return;
    state_ = state;
    const bool locked = state == State::Locked;
    if (sprLockOvl_) sprLockOvl_->setVisible(locked);
    if (switch_) switch_->setEnabled(!locked);
}

}  // namespace game
