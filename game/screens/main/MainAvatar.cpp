/*
 * Writes the player's level and experience into two children of the menu's avatar node;
 * configure() must find them first, and until then both setters do nothing.
 */
#include "game/screens/main/MainAvatar.h"

#include <cstdio>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace game {

namespace {

constexpr engine::Color4B kLevelShadow{60, 60, 60, 127};
const engine::Size kLevelShadowOffset{2, -2};

}  // namespace

MainAvatar* MainAvatar::create() {
    return engine::createAutoreleased<MainAvatar>();
}

bool MainAvatar::init() {
    indicator_ = nullptr;
    level_ = nullptr;
    return engine::Node::init();
}

void MainAvatar::configure() {
    indicator_ = dynamic_cast<engine::Sprite*>(getChildByName("sprInd"));
    level_ = dynamic_cast<engine::Label*>(getChildByName("txtLevel"));
    if (level_) level_->enableShadow(kLevelShadow, kLevelShadowOffset, 0);
}

void MainAvatar::setLevel(int level) {
    if (!level_) return;
    char text[32];
    std::snprintf(text, sizeof text, "LEVEL %d", level);
    level_->setString(text);
}

void MainAvatar::setXp(float fraction) {
    if (!indicator_) return;
    engine::Rect rect = indicator_->getTextureRect();
    // The bar is cropped, not scaled: 0.5 gives a width of 56. The fraction is not clamped here,
    // so the caller must keep it between 0 and 1.
    rect.size.width = fraction * kXpBarWidth;
    indicator_->setTextureRect(rect);
}

}  // namespace game
