#pragma once
// The endurance bar of the race screen (layout node "nodeEndur"): the value 0 to 1 is shown by
// the width of the indicator "sprInd" (value × 113 + 11 units, origin and height kept). It
// drains while the force control is held and refills after, at the rates the race scene sets;
// it tells its listener when it reaches an end and when its button "butAdd" is clicked.
// Built by TrackEndurReader (registered as "TrackEndurReader"). Main thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
}

namespace game {

class TrackEndur : public engine::Node {
public:
    enum Event : int { Add = 0, Full = 1, Empty = 2 };
    using Listener = std::function<void(TrackEndur* sender, Event event)>;

    static constexpr float kBarWidth = 113;  ///< units of width per whole value
    static constexpr float kBarBase = 11;    ///< units of width at value 0

    static TrackEndur* create();
    const char* className() const override { return "TrackEndur"; }

    /// Binds "butAdd" (click sound, then Add), takes "sprInd" as the indicator and draws the
    /// bar full (value 1).
    void configure();
    /// Nothing when v equals the value; otherwise stores it and sets the indicator's width.
    void setValue(float v);
    float getValue() const { return value; }
    /// Starts refilling / draining.
    void runUp();
    void runDown();
    /// While running: refills by dt × rateUp (at 1: stops, Full, then drawn at 1) or drains by
    /// dt × rateDown (at 0: stops, Empty, then drawn at 0).
    void update(float dt) override;

    void onEnter() override;
    void onExit() override;

    Listener onEvent;
    engine::Sprite* indicator = nullptr;  // "sprInd", below the node; the tree owns it
    float value = 1.0f;
    bool isRunning = false;
    bool isUp = true;
    float rateUp = 0.2f;    ///< per second
    float rateDown = 1.0f;  ///< per second
};

class TrackEndurReader : public WidgetReader<TrackEndur, TrackEndurReader> {
public:
    static constexpr const char* kName = "TrackEndurReader";
};

}  // namespace game
