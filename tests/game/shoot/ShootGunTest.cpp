#include "game/shoot/ShootGun.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "engine/base/System.h"
#include "game/state/Database.h"
#include "tests/game/shoot/RangeFixture.h"

using engine::Vec2;
using game::ShootGun;

namespace {

constexpr float kDt = 1.0f / 60;

// The gun in a centre node at (100, 50); its layout place is (64, 32): world (2, 1).
const char* const kLayout = R"(<layout>
  <node class="Node" name="nodeCenter" pos="100,50">
    <node class="ShootGun" name="nodeGun" pos="64,32"/>
  </node>
</layout>)";

class ShootGunTest : public rangetest::RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        game::Database::i()->resetForTests();
        write("res/data/shoot.plist", R"(<plist><dict><key>target_radius_to_width_2</key><real>1</real>
          <key>wind_corr</key><dict><key>-2</key><real>-30</real><key>-1</key><real>-10</real>
          <key>0</key><real>5</real><key>1</key><real>10</real><key>2</key><real>30</real></dict></dict></plist>)");
        // Every draw takes the next queued number (as a fraction of 2^32); 0 when none is queued.
        engine::sys::setRandom([this] {
            ++draws;
            if (queued.empty()) return uint32_t{0};
            const double u = queued.front();
            queued.pop_front();
            return static_cast<uint32_t>(u * 4294967296.0);
        });
        world = std::make_unique<b2World>(b2Vec2(0, 0));
        game::ShootGunReader::registerReader();
        engine::Node* root = show("gun.csb", kLayout);
        ASSERT_NE(root, nullptr);
        gun = dynamic_cast<ShootGun*>(root->getChildByName("nodeGun"));
        ASSERT_NE(gun, nullptr);
        gun->unscheduleUpdate();  // the tests run the gun's frame themselves
        gun->configure(world.get());
        ASSERT_NE(gun->body(), nullptr);
    }
    void TearDown() override {
        if (gun) gun->detachWorld();
        world.reset();
        engine::sys::setRandom({});
        game::Database::i()->resetForTests();
        RangeFixture::TearDown();
    }

    /// One frame of the range without the scheduler: the gun's update, then the world's step.
    void frame() {
        gun->update(kDt);
        world->Step(kDt, 10, 10);
    }
    Vec2 bodyPos() const { return Vec2(gun->body()->GetPosition().x, gun->body()->GetPosition().y); }
    Vec2 velocity() const {
        return Vec2(gun->body()->GetLinearVelocity().x, gun->body()->GetLinearVelocity().y);
    }

    std::unique_ptr<b2World> world;
    ShootGun* gun = nullptr;
    std::deque<double> queued;
    int draws = 0;
};

TEST_F(ShootGunTest, ConfigureMakesTheSightsBodyAtItsLayoutPlace) {
    b2Body* body = gun->body();
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_EQ(bodyPos(), Vec2(2, 1));
    EXPECT_EQ(gun->aimCenter(), Vec2(2, 1));
    EXPECT_EQ(gun->homePoint(), Vec2(2, 1));
    EXPECT_FLOAT_EQ(body->GetMass(), 0.25f);
    EXPECT_EQ(body->GetLinearDamping(), 0);
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_EQ(reinterpret_cast<engine::Node*>(body->GetUserData().pointer), gun);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, 0.40625f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.01f);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(draws, 0);
}

TEST_F(ShootGunTest, ResetPutsTheSightMidScreenWithAKick) {
    queued = {0.5, 0.25};  // magnitude 2 x 0.40625 x 0.5, straight up
    gun->reset();
    // The visible centre (480, 320) in the centre node's space.
    EXPECT_EQ(gun->getPosition(), Vec2(380, 270));
    EXPECT_EQ(gun->aimCenter(), Vec2(380.0f / 32, 270.0f / 32));
    EXPECT_EQ(bodyPos(), gun->aimCenter());
    EXPECT_NEAR(velocity().x, 0, 1e-5);
    EXPECT_NEAR(velocity().y, 0.40625f / 0.25f, 1e-5);
    EXPECT_EQ(draws, 2);
}

TEST_F(ShootGunTest, TheSpringSwingsTheSightAtTwoRadiansPerSecond) {
    // Pulled from 1 unit off, with no jitter (u1 = 0): x(t) = cos(2t) around the aim centre.
    gun->body()->SetTransform(b2Vec2(3, 1), 0);
    for (int i = 0; i < 47; ++i) frame();  // ~ a quarter period: pi / 4 s
    EXPECT_NEAR(bodyPos().x - 2, 0, 0.05);
    EXPECT_NEAR(velocity().x, -2, 0.05);
    gun->setStability(true);  // mass 1: one radian per second, starting at rest
    gun->body()->SetTransform(b2Vec2(3, 1), 0);
    for (int i = 0; i < 94; ++i) frame();  // pi / 2 s
    EXPECT_NEAR(bodyPos().x - 2, 0, 0.05);
    EXPECT_NEAR(velocity().x, -1, 0.05);
}

TEST_F(ShootGunTest, StabilityTable) {
    gun->setStability(true);
    gun->body()->SetLinearVelocity(b2Vec2(3, 3));
    gun->setStability(true);
    EXPECT_FLOAT_EQ(gun->body()->GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(gun->swayRadius(), 0.15625f);
    EXPECT_EQ(velocity(), Vec2(0, 0));
    EXPECT_EQ(draws, 0);  // holding never kicks

    queued = {1.0 - 1e-9, 0.0};  // the largest kick, to the right
    gun->setStability(false);
    EXPECT_FLOAT_EQ(gun->body()->GetMass(), 0.25f);
    EXPECT_FLOAT_EQ(gun->swayRadius(), 0.625f);
    EXPECT_EQ(draws, 2);
    EXPECT_NEAR(velocity().x, 1.25f / 0.25f, 1e-4);  // up to 2 x the new sway
}

TEST_F(ShootGunTest, RecoilJumpsUpAndSinksBackOverFortyFrames) {
    gun->setRebound(40);
    const float y0 = gun->aimCenter().y;
    frame();
    EXPECT_NEAR(gun->aimCenter().y - y0, 40 * kDt, 1e-5);
    EXPECT_NEAR(bodyPos().y - y0, 40 * kDt, 1e-3);  // the body moves with it
    for (int i = 0; i < 39; ++i) frame();
    EXPECT_NEAR(gun->aimCenter().y - y0, kDt, 1e-4);  // one frame's step remains
    EXPECT_EQ(gun->rebound(), -1);
    frame();
    EXPECT_EQ(gun->rebound(), 0);
    EXPECT_NEAR(gun->aimCenter().y - y0, kDt, 1e-4);
}

TEST_F(ShootGunTest, AStepBeyondTenUnitsFromHomeIsDroppedWhole) {
    gun->setMoving(Vec2(32 * 60 * 9.99f, 0));  // 9.99 units in one frame: allowed
    frame();
    EXPECT_NEAR(gun->aimCenter().x, 2 + 9.99f, 1e-4);
    const Vec2 aim = gun->aimCenter();
    gun->setMoving(Vec2(32 * 60 * 0.02f, 0));  // to 10.01 from home: dropped
    gun->body()->SetLinearVelocity(b2Vec2(0, 0));
    const Vec2 before = bodyPos();
    queued = {0.5, 0.0};  // the pull target jitters off to the right
    frame();
    EXPECT_EQ(gun->aimCenter(), aim);
    EXPECT_NEAR(bodyPos().x, before.x, 1e-3);  // not moved by the step...
    EXPECT_NE(velocity(), Vec2(0, 0));         // ...but the pull still acts
}

TEST_F(ShootGunTest, AFrozenGunDoesNotMove) {
    gun->setMoving(Vec2(60, 0));
    gun->setRebound(40);
    gun->body()->SetTransform(b2Vec2(3, 1), 0);
    gun->isFrozen = true;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(gun->aimCenter(), Vec2(2, 1));
    EXPECT_EQ(bodyPos(), Vec2(3, 1));
    EXPECT_EQ(velocity(), Vec2(0, 0));
    EXPECT_EQ(gun->rebound(), 40);
    EXPECT_EQ(draws, 0);
}

TEST_F(ShootGunTest, WindCorrectsOnlyXAndAFirstCalmReadsNothing) {
    gun->setWind(0);
    EXPECT_EQ(gun->windCorr(), 0);  // the table's "0" (5) is not read
    Vec2 point = gun->getShootPoint();
    EXPECT_EQ(point, Vec2(164, 82));
    gun->setWind(2);
    EXPECT_EQ(gun->windCorr(), 30);
    point = gun->getShootPoint();
    EXPECT_EQ(point, Vec2(194, 82));
    EXPECT_TRUE(log().contains("SHOOT POINT -> 194.000000, wind = 30.000000"));
    gun->setWind(0);
    EXPECT_EQ(gun->windCorr(), 5);
    gun->setWind(7);  // any other level reads the "0" entry
    EXPECT_EQ(gun->wind(), 7);
    EXPECT_EQ(gun->windCorr(), 5);
}

TEST_F(ShootGunTest, ADestroyedGunTakesItsBodyAlongAndSaysSo) {
    gun->removeFromParent();
    engine::AutoreleasePool::i().drain();
    gun = nullptr;
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_TRUE(log().contains("~ShootGun DESTRUCT"));
}

}  // namespace
