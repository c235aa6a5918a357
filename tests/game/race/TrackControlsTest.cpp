// The race controls in the race scene: the endurance bar's drain and refill and its events, the
// force control's circle and permission, its fall-back, and the scene's four handlers (push,
// boost, the speed training count).

#include <gtest/gtest.h>

#include <vector>

#include "engine/event/Touch.h"
#include "engine/scene/Sprite.h"
#include "game/app/Joystick.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackEndur.h"
#include "game/race/TrackForceCtrl.h"
#include "game/race/TrackScene.h"
#include "game/state/User.h"
#include "tests/game/race/TrackSceneFixture.h"

using namespace game;
using engine::Vec2;

namespace {

class TrackControlsTest : public racetest::TrackSceneFixture {
protected:
    void SetUp() override {
        TrackSceneFixture::SetUp();
        ASSERT_NE(openRace(), nullptr);
        waitForGo();
        endur_ = race_->getEndur();
        force_ = race_->getForceCtrl();
    }
    /// A touch at a point given in the force control's space: began (and, with lift, ended).
    void touchForce(Vec2 local, int id = 5, bool lift = false) {
        engine::Touch touch(id, force_->convertToWorldSpace(local));
        const std::vector<engine::Touch*> touches{&touch};
        force_->touchesBegan(touches);
        if (lift) force_->touchesEnded(touches);
    }
    void liftForce(int id = 5) {
        engine::Touch touch(id, force_->convertToWorldSpace(Vec2(0, 0)));
        force_->touchesEnded({&touch});
    }

    TrackEndur* endur_ = nullptr;
    TrackForceCtrl* force_ = nullptr;
};

TEST_F(TrackControlsTest, TheBarDrainsAndRefillsAtTheRatesOfTheCharacter) {
    User& user = *User::i();
    const float rate = 10.0f / (2.0f * user.getEndur(false) + 10.0f + user.getLevel());
    EXPECT_FLOAT_EQ(endur_->rateDown, rate);
    EXPECT_FLOAT_EQ(endur_->rateUp, rate / 5);
    EXPECT_FLOAT_EQ(endur_->value, 1);
    const float width = endur_->indicator->getTextureRect().size.width;
    EXPECT_FLOAT_EQ(width, 113 + 11);
    // The bar on its own (the scene would start the refill at Empty).
    std::vector<TrackEndur::Event> events;
    endur_->onEvent = [&events](TrackEndur*, TrackEndur::Event event) { events.push_back(event); };
    endur_->runDown();
    run_.runFor(0.5);
    EXPECT_NEAR(endur_->value, 1 - 0.5 * rate, 1e-3);
    EXPECT_NEAR(endur_->indicator->getTextureRect().size.width, endur_->value * 113 + 11, 1e-3);
    run_.runFor(1.0 / rate);  // past empty: it stops there and says so once
    EXPECT_EQ(endur_->value, 0);
    EXPECT_FALSE(endur_->isRunning);
    EXPECT_EQ(events, (std::vector<TrackEndur::Event>{TrackEndur::Empty}));
    endur_->runUp();
    run_.runFor(5 / rate + 0.1);
    EXPECT_EQ(endur_->value, 1);
    EXPECT_EQ(events, (std::vector<TrackEndur::Event>{TrackEndur::Empty, TrackEndur::Full}));
}

TEST_F(TrackControlsTest, OnlyATouchStrictlyInsideTheCircleWithMoreThanThirtyPercentTurnsTheControlOn) {
    touchForce(Vec2(60, 80));  // 60² + 80² = 10000: on the edge
    EXPECT_EQ(force_->touchId, -1);
    const struct {
        float endurance;
        bool on;
    } cases[] = {{0.30f, false}, {0.31f, true}};
    for (const auto& c : cases) {
        endur_->setValue(c.endurance);
        touchForce(Vec2(59, 80));
        EXPECT_EQ(force_->touchId != -1, c.on) << c.endurance;
        liftForce();
        EXPECT_EQ(force_->touchId, -1);
    }
}

TEST_F(TrackControlsTest, HoldingBoostsTheSkierUntilTheBarIsEmptyAndThenRefills) {
    TrackActor* actor = skier();
    const int speed = User::i()->getSpeed(false);
    touchForce(Vec2(0, 0));
    EXPECT_FLOAT_EQ(actor->forceExtRatio, (2.0f * speed + 5.0f) * 0.1f + 1.0f);
    EXPECT_FLOAT_EQ(actor->getForce(), actor->getForceMax() * actor->forceExtRatio);
    EXPECT_TRUE(endur_->isRunning);
    EXPECT_FALSE(endur_->isUp);
    run_.runFor(1.0 / endur_->rateDown + 0.1);
    // The bar ran empty: the control went off, the drive is back to normal and the bar refills.
    EXPECT_EQ(force_->touchId, -1);
    EXPECT_FLOAT_EQ(actor->getForce(), actor->getForceMax());
    EXPECT_TRUE(endur_->isRunning);
    EXPECT_TRUE(endur_->isUp);
    liftForce();  // lifting the finger afterwards does nothing more
    EXPECT_TRUE(endur_->isUp);
}

TEST_F(TrackControlsTest, TwoFingersInOneEventBothSwitchOnAndOnlyTheLastHolds) {
    int ons = 0;
    auto scene = force_->onEvent;
    force_->onEvent = [&ons, scene](TrackForceCtrl* sender, TrackForceCtrl::Event event) {
        ons += event == TrackForceCtrl::On;
        scene(sender, event);
    };
    engine::Touch first(5, force_->convertToWorldSpace(Vec2(10, 0)));
    engine::Touch second(6, force_->convertToWorldSpace(Vec2(-10, 0)));
    force_->touchesBegan({&first, &second});
    EXPECT_EQ(ons, 2);
    EXPECT_EQ(force_->touchId, 6);
    liftForce(5);
    EXPECT_EQ(force_->touchId, 6);
    liftForce(6);
    EXPECT_EQ(force_->touchId, -1);
}

TEST_F(TrackControlsTest, TheFallBackStartsWhereTheRiseHadGot) {
    engine::ActionTimeline* timeline = force_->getTimeline();
    ASSERT_NE(timeline, nullptr);
    touchForce(Vec2(0, 0));
    run_.runFrames(20);  // a quarter speed: 5 of the rise's frames
    const int risen = timeline->getCurrentFrame();
    const int down = timeline->getAnimationInfo("animDown").startIndex;
    const int up = timeline->getAnimationInfo("animUp").endIndex;
    liftForce();
    EXPECT_EQ(timeline->getCurrentFrame(), down + up - risen);
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(TrackControlsTest, ThePushGrowsWithTheSquareOfTheKnobsOffset) {
    const struct {
        Vec2 knob;
        float push;
    } cases[] = {{{30, 0}, 0.25f}, {{0, -42.5f}, 0.5017f}, {{60, 0}, 1}, {{36, 48}, 1}, {{0, 0}, 0}};
    for (const auto& c : cases) {
        race_->onJoystick(race_->getJoystick(), c.knob);
        EXPECT_NEAR(skier()->pushAmount, c.push, 1e-3) << c.knob.x << "," << c.knob.y;
        EXPECT_EQ(skier()->direction, c.knob);
    }
}

TEST_F(TrackControlsTest, APressFromAFullBarToEmptyCountsOneSpeedTraining) {
    User& user = *User::i();
    const int before = user.getSpeedCount();
    // The first press of the race is armed whatever the bar; it ends empty: one count.
    touchForce(Vec2(0, 0));
    run_.runFor(1.0 / endur_->rateDown + 0.1);
    EXPECT_EQ(user.getSpeedCount(), before + 1);
    EXPECT_FALSE(race_->getSession().isSpeedTrainingArmed());
    // A press from below 90 % does not arm it again; ending empty counts nothing.
    endur_->setValue(0.85f);
    endur_->isRunning = false;
    touchForce(Vec2(0, 0));
    run_.runFor(1.0 / endur_->rateDown);
    EXPECT_EQ(user.getSpeedCount(), before + 1);
    // 0.9 in single precision is below the double 0.9: still not armed.
    endur_->setValue(0.9f);
    endur_->isRunning = false;
    touchForce(Vec2(0, 0));
    EXPECT_FALSE(race_->getSession().isSpeedTrainingArmed());
    liftForce();
    endur_->setValue(0.95f);
    endur_->isRunning = false;
    touchForce(Vec2(0, 0));
    EXPECT_TRUE(race_->getSession().isSpeedTrainingArmed());
    // Let go above 10 %: armed still, nothing counted.
    liftForce();
    EXPECT_EQ(user.getSpeedCount(), before + 1);
    EXPECT_TRUE(race_->getSession().isSpeedTrainingArmed());
}

}  // namespace
