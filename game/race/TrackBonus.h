#pragma once
// A pick-up on the course, placed by the track map from the map record's "bonuses" list: a
// custom widget whose look is "csd/Track/Bonus/TrackBonus%d.csb" (root class TrackBonus,
// pick-up animation "anim") with a circular Box2D sensor. When the skier touches the sensor the
// race scene calls run(): the bonus plays "anim" once and removes itself. Type 2 is the coin
// bonus (the race scene adds the coins); every other type only plays its animation.
//
// Ownership: the world owns the sensor body; it stays in the world after the bonus is gone,
// with its user data cleared by run(), so it names no freed node. Main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

class b2Body;
class b2World;

namespace engine {
class ActionTimeline;
}

namespace game {

class TrackBonus : public engine::Node {
public:
    static constexpr int kTypeCoins = 2;

    static TrackBonus* create();
    bool init() override;
    // Out of line: the members hold types these headers only declare.
    TrackBonus();
    ~TrackBonus() override;
    const char* className() const override { return "TrackBonus"; }

    /// Keeps the world (not owned), the type and the value (truncated); creates the timeline of
    /// "csd/Track/Bonus/TrackBonus%d.csb" (the type); creates a static body at the node's
    /// position whose user data is the bonus, with one sensor circle of radius (layout units)
    /// at its centre (friction 0.2, density 0). A null world makes no body. Call once, after
    /// the node has its position.
    void configure(b2World* world, int type, float radius, float value);

    /// The skier touched the sensor: the body's user data is cleared (the sensor reports
    /// nothing more), the node's actions stop and "anim" plays once; at its end the bonus
    /// removes itself from its parent. Without a timeline or an "anim" it is removed at once.
    /// A second call does nothing.
    void run();

    int getType() const { return type_; }
    int getValue() const { return value_; }
    b2Body* getBody() const { return body_; }
    /// True once run() has been called.
    bool isPicked() const { return picked_; }

private:
    b2World* world_ = nullptr;
    b2Body* body_ = nullptr;
    int type_ = 0;
    int value_ = 0;
    engine::RefPtr<engine::ActionTimeline> timeline_;
    bool picked_ = false;
};

/// Registered as "TrackBonusReader" (by the track map's init).
class TrackBonusReader : public WidgetReader<TrackBonus, TrackBonusReader> {
public:
    static constexpr const char* kName = "TrackBonusReader";
};

}  // namespace game
