/*
 * Turns a touched sensor into a pick-up that plays out once and leaves the scene. configure()
 * takes the node's current position for a static sensor circle and picks the timeline by type.
 * run() cuts the body's link to the node, then removes the node either at once or from the
 * timeline's end callback.
 */
#include "game/race/TrackBonus.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdio>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "game/race/BodyNodes.h"
#include "game/race/PhysicsScale.h"

namespace game {

namespace {

constexpr char kPickUp[] = "anim";

}  // namespace

TrackBonus* TrackBonus::create() {
    return engine::createAutoreleased<TrackBonus>();
}

TrackBonus::TrackBonus() = default;
TrackBonus::~TrackBonus() = default;

bool TrackBonus::init() {
    return engine::Node::init();
}

void TrackBonus::configure(b2World* world, int type, float radius, float value) {
    world_ = world;
    type_ = type;
    // Truncation goes toward zero, so 2.9 is kept as 2.
    value_ = static_cast<int>(std::trunc(value));

    char file[64];
    std::snprintf(file, sizeof file, "csd/Track/Bonus/TrackBonus%d.csb", type);
    timeline_ = engine::LayoutLoader::i().createTimeline(file);

    if (!world_) return;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toMetres(getPosition());
    linkBodyToNode(def, this);
    body_ = world_->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = radius * kMetresPerUnit;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.isSensor = true;  // Box2D's defaults: friction 0.2, no bounce, no mass
    body_->CreateFixture(&fixture);
}

void TrackBonus::run() {
    if (picked_) return;
    picked_ = true;
    // The body outlives the node, so the link goes first; unlike destroying the body, this needs
    // no unlocked world.
    if (body_) unlinkBody(body_);
    stopAllActions();
    if (!timeline_ || !timeline_->isAnimationInfoExists(kPickUp)) {
        // The caller may still read the bonus after run(): it lives to the end of the frame.
        retain();
        autorelease();
        removeFromParent();
        return;
    }
    timeline_->setAnimationEndCallFunc(kPickUp, [this] { removeFromParent(); });
    // The timeline gets this node as its target before it is told to play.
    runAction(timeline_.get());
    timeline_->play(kPickUp, false);
}

}  // namespace game
