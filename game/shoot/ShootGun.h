#pragma once
// The sight on the shooting range ("nodeGun", inside "nodeCenter"): its screen position is the
// point a shot hits, before the wind's correction. The sight is a small dynamic body in the
// shooting scene's own Box2D world (no gravity), pulled every frame by a spring of constant 1
// towards a point that jitters in a disc of swayRadius around the aim centre (every fixed step
// of the scene's world, game/race/FixedStep.h); there is no
// damping, so it keeps swinging. The joystick moves the aim centre (and the body with it) within
// 10 units of its home; a shot's recoil (setRebound) kicks the aim centre up and lets it sink
// back; holding the breath (setStability) makes the sight heavier and steadier.
//
// Units: world positions are layout points / 32 (kPtmRatio, game/race/PhysicsScale.h); the node's position is
// in its parent's space, and the shooting scene copies the body's position x 32 into it every frame after
// stepping the world.
//
// Random numbers come from engine::sys::random32() (u = r / 2^32), so a test or the headless
// driver that injects the source gets the same sway on every run; the shooting scene of a
// competition gives the gun a source of its own (setRandomSource).
//
// Lifetime: made by ShootGunReader; configure(world) once after loading. The world belongs to
// the shooting scene and must outlive the gun's use of it: the scene calls detachWorld() before
// its world goes; a gun destroyed while attached takes its body out of the world. The
// destructor writes "~ShootGun DESTRUCT". Main thread only.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

class b2Body;
class b2World;

namespace game {

class ShootGun : public engine::Node {
public:
    static constexpr float kBodyRadius = 0.40625f;   ///< the fixture's circle
    static constexpr float kLightMass = 0.25f;       ///< before a hold and after it
    static constexpr float kHeavyMass = 1.0f;        ///< while the breath is held
    static constexpr float kInitialSway = 0.40625f;  ///< swayRadius before the first hold
    static constexpr float kHeldSway = 0.15625f;
    static constexpr float kReleasedSway = 0.625f;
    static constexpr float kMaxShiftSq = 100.0f;  ///< aim centre at most 10 units from home

    static ShootGun* create();
    ~ShootGun() override;
    const char* className() const override { return "ShootGun"; }

    /// Keeps the world, stops the joystick motion, takes the node's position / 32 as aim centre
    /// and home, and makes the sight's body there (a second call replaces the first body).
    void configure(b2World* world);
    /// Forgets the world and the body without touching them (the scene's world is going).
    void detachWorld();
    /// Puts the sight at the centre of the visible screen (in the parent's space), aim centre
    /// and home there, the body there at rest, then a random kick. Nothing without a body.
    void reset();
    /// A new wind level stores it and reads its correction from the game data; the level
    /// already stored changes nothing (a first level of 0 reads nothing).
    void setWind(int wind);
    /// Held breath: mass 1.0, sway 0.15625, the body stops. Released: mass 0.25, sway 0.625
    /// and a random kick (up to 2 x sway).
    void setStability(bool stable);
    /// The joystick's velocity for the aim centre, in points per second.
    void setMoving(engine::Vec2 pointsPerSecond);
    /// The recoil state; the scene sets 40 after every shot.
    void setRebound(float rebound);
    /// The point of impact in screen coordinates: the sight's position with the wind's shift
    /// added to x (y is never corrected). Writes "SHOOT POINT -> %f, wind = %f".
    engine::Vec2 getShootPoint();

    /// One fixed step of the sight's motion, before the world's step (nothing while frozen):
    /// the pull force (collected by the body until the scene steps the world), the recoil and
    /// the joystick's step of dt. The shooting scene's update calls it; the gun schedules
    /// nothing of its own.
    void update(float dt) override;

    /// Set while the shooting scene is paused: the gun does not move at all.
    bool isFrozen = false;

    b2Body* body() const { return body_; }
    engine::Vec2 aimCenter() const { return aimCenter_; }
    engine::Vec2 homePoint() const { return homePoint_; }
    float swayRadius() const { return swayRadius_; }
    float rebound() const { return rebound_; }
    int wind() const { return wind_; }
    float windCorr() const { return windCorr_; }

    /// Where the sway's random numbers come from from now on; empty: engine::sys::random32().
    void setRandomSource(std::function<uint32_t()> source) { random_ = std::move(source); }

private:
    void kick();
    void createBody();
    double uniform() const;

    b2World* world_ = nullptr;  // the scene's; not owned
    b2Body* body_ = nullptr;    // owned by the world
    engine::Vec2 aimCenter_;
    engine::Vec2 homePoint_;
    float swayRadius_ = kInitialSway;
    float maxShiftSq_ = kMaxShiftSq;
    engine::Vec2 moving_;
    float rebound_ = 0;
    int wind_ = 0;
    float windCorr_ = 0;
    std::function<uint32_t()> random_;
};

class ShootGunReader : public WidgetReader<ShootGun, ShootGunReader> {
public:
    static constexpr const char* kName = "ShootGunReader";
};

}  // namespace game
