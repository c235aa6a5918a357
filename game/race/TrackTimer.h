#pragma once
// The race clock display (layout node "nodeTimer"): minutes "txtMin" and seconds "txtSec", two
// zero-padded digits each; whole hours are dropped. Built by TrackTimerReader (registered as
// "TrackTimerReader"). Main thread only.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class TrackTimer : public engine::Node {
public:
    /// "00", "01", ..., "59".
    static const char* const kDigits[60];

    static TrackTimer* create();
    const char* className() const override { return "TrackTimer"; }

    /// Finds "txtMin" and "txtSec" below the node.
    void configure();
    /// Shows seconds mod 60 and (seconds / 60) mod 60: 3725 shows "02" and "05". A negative
    /// time (the wall clock set back during a race) shows "00" and "00".
    void setTime(long seconds);

private:
    engine::Node* txtMin_ = nullptr;  // labels below the node; the tree owns them
    engine::Node* txtSec_ = nullptr;
};

class TrackTimerReader : public WidgetReader<TrackTimer, TrackTimerReader> {
public:
    static constexpr const char* kName = "TrackTimerReader";
};

}  // namespace game
