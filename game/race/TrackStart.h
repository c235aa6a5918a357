#pragma once
// The start countdown of a race (the root of "csd/Track/TrackStart.csb", built by
// TrackStartReader, registered as "TrackStartReader"): the digit "txtVal" counts 3, 2, 1 a
// second apart, then the go sign "txtGo" shows and the whole countdown fades out over a second.
// The ring "sprRing" is animated by the layout's timeline, looped, all along.
//
// run() tells its listener Go 3 s after the call and Done 4 s after it (when the fade has
// ended; the race scene then removes the countdown). Main thread only.

#include <functional>

#include "engine/base/Ref.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
}

namespace game {

class TrackStart : public engine::Node {
public:
    enum Event : int { Go = 0, Done = 1 };
    /// May remove the countdown (on Done the race scene does).
    using Listener = std::function<void(TrackStart* sender, Event event)>;

    static constexpr const char* kLayout = "csd/Track/TrackStart.csb";

    static TrackStart* create();
    const char* className() const override { return "TrackStart"; }

    /// Finds "txtVal", "txtGo" and "sprRing"; creates and keeps the layout's timeline.
    void configure();
    /// Stops the node's actions, shows "3" (and hides the go sign), then runs the countdown
    /// and the looped timeline. An empty listener hears nothing; the countdown still runs.
    void run(Listener listener);

private:
    void showDigit(const char* digit);
    void go();

    engine::Node* txtVal_ = nullptr;  // below the node; the tree owns them
    engine::Node* txtGo_ = nullptr;
    engine::Sprite* ring_ = nullptr;
    engine::RefPtr<engine::ActionTimeline> timeline_;
    Listener listener_;
};

class TrackStartReader : public WidgetReader<TrackStart, TrackStartReader> {
public:
    static constexpr const char* kName = "TrackStartReader";
};

}  // namespace game
