/*
 * Maps a wind level to a looping animation or a paused calm frame and plays it on one timeline,
 * made in configure and reused for later levels.
 */
#include "game/shoot/ShootFlag.h"

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"

namespace game {

const char* const ShootFlag::kLayout = "csd/Shoot/ShootFlag.csb";

namespace {

/// The looping animation of a wind level, or nullptr for calm.
const char* animationFor(int wind) {
    switch (wind) {
        case -2:
            return "animL1";
        case -1:
            return "animL0";
        case 1:
            return "animR0";
        case 2:
            return "animR1";
        default:
            return nullptr;
    }
}

}  // namespace

ShootFlag* ShootFlag::create() {
    return engine::createAutoreleased<ShootFlag>();
}

// Defined here, where ActionTimeline is a complete type for the RefPtr member.
ShootFlag::ShootFlag() = default;
ShootFlag::~ShootFlag() = default;

void ShootFlag::configure() {
    timeline_ = engine::LayoutLoader::i().createTimeline(kLayout);
}

void ShootFlag::setWind(int wind) {
    if (wind == wind_) return;
    const char* animation = animationFor(wind);
    // A level such as 7 has no animation and is stored as 0.
    wind_ = animation ? wind : 0;
    // Ends the earlier run first, so the shared timeline is not run twice at once.
    stopAllActions();
    if (!timeline_) return;
    runAction(timeline_.get());
    if (animation) {
        timeline_->play(animation, true);
    } else {
        timeline_->gotoFrameAndPause(0);
    }
}

}  // namespace game
