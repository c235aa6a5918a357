// The skier's body against a real Box2D world: its fixtures, the per-frame friction and drive,
// and the stride animation.

#include "game/race/TrackActor.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "tests/game/race/RaceFixture.h"

using namespace game;

namespace {

constexpr float kPi = 3.14159265358979323846f;

class TrackActorTest : public racetest::RaceFixture {
protected:
    // A skier of the fixture layout at (320, 160) with the profile defaults (600, -60, 200
    // layout units).
    TrackActor* makeActor() {
        TrackActorReader::registerReader();
        auto* actor =
            dynamic_cast<TrackActor*>(engine::LayoutLoader::i().createNode("csd/Track/TrackActor0.csb"));
        if (!actor) {
            ADD_FAILURE() << "no skier layout";
            actor = TrackActor::create();
        }
        actor->setPosition(320, 160);
        actor->configure(world(), 600, 200);
        return actor;
    }

    // Steps as the race scene runs them: the skier's update, then the world step.
    void frames(TrackActor* actor, int n) {
        for (int k = 0; k < n; ++k) {
            actor->update(1.0f / 60.0f);
            step();
        }
    }
    // Whole frames of the game with a step each: the skier's timeline runs with the frames.
    void liveFrames(TrackActor* actor, int n) {
        for (int k = 0; k < n; ++k) {
            frames(actor, 1);
            run().runFrames(1);
        }
    }

    static float forwardSpeed(const TrackActor* actor) {
        const b2Body* body = actor->getBody();
        return b2Dot(body->GetLinearVelocity(), body->GetWorldVector(b2Vec2(0, 1)));
    }
};

TEST_F(TrackActorTest, BodyHasTheBoxThatWeighsAndTheMasslessBumper) {
    TrackActor* actor = makeActor();
    b2Body* body = actor->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 5.0f);
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(actor));
    EXPECT_FLOAT_EQ(body->GetMass(), 0.46875f * 0.9375f);  // the box alone, density 1

    int boxes = 0, circles = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 1);
        if (f->GetType() == b2Shape::e_polygon) {
            ++boxes;
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.01f);
            EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
        } else if (f->GetType() == b2Shape::e_circle) {
            ++circles;
            EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 1.25f);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.0f);
            EXPECT_FLOAT_EQ(f->GetDensity(), 0.0f);
        }
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(circles, 1);
    EXPECT_FLOAT_EQ(actor->getSpeedForwMax(), 18.75f);
    EXPECT_FLOAT_EQ(actor->getForce(), 6.25f);
}

TEST_F(TrackActorTest, PushOfExactlyATenthNeitherTurnsNorDrives) {
    TrackActor* actor = makeActor();
    actor->setPos({320, 160}, 0.3f);
    actor->direction = {1, 0};
    actor->pushAmount = 0.1f;
    frames(actor, 10);
    EXPECT_FLOAT_EQ(actor->getBody()->GetAngle(), 0.3f);
    EXPECT_EQ(actor->getBody()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(actor->getAnimation(), TrackActor::Idle);

    actor->pushAmount = 0.11f;
    frames(actor, 10);
    EXPECT_FLOAT_EQ(actor->getBody()->GetAngle(), -kPi / 2);
    EXPECT_GT(forwardSpeed(actor), 0.0f);
    EXPECT_EQ(actor->getAnimation(), TrackActor::Forward);
}

TEST_F(TrackActorTest, DirectionsTurnTheBodyToFaceThem) {
    struct Case {
        engine::Vec2 direction;
        float angle;
    };
    const Case cases[] = {
        {{0, -1}, -kPi},         // facing down
        {{0, 1}, 0},             // facing up
        {{1, 0}, -kPi / 2},      // facing right
        {{-1, 0}, kPi / 2},      // facing left
        {{-1, -0.0f}, kPi / 2},  // a negative zero is not below 0
        {{1, 1}, -kPi / 4},
        {{0, 0}, -kPi / 2},  // no direction reads as the +x axis
    };
    TrackActor* actor = makeActor();
    for (const Case& c : cases) {
        actor->setPos({320, 160}, 1.0f);
        actor->getBody()->SetLinearVelocity(b2Vec2(0, 0));
        actor->direction = c.direction;
        actor->pushAmount = 1;
        actor->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(actor->getBody()->GetAngle(), c.angle) << c.direction.x << "," << c.direction.y;
        EXPECT_FLOAT_EQ(actor->heading, c.angle) << c.direction.x << "," << c.direction.y;
    }
}

TEST_F(TrackActorTest, SidewaysSlideLosesAtMostTheImpulseLimitPerFrame) {
    TrackActor* actor = makeActor();
    b2Body* body = actor->getBody();
    actor->isFrozen = true;                 // friction only
    body->SetLinearVelocity(b2Vec2(1, 0));  // the lateral axis of angle 0 is +x
    body->SetAngularVelocity(2);
    actor->update(1.0f / 60.0f);
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f - 0.06f / body->GetMass(), 1e-6);
    EXPECT_NEAR(body->GetAngularVelocity(), 1.8f, 1e-6);  // 10 % of the spin

    body->SetAngularVelocity(0);
    int frames = 1;
    while (std::fabs(actor->getVelocityLateral().x) > 1e-6f && frames < 100) {
        actor->update(1.0f / 60.0f);
        ++frames;
    }
    // 1 m/s × 0.44 kg is about 7.3 limited impulses: the slide dies in the 8th frame, not at once.
    EXPECT_EQ(frames, 8);
}

TEST_F(TrackActorTest, LettingGoBrakesToAnExactStandstillThatHolds) {
    TrackActor* actor = makeActor();
    actor->direction = {0, 1};
    actor->pushAmount = 1;
    frames(actor, 600);
    EXPECT_GT(forwardSpeed(actor), 10.0f);

    actor->pushAmount = 0;
    int braking = 0;
    while (actor->getBody()->GetLinearVelocity() != b2Vec2(0, 0) && braking < 600) {
        // The last braking step may overshoot below zero, but never past the stop speed.
        EXPECT_GT(forwardSpeed(actor), -TrackActor::kStopSpeed) << "frame " << braking;
        frames(actor, 1);
        ++braking;
    }
    ASSERT_LT(braking, 600);
    for (int k = 0; k < 120; ++k) {
        frames(actor, 1);
        ASSERT_EQ(actor->getBody()->GetLinearVelocity(), b2Vec2(0, 0)) << "creeping after " << k << " frames";
    }
    EXPECT_FLOAT_EQ(actor->getBody()->GetAngle(), 0.0f);  // letting go does not turn the body
}

TEST_F(TrackActorTest, ExtraForceDoesNotCompound) {
    TrackActor* actor = makeActor();
    actor->setExtraForce(true);
    actor->setExtraForce(true);
    EXPECT_FLOAT_EQ(actor->getForce(), 6.25f * 1.1f);
    actor->setExtraForce(false);
    EXPECT_FLOAT_EQ(actor->getForce(), 6.25f);
}

TEST_F(TrackActorTest, HaltedDoesNothingAndFrozenOnlySlows) {
    TrackActor* actor = makeActor();
    b2Body* body = actor->getBody();
    actor->direction = {1, 0};
    actor->pushAmount = 1;

    actor->isHalted = true;
    body->SetLinearVelocity(b2Vec2(1, 0));
    actor->update(1.0f / 60.0f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(1, 0));
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.0f);

    actor->isHalted = false;
    actor->isFrozen = true;
    actor->update(1.0f / 60.0f);
    EXPECT_LT(body->GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(actor->getAnimation(), TrackActor::Idle);
}

TEST_F(TrackActorTest, StrideRepeatsWhilePushingAndStopShowsFrameZero) {
    TrackActor* actor = makeActor();
    ASSERT_NE(actor->getTimeline(), nullptr);
    scene()->addChild(actor);  // entering runs the timeline
    actor->direction = {0, 1};
    actor->pushAmount = 0.5f;
    liveFrames(actor, 100);  // 20 frames at speed 0.5: two strides and a half
    EXPECT_TRUE(actor->getTimeline()->isPlaying());
    EXPECT_EQ(actor->getAnimation(), TrackActor::Forward);

    actor->pushAmount = 0;
    liveFrames(actor, 41);
    EXPECT_FALSE(actor->getTimeline()->isPlaying());  // the running stride ended and rests

    actor->pushAmount = 0.5f;
    liveFrames(actor, 5);
    actor->stop();
    EXPECT_EQ(actor->getBody()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(actor->getBody()->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(actor->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(actor->getTimeline()->isPlaying());
    EXPECT_EQ(actor->getTimeline()->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(actor->getChildByName("nodeLegs")->getScaleX(), 1.0f);
}

// Skis pressed against a bank slide along it: a push into a straight wall at an angle keeps
// its part along the wall (before, the sideways friction held a skier pushed into a bank at
// 45 degrees to 10 units a second); a push straight into it leaves the skier standing.
TEST_F(TrackActorTest, APushIntoABankSlidesAlongIt) {
    struct Case {
        float degrees;     // between the push and the bank, which runs along +x
        float leastAlong;  // units a second along the bank after two seconds, at least
        float mostAlong;   // and at most
    };
    for (const Case& c : {Case{20, 300, 1e9f}, Case{45, 212, 1e9f}, Case{70, 100, 1e9f}, Case{90, -1, 1}}) {
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
        b2BodyDef def;
        b2EdgeShape bank;
        bank.SetTwoSided(b2Vec2(-100, 7), b2Vec2(100, 7));  // y = 224 units, 64 above the skier
        world()->CreateBody(&def)->CreateFixture(&bank, 0);
        TrackActor* actor = makeActor();
        const float a = c.degrees * kPi / 180;
        actor->direction = engine::Vec2(std::cos(a), std::sin(a));
        actor->pushAmount = 1;
        frames(actor, 120);
        const float along = actor->getBody()->GetLinearVelocity().x * 32;
        EXPECT_GE(along, c.leastAlong) << c.degrees << " degrees";
        EXPECT_LE(along, c.mostAlong) << c.degrees << " degrees";
        EXPECT_LT(actor->getBody()->GetPosition().y * 32, 224 - 39) << "through the bank";
    }
}

}  // namespace
