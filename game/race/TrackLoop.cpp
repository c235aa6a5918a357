/*
 * Turns the race's lap counter into the "lap/total" text and runs the last-lap banner. The shown
 * pair is remembered, so repeated calls with the same numbers return before any text is formatted
 * or action touched.
 */
#include "game/race/TrackLoop.h"

#include <cstdio>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "game/app/NodeText.h"

namespace game {

TrackLoop* TrackLoop::create() {
    return engine::createAutoreleased<TrackLoop>();
}

void TrackLoop::configure() {
    txtLoop_ = findDescendant("txtLoop");
    lastLap_ = findDescendant("nodeLastLap");
    if (lastLap_) lastLap_->setVisible(false);
    shownLap_ = 0;
    shownTotal_ = 0;
}

void TrackLoop::setCntLoops(int current, int total) {
    const int lap = current < 0 ? 1 : current + 1;
    if (lap == shownLap_ && total == shownTotal_) return;
    // Judged before shownLap_ is overwritten. A first display of 1/1 leaves the banner hidden, as
    // shownLap_ is still 0, while 2/3 turning into 3/3 shows it.
    const bool lastBegins = shownLap_ > 0 && lap > shownLap_ && lap == total;
    if (lap < shownLap_ && lastLap_) {
        lastLap_->stopAllActions();
        lastLap_->setVisible(false);
    }
    shownLap_ = lap;
    shownTotal_ = total;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", lap, total);
    setNodeText(txtLoop_, text);
    if (lastBegins) showLastLap();
}

void TrackLoop::showLastLap() {
    if (!lastLap_) return;
    engine::Node* banner = lastLap_;
    banner->stopAllActions();
    banner->setOpacity(255);
    banner->setVisible(true);
    banner->runAction(engine::Sequence::create(
        engine::DelayTime::create(kLastLapSeconds), engine::FadeOut::create(kLastLapFade),
        engine::CallFunc::create([banner] { banner->setVisible(false); })));
}

}  // namespace game
