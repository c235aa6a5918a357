// Bonuses on the course: the sensor, the pick-up that counts once, and the coin counter.

#include "game/race/TrackBonus.h"

#include <cmath>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Label.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackCoins.h"
#include "tests/game/race/RaceFixture.h"

using namespace game;

namespace {

// Counts the pick-ups as the race scene makes them: a begin contact whose other body still
// names a bonus runs it.
class PickUps : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        for (b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()}) {
            if (!f->IsSensor()) continue;
            auto* bonus = reinterpret_cast<TrackBonus*>(f->GetBody()->GetUserData().pointer);
            if (!bonus) continue;
            ++count;
            bonus->run();
        }
    }
    int count = 0;
};

class TrackBonusTest : public racetest::RaceFixture {
protected:
    TrackBonus* makeBonus(engine::Vec2 position, float radius, float value) {
        TrackBonusReader::registerReader();
        auto* bonus = dynamic_cast<TrackBonus*>(
            engine::LayoutLoader::i().createNode("csd/Track/Bonus/TrackBonus2.csb"));
        if (!bonus) {
            ADD_FAILURE() << "no bonus layout";
            bonus = TrackBonus::create();
        }
        bonus->setPosition(position);
        bonus->configure(world(), 2, radius, value);
        scene()->addChild(bonus);
        return bonus;
    }
};

TEST_F(TrackBonusTest, SensorCircleAtThePositionNamesTheBonus) {
    TrackBonus* bonus = makeBonus({640, 320}, 48, 3.9f);
    b2Body* body = bonus->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(20, 10));
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(bonus));
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, 1.5f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_EQ(bonus->getType(), 2);
    EXPECT_EQ(bonus->getValue(), 3);  // truncated
}

TEST_F(TrackBonusTest, TouchedTwiceCountsOnceThenPlaysAndGoes) {
    PickUps pickUps;
    world()->SetContactListener(&pickUps);
    TrackBonus* bonus = makeBonus({640, 320}, 32, 1);
    engine::RefPtr<TrackBonus> hold(bonus);  // to look at it after it left the tree
    b2Body* sensor = bonus->getBody();

    TrackActor* actor = TrackActor::create();
    actor->setPosition(640, 0);
    actor->configure(world(), 600, 200);
    // Through the sensor, back through it, and through once more.
    for (float vy : {8.0f, -8.0f, 8.0f}) {
        actor->getBody()->SetLinearVelocity(b2Vec2(0, vy));
        for (int k = 0; k < 90; ++k) world()->Step(1.0f / 60.0f, 10, 10);
    }
    EXPECT_EQ(pickUps.count, 1);
    EXPECT_TRUE(bonus->isPicked());
    EXPECT_EQ(sensor->GetUserData().pointer, 0u);
    EXPECT_TRUE(bonus->getParent() != nullptr) << "the pick-up animation plays first";

    run().runFrames(21);  // 10 frames at the speed of 1
    EXPECT_EQ(bonus->getParent(), nullptr);
    bool sensorStays = false;
    for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext()) sensorStays |= b == sensor;
    EXPECT_TRUE(sensorStays);
    world()->SetContactListener(nullptr);
}

TEST_F(TrackBonusTest, WithoutAnAnimationTheBonusGoesAtOnceAndOutlivesTheCall) {
    TrackBonus* bonus = TrackBonus::create();
    scene()->addChild(bonus);
    bonus->configure(world(), 7, 16, 0);  // no layout "TrackBonus7.csb": no timeline
    bonus->run();
    EXPECT_EQ(bonus->getParent(), nullptr);
    EXPECT_EQ(bonus->getType(), 7);  // still alive until the frame ends
    bonus->run();                    // a second call does nothing
    run().runFrames(1);
}

TEST_F(TrackBonusTest, CoinCounterShowsTheNumber) {
    TrackCoins* coins = TrackCoins::create();
    engine::Label* label = engine::Label::create();
    label->setName("txtVal");
    coins->addChild(label);
    coins->configure();
    coins->setCoins(1206);
    EXPECT_EQ(label->getString(), "1206");
    coins->setCoins(-3);
    EXPECT_EQ(label->getString(), "-3");
}

}  // namespace
