#include "game/race/TrackActor.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "game/race/BodyNodes.h"
#include "game/race/PhysicsScale.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr char kStride[] = "animForw";
constexpr float kTimelineSpeed = 0.5f;

// The angle from the +x axis to v in [0, pi], negated when v.y < 0; 0 for the zero vector.
double angleFromXAxis(engine::Vec2 v) {
    double theta = std::atan2(std::fabs(static_cast<double>(v.y)), static_cast<double>(v.x));
    return v.y < 0 ? -theta : theta;
}

}  // namespace

TrackActor* TrackActor::create() {
    return engine::createAutoreleased<TrackActor>();
}

TrackActor::TrackActor() = default;
TrackActor::~TrackActor() = default;

bool TrackActor::init() {
    return engine::Node::init();
}

void TrackActor::configure(b2World* world, float speedForwMax, float forceMax) {
    world_ = world;
    speedForwMax_ = speedForwMax * kMetresPerUnit;
    forceMax_ = forceMax * kMetresPerUnit;
    force_ = forceMax_;

    char file[64];
    std::snprintf(file, sizeof file, "csd/Track/TrackActor%d.csb", User::i()->getCharId());
    timeline_ = engine::LayoutLoader::i().createTimeline(file);
    if (timeline_) {
        timeline_->setAnimationEndCallFunc(kStride, [this] { onAnimDidEnd(); });
        timeline_->setTimeSpeed(kTimelineSpeed);
    }
    createBody();
}

void TrackActor::createBody() {
    if (!world_) return;
    // Box2D's defaults give the rest: angle 0, no damping, may sleep, awake, free to turn.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(getPosition());
    linkBodyToNode(def, this);
    body_ = world_->CreateBody(&def);

    // The box first, then the bumper: the finish line's contact order depends on it.
    b2PolygonShape box;
    box.SetAsBox(kBoxHalfWidth, kBoxHalfHeight);
    b2FixtureDef boxDef;
    boxDef.shape = &box;
    boxDef.friction = 0.01f;
    boxDef.density = 1.0f;
    body_->CreateFixture(&boxDef);

    b2CircleShape bumper;
    bumper.m_radius = kBumperRadius;
    b2FixtureDef bumperDef;
    bumperDef.shape = &bumper;
    bumperDef.friction = 0;  // and massless, Box2D's default density
    body_->CreateFixture(&bumperDef);
}

void TrackActor::setPos(engine::Vec2 position, float angle) {
    if (body_) body_->SetTransform(toMetres(position), angle);
    setPosition(position);
}

void TrackActor::stop() {
    if (body_) {
        body_->SetLinearVelocity(b2Vec2(0, 0));
        body_->SetAngularVelocity(0);
    }
    // Frame 0 is shown while the timeline still has its target, then it comes off the node.
    if (timeline_) timeline_->gotoFrameAndPause(0);
    stopAllActions();
}

void TrackActor::setExtraForce(bool on) {
    // Worked out from forceMax_ each time, so switching it on twice does not multiply twice.
    force_ = on ? forceMax_ * forceExtRatio : forceMax_;
}

b2Vec2 TrackActor::getVelocityForward() const {
    if (!body_) return b2Vec2(0, 0);
    b2Vec2 f = body_->GetWorldVector(b2Vec2(0, 1));
    // The dot product is the signed speed along the body's forward axis; times the axis it gives
    // that part of the velocity as a world vector.
    return b2Dot(f, body_->GetLinearVelocity()) * f;
}

b2Vec2 TrackActor::getVelocityLateral() const {
    if (!body_) return b2Vec2(0, 0);
    b2Vec2 n = body_->GetWorldVector(b2Vec2(1, 0));
    return b2Dot(n, body_->GetLinearVelocity()) * n;
}

void TrackActor::runAnim(Animation animation) {
    if (animation == animation_) return;
    animation_ = animation;
    if (animation == Forward && timeline_ && !timeline_->isPlaying()) timeline_->play(kStride, false);
}

void TrackActor::onAnimDidEnd() {
    // A push exactly at the threshold keeps a running stride going, though update needs more than
    // that to start one.
    if (pushAmount >= kPushThreshold && timeline_) timeline_->play(kStride, false);
}

void TrackActor::updateFriction() {
    // Mass times the reversed sideways velocity would cancel the slip at once. The cap below
    // leaves part of a large slip, so the skier slides in a hard turn.
    b2Vec2 impulse = body_->GetMass() * -getVelocityLateral();
    float length = impulse.Length();
    if (length > kMaxLateralImpulse) impulse *= kMaxLateralImpulse / length;
    body_->ApplyLinearImpulse(impulse, body_->GetWorldCenter(), true);

    // The inertia cancels out, so each call takes the fraction kSpinDamping off the spin, whatever
    // the body's size.
    body_->ApplyAngularImpulse(kSpinDamping * body_->GetInertia() * -body_->GetAngularVelocity(), true);

    b2Vec2 forward = body_->GetWorldVector(b2Vec2(0, 1));
    float speed = b2Dot(body_->GetLinearVelocity(), forward);
    body_->ApplyForce(-kDrag * speed * forward, body_->GetWorldCenter(), true);
}

void TrackActor::update(float /*dt*/) {
    if (isHalted || !body_) return;
    updateFriction();
    if (isFrozen) return;

    const bool pushing = pushAmount > kPushThreshold;
    runAnim(pushing ? Forward : Idle);
    float target = 0;
    float angle = 0;
    if (pushing) {
        float share = 1;
        const engine::Vec2 way = alongBorders(direction, &share);
        target = pushAmount * speedForwMax_ * share;
        angle = static_cast<float>(angleFromXAxis(way) - (kPi / 2));
        // Only a new angle moves the body: setting its transform makes Box2D refit its shapes
        // in the broad phase (again in the step), which was a fifth of a race frame.
        if (body_->GetAngle() != angle) body_->SetTransform(body_->GetPosition(), angle);
    }

    if (body_->GetLinearVelocity().Length() < kStopSpeed) body_->SetLinearVelocity(b2Vec2(0, 0));

    b2Vec2 forward = body_->GetWorldVector(b2Vec2(0, 1));
    float speed = b2Dot(body_->GetLinearVelocity(), forward);
    if (target > speed) {
        body_->ApplyForce(force_ * forward, body_->GetWorldCenter(), true);
    } else if (target < speed) {
        body_->ApplyForce(-force_ * forward, body_->GetWorldCenter(), true);
    } else {
        return;
    }
    heading = angle;
}

// Skis cannot slide sideways: faced into a bank, the sideways friction takes the slide along
// it and the skier stands dug in (at 45 degrees to a bank it crept at 10 units a second). So a
// push into a border the bumper touches is turned along that border, keeping the part of the
// push that lies along it; a push almost straight into it is left as it is.
engine::Vec2 TrackActor::alongBorders(engine::Vec2 push, float* share) const {
    for (b2ContactEdge* edge = body_->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching() || edge->other->GetType() != b2_staticBody ||
            contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) {
            continue;
        }
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // The manifold's normal points from A to B; turned to point from the border to the skier.
        const b2Vec2 normal = contact->GetFixtureA()->GetBody() == body_ ? -manifold.normal : manifold.normal;
        const float into = push.x * normal.x + push.y * normal.y;
        if (into >= 0) continue;
        const engine::Vec2 along(push.x - into * normal.x, push.y - into * normal.y);
        const float kept = along.length() / std::max(push.length(), 1e-6f);
        if (kept < kMinAlongBorder) continue;
        push = along;
        *share *= kept;
    }
    return push;
}

void TrackActor::onEnter() {
    engine::Node::onEnter();
    if (timeline_) runAction(timeline_.get());
}

void TrackActor::onExit() {
    stopAllActions();
    engine::Node::onExit();
}

}  // namespace game
