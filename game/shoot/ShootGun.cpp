/*
 * Simulates the sight as a Box2D body that chases a random point near an aim centre, while
 * joystick and recoil shift the centre and the body together. configure makes the body and reset
 * places it; from then on update adds a force that takes effect only when the owner steps the
 * world. update does not write the node's own position, so getShootPoint relies on the owner
 * copying the body's position back. Without a body, reset and update do nothing.
 */
#include "game/shoot/ShootGun.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/System.h"
#include "engine/platform/Director.h"
#include "game/race/BodyNodes.h"
#include "game/race/PhysicsScale.h"
#include "game/state/Database.h"

namespace game {

namespace {

b2Vec2 toB2(engine::Vec2 v) {
    return b2Vec2(v.x, v.y);
}

engine::Vec2 fromB2(const b2Vec2& v) {
    return engine::Vec2(v.x, v.y);
}

void setMass(b2Body* body, float mass) {
    b2MassData data;
    body->GetMassData(&data);  // keeps the fixture's centre of mass and rotational inertia
    data.mass = mass;
    body->SetMassData(&data);
}

}  // namespace

// Dividing by 2^32 keeps the result from 0 up to but not including 1: 2147483648 gives 0.5.
double ShootGun::uniform() const {
    const uint32_t r = random_ ? random_() : engine::sys::random32();
    return static_cast<double>(r) / 4294967296.0;
}

ShootGun* ShootGun::create() {
    return engine::createAutoreleased<ShootGun>();
}

ShootGun::~ShootGun() {
    if (world_ && body_) world_->DestroyBody(body_);
    engine::logLine("~ShootGun DESTRUCT");
}

void ShootGun::configure(b2World* world) {
    // The old body belongs to the old world, so it is destroyed before world_ is replaced.
    if (world_ && body_) world_->DestroyBody(body_);
    body_ = nullptr;
    world_ = world;
    moving_ = engine::Vec2(0, 0);
    aimCenter_ = homePoint_ = getPosition() * kMetresPerUnit;
    if (world_) createBody();
}

void ShootGun::createBody() {
    // Box2D's defaults give the rest: at rest, no damping, may sleep, awake, free to turn.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toB2(aimCenter_);
    // CreateBody copies the definition, so the link has to be in it beforehand.
    linkBodyToNode(def, this);
    body_ = world_->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = kBodyRadius;
    b2FixtureDef fixture;  // no bounce, not a sensor, the default collision filter
    fixture.shape = &circle;
    fixture.density = 0.5f;
    fixture.friction = 0.01f;
    body_->CreateFixture(&fixture);
    // CreateFixture works out a mass from the density, so the wanted mass is set after it.
    setMass(body_, kLightMass);
}

void ShootGun::detachWorld() {
    world_ = nullptr;
    body_ = nullptr;
}

// Needs a body; the callers check. Impulse over mass is the change of speed: with sway 0.625 and
// mass 0.25 it stays below 1.25 / 0.25 = 5 units per second.
void ShootGun::kick() {
    const double u1 = uniform();
    const double u2 = uniform();
    const double magnitude = 2.0 * swayRadius_ * u1;
    const double angle = (2 * kPi) * u2;
    const b2Vec2 impulse(static_cast<float>(magnitude * std::cos(angle)),
                         static_cast<float>(magnitude * std::sin(angle)));
    body_->ApplyLinearImpulse(impulse, body_->GetWorldCenter(), true);
}

void ShootGun::reset() {
    if (!body_) return;
    const engine::Size visible = engine::Director::i().getVisibleSize();
    const engine::Vec2 centre(visible.width / 2, visible.height / 2);
    setPosition(getParent() ? getParent()->convertToNodeSpace(centre) : centre);
    aimCenter_ = homePoint_ = getPosition() * kMetresPerUnit;
    body_->SetTransform(toB2(aimCenter_), 0);
    // SetTransform leaves the velocity alone, so it is cleared here for the kick to start from
    // rest.
    if (body_->GetType() != b2_staticBody) body_->SetLinearVelocity(b2Vec2(0, 0));
    kick();
}

void ShootGun::setWind(int wind) {
    if (wind == wind_) return;
    wind_ = wind;
    windCorr_ = Database::i()->shoot().wind_corr().value(wind);
}

void ShootGun::setStability(bool stable) {
    // Set before the kick below, whose strength depends on it.
    swayRadius_ = stable ? kHeldSway : kReleasedSway;
    if (!body_) return;
    setMass(body_, stable ? kHeavyMass : kLightMass);
    if (stable) {
        body_->SetLinearVelocity(b2Vec2(0, 0));
    } else {
        kick();
    }
}

void ShootGun::setMoving(engine::Vec2 pointsPerSecond) {
    moving_ = pointsPerSecond * kMetresPerUnit;
}

void ShootGun::setRebound(float rebound) {
    rebound_ = rebound;
}

engine::Vec2 ShootGun::getShootPoint() {
    engine::Vec2 point = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    point.x += windCorr_;
    engine::log("SHOOT POINT -> %f, wind = %f", point.x, windCorr_);
    return point;
}

void ShootGun::update(float dt) {
    if (isFrozen || !body_) return;
    const double u1 = uniform();
    const double angle = (2 * kPi) * uniform();
    const engine::Vec2 pull(aimCenter_.x + static_cast<float>(u1 * swayRadius_ * std::cos(angle)),
                            aimCenter_.y + static_cast<float>(u1 * swayRadius_ * std::sin(angle)));
    const engine::Vec2 position = fromB2(body_->GetPosition());
    body_->ApplyForce(toB2(pull - position), body_->GetWorldCenter(), true);

    // A rebound of 40 gives one step with +40 added to the vertical speed, then 39 steps with -1,
    // then 0. Each is multiplied by dt, so the centre ends 1 x dt above its start.
    if (rebound_ < 0) rebound_ = std::floor(rebound_ + 1);
    const float extra = rebound_ >= 0 ? rebound_ : -1;
    if (rebound_ > 0) rebound_ = -rebound_;

    const engine::Vec2 step(moving_.x * dt, (moving_.y + extra) * dt);
    const engine::Vec2 next = aimCenter_ + step;
    const engine::Vec2 shift = next - homePoint_;
    // A step that would reach the limit is dropped whole, on both axes. Otherwise the body moves
    // by the same step as the centre, which leaves the spring's stretch unchanged.
    if (shift.x * shift.x + shift.y * shift.y < maxShiftSq_) {
        aimCenter_ = next;
        body_->SetTransform(toB2(position + step), 0);
    }
}

}  // namespace game
