/*
 * Runs the gauge as a small state machine: switchToOn picks the direction, update counts time and
 * fires at most one step per call, and stepOn and stepOff move bulbIdx_ along the row. configure
 * has to come first, or there are no bulbs to move.
 */
#include "game/shoot/ShootBreath.h"

#include <string>

namespace game {

ShootBreath* ShootBreath::create() {
    return engine::createAutoreleased<ShootBreath>();
}

void ShootBreath::configure() {
    bulbs_.clear();
    for (int i = 0;; ++i) {
        engine::Node* bulb = getChildByName("sprBulb" + std::to_string(i));
        if (!bulb) break;
        bulb->setVisible(false);
        bulbs_.emplace_back(bulb);
    }
}

void ShootBreath::setDuration(float seconds) {
    duration_ = seconds < 0 ? kMinDuration : seconds;
}

void ShootBreath::switchToOn(bool on) {
    direction_ = on ? 1 : -1;
}

int ShootBreath::litCount() const {
    int lit = 0;
    for (const auto& bulb : bulbs_) lit += bulb->isVisible() ? 1 : 0;
    return lit;
}

void ShootBreath::update(float dt) {
    if (direction_ == 0) return;
    elapsed_ += dt;
    // With 4 bulbs and a duration of 2 s, a step is due once more than 0.5 s has passed.
    const float stepTime = bulbs_.empty() ? duration_ : duration_ / static_cast<float>(bulbs_.size());
    if (elapsed_ <= stepTime) return;
    elapsed_ = 0;
    if (direction_ == 1) {
        stepOn();
    } else {
        stepOff();
    }
}

void ShootBreath::stepOn() {
    if (!bulbs_.empty()) bulbs_[bulbIdx_]->setVisible(true);
    if (bulbIdx_ + 1 < static_cast<int>(bulbs_.size())) {
        ++bulbIdx_;
        return;
    }
    if (onBreath) onBreath(this, false);
    // Set after the call, so a switchToOn made inside onBreath is overwritten. bulbIdx_ stays on
    // the last bulb, which is then the first that stepOff puts out.
    direction_ = -1;
}

void ShootBreath::stepOff() {
    if (!bulbs_.empty()) bulbs_[bulbIdx_]->setVisible(false);
    if (bulbIdx_ > 0) {
        --bulbIdx_;
        return;
    }
    if (onBreath) onBreath(this, true);
    direction_ = 0;
}

}  // namespace game
