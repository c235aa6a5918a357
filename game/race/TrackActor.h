#pragma once
// The player's skier on the course: a custom widget whose look is the character's layout
// ("csd/Track/TrackActor%d.csb", root class TrackActor, stride animation "animForw") and whose
// motion is a Box2D dynamic body driven like a top-down vehicle. Every step it kills most of
// the sideways slide, damps the spin, applies drag, turns the body to face the way the player
// points and pushes or brakes toward a target speed.
//
// Units: positions in layout units; the body lives in metres (PhysicsScale.h, 32 units a
// metre). The body's forward axis is its local +y, its lateral axis its local +x. Every
// constant of update() is per step: the world is stepped at a fixed 1/60 s (FixedStep.h), and
// the race scene's update calls this one before each step of the world (the frame's order is
// written there); the actor schedules nothing of its own.
//
// Ownership: the world owns the body. The actor never destroys it (not even in its
// destructor): the world is destroyed with the race scene, after the actor has stopped being
// updated. The body's user data is the actor (the race scene copies body positions and angles
// to nodes through it), so the world must not be stepped once the actor is gone.
// Main thread only.

#include <box2d/b2_math.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

class b2Body;
class b2World;

namespace engine {
class ActionTimeline;
}

namespace game {

class TrackActor : public engine::Node {
public:
    enum Animation : int { Idle = 0, Forward = 1 };

    // The drive and friction rules' constants (per step).
    static constexpr float kPushThreshold = 0.1f;       ///< pushAmount must be above this to drive
    static constexpr float kMaxLateralImpulse = 0.06f;  ///< N·s of sideways momentum removed at most
    static constexpr float kSpinDamping = 0.1f;         ///< part of the spin removed
    static constexpr float kDrag = 0.5f;                ///< drag force per m/s of forward speed
    static constexpr float kStopSpeed = 0.182f;         ///< m/s under which the body stands still
    /// A push into a border the bumper touches is turned along it when at least this part of
    /// it lies along the border (the target speed keeps that part); a push straighter into the
    /// border is left as it is.
    static constexpr float kMinAlongBorder = 0.2f;
    // The body's fixtures, in metres.
    static constexpr float kBoxHalfWidth = 0.234375f;  ///< 7.5 layout units
    static constexpr float kBoxHalfHeight = 0.46875f;  ///< 15 layout units
    static constexpr float kBumperRadius = 1.25f;      ///< 40 layout units

    static TrackActor* create();
    bool init() override;
    // Out of line: the members hold types these headers only declare.
    TrackActor();
    ~TrackActor() override;
    const char* className() const override { return "TrackActor"; }

    /// Takes the world (not owned) and the profile's top forward speed and drive force in
    /// layout units (User::getSpeedForwMax/getForceMax), kept in metres. Creates
    /// the timeline of "csd/Track/TrackActor%d.csb" (the profile's character; none when the
    /// file cannot be loaded: the skier then shows no stride) at speed 0.5, and the body at the
    /// node's position with angle 0: a box of 15 × 30 units (friction 0.01, density 1: it alone
    /// gives the mass, about 0.44 kg) and a massless circle bumper of 40 units (friction 0).
    /// A null world makes no body; the actor then does nothing per frame. Call once.
    void configure(b2World* world, float speedForwMax, float forceMax);

    /// Moves the body to position (layout units) with angle (radians), and the node to position.
    void setPos(engine::Vec2 position, float angle);
    /// Zero linear and angular velocity; stops the node's actions (the timeline with them) and
    /// shows the timeline's frame 0, paused.
    void stop();
    /// Drive force = forceMax × forceExtRatio when on, forceMax when off (never compounding).
    void setExtraForce(bool on);

    /// The body's linear velocity projected on its forward / lateral axis, in m/s; zero
    /// without a body.
    b2Vec2 getVelocityForward() const;
    b2Vec2 getVelocityLateral() const;

    /// Stores the animation; Forward starts "animForw" once when the timeline is not playing.
    void runAnim(Animation animation);
    /// "animForw" ended: once more while pushAmount is at least 0.1, else it rests.
    void onAnimDidEnd();

    /// The friction part of a step: sideways impulse (at most 0.06 N·s), 10 % spin damping and
    /// drag of 0.5 × forward speed.
    void updateFriction();
    /// One step, before the world's (dt is not used: the constants are per step): nothing
    /// while halted; friction; while not frozen, turn and drive (a push into a touched border
    /// turned along it, see kMinAlongBorder).
    void update(float dt) override;

    /// Runs the timeline on the node.
    void onEnter() override;
    /// Stops all actions.
    void onExit() override;

    b2Body* getBody() const { return body_; }
    b2World* getWorld() const { return world_; }
    engine::ActionTimeline* getTimeline() const { return timeline_.get(); }
    Animation getAnimation() const { return animation_; }
    float getSpeedForwMax() const { return speedForwMax_; }  ///< m/s
    float getForceMax() const { return forceMax_; }          ///< N
    float getForce() const { return force_; }                ///< N, the drive force in use

    // Written directly by the race scene and its controls.
    engine::Vec2 direction;      ///< the joystick's vector
    float pushAmount = 0;        ///< 0 to 1: how hard the player pushes
    float forceExtRatio = 1.1f;  ///< drive multiplier while the force control is held
    float heading = 0;           ///< body angle set by the last driven frame; 0 when gliding
    bool isFrozen = false;       ///< friction only: no steering or drive
    bool isHalted = false;       ///< update() does nothing

private:
    void createBody();
    /// `push` turned along every static, solid fixture the body touches that it points into;
    /// `share` is multiplied by the part of the push kept each time.
    engine::Vec2 alongBorders(engine::Vec2 push, float* share) const;

    engine::RefPtr<engine::ActionTimeline> timeline_;
    Animation animation_ = Idle;
    b2World* world_ = nullptr;
    b2Body* body_ = nullptr;
    float speedForwMax_ = 600.0f / 32.0f;  // the profile defaults in metres until configure
    float forceMax_ = 200.0f / 32.0f;
    float force_ = 0;
};

/// Registered as "TrackActorReader".
class TrackActorReader : public WidgetReader<TrackActor, TrackActorReader> {
public:
    static constexpr const char* kName = "TrackActorReader";
};

}  // namespace game
