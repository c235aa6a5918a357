/*
 * Plays the range as a loop over frames: shoot() measures the sight's error and speed, lets
 * steer() correct the aim, presses for a new breath hold when one can start, and fires once the
 * hold and the aim are good enough. series() does this for the targets in turn, then reads the
 * result from the range and its overlay. The stick finger stays down between frames, recorded in
 * steering_ and grab_, so both ways out of the aiming loop call letGo(). press() uses the other
 * finger and runs a frame itself, which its callers must allow for.
 */
#include "tools/sim/RangePlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/event/TouchInput.h"
#include "engine/scene/Sprite.h"
#include "game/app/Joystick.h"
#include "game/app/NodeText.h"
#include "game/screens/results/RestrainScene.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootBullets.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootScene.h"
#include "game/shoot/ShootTargets.h"
#include "tools/sim/Driver.h"

namespace sim {

namespace {

using engine::Vec2;

constexpr int kButtons = 0;  // the finger on the breath and fire buttons
constexpr int kStick = 1;    // the finger on the joystick
constexpr int kOverlayFrames = 60 * 10;

Vec2 worldOf(const engine::Node* node, Vec2 local) {
    return node->convertToWorldSpace(local);
}

// The gun's position is given in its parent's space, so the parent does the conversion, not the
// gun.
Vec2 sightOf(const game::ShootScene& range) {
    const game::ShootGun* gun = range.getGun();
    return gun->getParent()->convertToWorldSpace(gun->getPosition());
}

bool breathAvailable(const game::ShootScene& range) {
    const game::ShootFireCtrl* ctrl = range.getFireCtrl();
    return !ctrl->isBreathLocked() && ctrl->breath() && ctrl->breath()->direction() == 0;
}

bool holding(const game::ShootScene& range) {
    const game::ShootBreath* breath = range.getFireCtrl()->breath();
    return breath && breath->direction() == 1;
}

// True from one bulb short of the full count: with 5 bulbs, from litCount() 4 on.
bool lastBulb(const game::ShootScene& range) {
    const game::ShootBreath* breath = range.getFireCtrl()->breath();
    return breath && breath->litCount() + 1 >= static_cast<int>(breath->bulbsCount());
}

game::RestrainScene* overlayOf(game::ShootScene& range) {
    for (engine::Node* child : range.getChildren()) {
        if (auto* overlay = dynamic_cast<game::RestrainScene*>(child)) return overlay;
    }
    return nullptr;
}

}  // namespace

game::ShootScene* RangePlayer::shownRange(const Driver& driver) {
    engine::Node* scene = driver.shownScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* range = dynamic_cast<game::ShootScene*>(child)) return range;
    }
    return nullptr;
}

// The frame in between lets the game see the finger down before it goes up. The lift is still
// waiting on return, so the caller has to run another frame.
void RangePlayer::press(Vec2 world) {
    engine::TouchInput::i().touchBegan(kButtons, world);
    driver_.runFrames(1);
    engine::TouchInput::i().touchEnded(kButtons, world);
}

void RangePlayer::steer(game::ShootScene& range, Vec2 error) {
    game::Joystick* stick = range.getJoystick();
    if (!stick || !stick->knob()) return;
    if (!steering_) {
        const engine::Sprite* knob = stick->knob();
        grab_ = worldOf(stick, knob->getPosition());
        engine::TouchInput::i().touchBegan(kStick, grab_);
        steering_ = true;
    }
    // The push shrinks with the error: 5 points off asks for 20 knob points, 1 point off for 4.
    // Longer offsets are cut to _kCtrlMagn with their direction kept.
    Vec2 offset = error * kGain;
    const float length = offset.length();
    if (length > game::Joystick::_kCtrlMagn) offset = offset * (game::Joystick::_kCtrlMagn / length);
    engine::TouchInput::i().touchMoved(kStick, grab_ + offset);
}

void RangePlayer::letGo() {
    if (!steering_) return;
    engine::TouchInput::i().touchEnded(kStick, grab_);
    steering_ = false;
}

std::optional<ShotReport> RangePlayer::shoot(int target, std::string* why) {
    game::ShootScene* range = shownRange(driver_);
    // The comma expression sets *why first and then returns nothing; why is written unchecked, so
    // it must not be null.
    if (!range) return *why = "no shooting range is shown", std::nullopt;
    // The clamp keeps a negative target from becoming a huge index; the next line still refuses it
    // by its own value.
    engine::Node* mark = range->getTargets()->mark(static_cast<size_t>(std::max(target, 0)));
    if (target < 0 || !mark) return *why = "no target " + std::to_string(target), std::nullopt;
    if (!range->getBullets()->haveBullets()) return *why = "the magazine is empty", std::nullopt;

    const Vec2 centre = range->getTargets()->convertToWorldSpace(mark->getPosition());
    const int hitsBefore = range->getTargets()->result.hitsCnt;
    ShotReport report;
    report.target = target;
    Vec2 last = sightOf(*range);
    int heldFrames = 0;
    for (int frame = 0; frame < kShotFrames; ++frame) {
        const Vec2 sight = sightOf(*range);
        const Vec2 error = centre - sight;
        // Points per frame times frames per second: at 60 fps a move of 0.5 points gives 30, just
        // within kFireSpeed.
        const float speed = (sight - last).length() * static_cast<float>(driver_.fps());
        last = sight;
        heldFrames = holding(*range) ? heldFrames + 1 : 0;
        // At 60 fps the limit is 0.25 * 60 = 15 frames, so firing may start on the 16th frame of
        // an unbroken hold. On the last bulb the speed no longer counts, just the wider radius.
        const bool settled = heldFrames > kSettle * static_cast<float>(driver_.fps());
        const bool steady = error.length() <= kFireRadius && speed <= kFireSpeed;
        if (settled && (steady || (lastBulb(*range) && error.length() <= kLastChanceRadius))) {
            report.held = true;
            report.error = error.length();
            report.frames = frame;
            letGo();
            press(worldOf(range->getFireCtrl(), range->getFireCtrl()->fireCentre()));
            driver_.runFrames(1);
            report.hit = range->getTargets()->result.hitsCnt > hitsBefore;
            return report;
        }
        steer(*range, error);
        if (breathAvailable(*range)) {
            press(worldOf(range->getFireCtrl(), range->getFireCtrl()->breathCentre()));
            // press() has run a frame of its own, so it is counted against kShotFrames too.
            ++frame;
        }
        driver_.runFrames(1);
    }
    letGo();
    // Gives the lift of the stick a frame to arrive before the caller goes on.
    driver_.runFrames(1);
    return *why = "no steady moment on target " + std::to_string(target) + " within " +
                  std::to_string(kShotFrames) + " frames",
           std::nullopt;
}

std::optional<SeriesReport> RangePlayer::series(std::string* why) {
    game::ShootScene* range = shownRange(driver_);
    if (!range) return *why = "no shooting range is shown", std::nullopt;
    SeriesReport report;
    report.wind = range->getWind();
    const int start = driver_.frames();
    for (int target = 0; target < game::ShootTargets::kTargetsCnt; ++target) {
        if (!shoot(target, why)) return std::nullopt;
    }
    for (int frame = 0; frame < kOverlayFrames && !overlayOf(*range); ++frame) driver_.runFrames(1);
    // Asked again because the loop ends either with the overlay there or with its frames used up.
    game::RestrainScene* overlay = overlayOf(*range);
    if (!overlay) return *why = "the series' overlay did not come", std::nullopt;
    report.frames = driver_.frames() - start;
    report.hits = range->getTargets()->result.hitsCnt;
    report.hitsMask = range->getTargets()->result.hitsMask;
    report.coins = game::nodeText(overlay->findDescendant("txtCoinsVal"));
    report.time = game::nodeText(overlay->findDescendant("txtTimeMin")) + ":" +
                  game::nodeText(overlay->findDescendant("txtTimeSec"));
    return report;
}

}  // namespace sim
