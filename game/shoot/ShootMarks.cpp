#include "game/shoot/ShootMarks.h"

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace game {

namespace {

constexpr engine::Color4B kHitColour{46, 133, 99, 255};   // Pine light
constexpr engine::Color4B kMissColour{216, 68, 58, 255};  // Berry
constexpr engine::Color4B kShadow{16, 42, 67, 160};       // Night
constexpr float kNumberSize = 20;
constexpr float kNumberBeside = 16;  // a puff's number stands up and right of it
constexpr float kTagsApart = 16;     // several shots aimed at one target stand side by side

}  // namespace

ShootMarks* ShootMarks::create() {
    return engine::createAutoreleased<ShootMarks>();
}

void ShootMarks::clear() {
    removeAllChildren();
    shots_.clear();
    aimsShown_ = false;
}

void ShootMarks::addShot(const Shot& shot) {
    shots_.push_back(shot);
    engine::Sprite* puff = engine::Sprite::create(kPuffImage);
    if (!puff) return;  // logged by the texture cache; the shot still counts
    puff->setPosition(convertToNodeSpace(shot.landed));
    addChild(puff);
}

void ShootMarks::showAims() {
    if (aimsShown_) return;
    aimsShown_ = true;
    std::vector<int> tagsUnder;  // per target: tags placed so far
    for (size_t i = 0; i < shots_.size(); ++i) {
        const Shot& shot = shots_[i];
        const int number = static_cast<int>(i) + 1;
        addNumber(number, shot.landed + engine::Vec2(kNumberBeside, kNumberBeside), shot.hit);
        if (shot.aimedAt < 0) continue;
        if (tagsUnder.size() <= static_cast<size_t>(shot.aimedAt)) tagsUnder.resize(shot.aimedAt + 1, 0);
        const int placed = tagsUnder[static_cast<size_t>(shot.aimedAt)]++;
        addNumber(number, shot.aimedAtCentre + engine::Vec2(placed * kTagsApart, -kTagBelow), shot.hit);
    }
}

void ShootMarks::addNumber(int number, engine::Vec2 worldAt, bool hit) {
    engine::Label* label = engine::Label::create(std::to_string(number), kFont, kNumberSize);
    if (!label) return;
    label->setTextColor(hit ? kHitColour : kMissColour);
    label->enableShadow(kShadow, engine::Size(1, -1));
    label->setPosition(convertToNodeSpace(worldAt));
    addChild(label);
}

}  // namespace game
