/*
 * Runs the countdown as two chained action sequences on the node: the one started by run() ends in
 * go(), which starts the fade that ends in Done. configure() must come first, because widgets and
 * a timeline still null in run() are skipped, while the listener is told as usual.
 */
#include "game/race/TrackStart.h"

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Sprite.h"
#include "game/app/NodeText.h"

namespace game {

TrackStart* TrackStart::create() {
    return engine::createAutoreleased<TrackStart>();
}

void TrackStart::configure() {
    txtVal_ = findDescendant("txtVal");
    txtGo_ = findDescendant("txtGo");
    ring_ = dynamic_cast<engine::Sprite*>(findDescendant("sprRing"));
    timeline_ = engine::LayoutLoader::i().createTimeline(kLayout);
}

void TrackStart::showDigit(const char* digit) {
    setNodeText(txtVal_, digit);
}

void TrackStart::run(Listener listener) {
    listener_ = std::move(listener);
    // Without this, a second run() would leave the earlier sequence counting too, and its events
    // would reach the new listener.
    stopAllActions();
    showDigit("3");
    if (txtVal_) txtVal_->setVisible(true);
    if (txtGo_) txtGo_->setVisible(false);
    using engine::CallFunc;
    using engine::DelayTime;
    runAction(engine::Sequence::create(DelayTime::create(1), CallFunc::create([this] { showDigit("2"); }),
                                       DelayTime::create(1), CallFunc::create([this] { showDigit("1"); }),
                                       DelayTime::create(1), CallFunc::create([this] { go(); })));
    if (timeline_) {
        runAction(timeline_.get());
        timeline_->gotoFrameAndPlay(0, true);
    }
}

void TrackStart::go() {
    if (txtVal_) txtVal_->setVisible(false);
    if (txtGo_) txtGo_->setVisible(true);
    runAction(engine::Sequence::create(engine::FadeOut::create(1), engine::CallFunc::create([this] {
                                           engine::RefPtr<TrackStart> self(this);  // Done removes it
                                           // Calls a copy, so a listener that calls run() again,
                                           // replacing listener_, does not destroy the function
                                           // being executed.
                                           if (Listener listener = listener_) listener(this, Done);
                                       })));
    // Keeps the node alive until the listener returns, even if it removes the countdown already on
    // Go.
    engine::RefPtr<TrackStart> self(this);
    if (Listener listener = listener_) listener(this, Go);
}

}  // namespace game
