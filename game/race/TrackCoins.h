#pragma once
// The coin counter of the race screen: a custom widget with a text label "txtVal" (a Label or
// a Text widget). The race scene shows the profile's coins plus the race's coins in it.
// Main thread only.

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class TrackCoins : public engine::Node {
public:
    static TrackCoins* create();
    bool init() override;
    const char* className() const override { return "TrackCoins"; }

    /// Finds "txtVal" below the widget (nothing is shown without it).
    void configure();
    /// "txtVal" shows n in decimal ("%d").
    void setCoins(int n);

private:
    engine::Node* txtVal_ = nullptr;  // a child from the layout; the tree owns it
};

/// Registered as "TrackCoinsReader".
class TrackCoinsReader : public WidgetReader<TrackCoins, TrackCoinsReader> {
public:
    static constexpr const char* kName = "TrackCoinsReader";
};

}  // namespace game
