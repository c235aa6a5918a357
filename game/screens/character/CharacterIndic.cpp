/*
 * Turns a value and a maximum into the width of a cropped bar sprite and a text label, and
 * forwards add clicks to the owner. configure comes first, because the bar is drawn only into the
 * sprite found there. A new maximum or tag shows only at the next setValue, so both are set before
 * it.
 */
#include "game/screens/character/CharacterIndic.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/NodeText.h"
#include "game/app/PaneButtons.h"

namespace game {

CharacterIndic* CharacterIndic::create() {
    return engine::createAutoreleased<CharacterIndic>();
}

void CharacterIndic::configure() {
    sprInd_ = dynamic_cast<engine::Sprite*>(getChildByName("sprInd"));
    butAdd_ = dynamic_cast<engine::ui::Button*>(getChildByName("butAdd"));
    if (butAdd_) butAdd_->addClickEventListener([this](engine::Ref*) { tellOwner(this, onAdd); });
}

void CharacterIndic::setMax(int max) {
    // The catalogue's caps are at least 8; a zero cap would make the bar's share infinite.
    max_ = std::max(1, max);
}

float CharacterIndic::barWidth(int value) const {
    float base = 8;
    switch (getTag()) {
        case 1:
            base = 9;
            break;
        case 2:
            base = 13;
            break;
        case 3:
            base = 21;
            break;
        default:
            break;
    }
    // Both operands are converted to float to keep the fraction. With tag 2, 5 of 10 gives 13 +
    // 0.5 x 178 = 102, while 12 of 10 stops at 191 and a negative value at 13.
    const float share = std::clamp(static_cast<float>(value) / static_cast<float>(max_), 0.0f, 1.0f);
    return base + share * kBarSpan;
}

void CharacterIndic::setValue(int value) {
    value_ = value;
    if (sprInd_) {
        engine::Rect rect = sprInd_->getTextureRect();
        rect.size.width = barWidth(value);
        sprInd_->setTextureRect(rect);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", value, max_);
    setNodeText(getChildByName("txtVal"), text);
}

void CharacterIndic::setButAddEnabled(bool enabled) {
    if (butAdd_) butAdd_->setEnabled(enabled);
}

}  // namespace game
