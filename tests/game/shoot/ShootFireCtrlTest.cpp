#include "game/shoot/ShootFireCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/shoot/ShootBreath.h"
#include "tests/game/shoot/RangeFixture.h"

using engine::Vec2;
using game::ShootFireCtrl;

namespace {

// Breath button centred at (640, 150) on the screen, fire button at (760, 150), both 80 wide;
// a gauge of two bulbs. Sprites without images, sized by the layout.
const char* const kLayout = R"(<layout>
  <node class="ShootFireCtrl" name="nodeFireCtrl" pos="700,150">
    <node class="Sprite" name="sprBreathNorm" pos="-60,0" size="80,80"/>
    <node class="Sprite" name="sprBreathHigh" pos="-60,0" size="80,80" visible="false"/>
    <node class="Sprite" name="sprFireNorm" pos="60,0" size="80,80"/>
    <node class="Sprite" name="sprFireHigh" pos="60,0" size="80,80" visible="false"/>
    <node class="ShootBreath" name="nodeBreath" pos="0,60">
      <node class="Node" name="sprBulb0"/>
      <node class="Node" name="sprBulb1"/>
    </node>
  </node>
</layout>)";

const Vec2 kBreath(640, 150);
const Vec2 kFire(760, 150);

class ShootFireCtrlTest : public rangetest::RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        game::ShootFireCtrlReader::registerReader();  // the gauge's reader comes with it
        ctrl = dynamic_cast<ShootFireCtrl*>(show("firectrl.csb", kLayout));
        ASSERT_NE(ctrl, nullptr);
        ctrl->configure();
        ASSERT_NE(ctrl->breath(), nullptr);
        ctrl->breath()->setDuration(1);  // two steps of 0.5 s: 31 frames each
        ctrl->onAction = [this](ShootFireCtrl* sender, ShootFireCtrl::Action action) {
            EXPECT_EQ(sender, ctrl);
            actions.push_back(action);
        };
    }

    // The range's steps of 1/60 s, as the shooting scene gives them to the gauge.
    void pass(int steps) {
        for (int n = 0; n < steps; ++n) ctrl->breath()->update(1.0f / 60.0f);
    }

    ShootFireCtrl* ctrl = nullptr;
    std::vector<ShootFireCtrl::Action> actions;
};

using Actions = std::vector<ShootFireCtrl::Action>;

TEST_F(ShootFireCtrlTest, LiftingDoesNotEndAHoldAndTheButtonWaitsForTheGaugeToEmpty) {
    down(kBreath);
    EXPECT_EQ(actions, Actions{ShootFireCtrl::BreathOn});
    EXPECT_TRUE(ctrl->isBreathPressed());
    EXPECT_EQ(ctrl->breath()->direction(), 1);
    up(kBreath);
    EXPECT_FALSE(ctrl->isBreathPressed());
    EXPECT_TRUE(ctrl->isBreathLocked());
    EXPECT_EQ(ctrl->breath()->direction(), 1);  // the hold goes on

    tap(kBreath);  // locked: nothing
    EXPECT_EQ(actions.size(), 1u);

    pass(62);  // the gauge is full: the hold ends
    EXPECT_EQ(actions, (Actions{ShootFireCtrl::BreathOn, ShootFireCtrl::BreathOff}));
    EXPECT_TRUE(ctrl->isBreathLocked());
    pass(62);  // and empty again
    EXPECT_FALSE(ctrl->isBreathLocked());
    tap(kBreath);
    EXPECT_EQ(actions.back(), ShootFireCtrl::BreathOn);
}

TEST_F(ShootFireCtrlTest, FireFiresOnTouchDownWithoutBreath) {
    down(kFire);
    EXPECT_EQ(actions, Actions{ShootFireCtrl::Fire});
    EXPECT_TRUE(ctrl->isFirePressed());
    up(kFire);
    EXPECT_FALSE(ctrl->isFirePressed());
    tap(kFire + Vec2(39, 0));  // inside the rim
    tap(kFire + Vec2(40, 0));  // on it: outside
    tap(Vec2(700, 300));       // on neither button
    EXPECT_EQ(actions, (Actions{ShootFireCtrl::Fire, ShootFireCtrl::Fire}));
}

TEST_F(ShootFireCtrlTest, SlidingFromBreathOntoFireFiresOnce) {
    down(kBreath);
    move(Vec2(700, 150));  // between the buttons
    move(kFire);
    move(kFire + Vec2(5, 5));
    EXPECT_EQ(actions, (Actions{ShootFireCtrl::BreathOn, ShootFireCtrl::Fire}));
    EXPECT_FALSE(ctrl->isBreathPressed());
    EXPECT_TRUE(ctrl->isBreathLocked());
    EXPECT_TRUE(ctrl->isFirePressed());
    EXPECT_EQ(ctrl->breath()->direction(), 1);  // still holding
    up(kFire);
    EXPECT_FALSE(ctrl->isFirePressed());
}

TEST_F(ShootFireCtrlTest, ASecondFingerOnFireTakesTheButtonsOver) {
    down(kBreath, 0);
    down(kFire, 1);
    EXPECT_EQ(actions, (Actions{ShootFireCtrl::BreathOn, ShootFireCtrl::Fire}));
    up(kBreath, 0);  // not the last finger that pressed: the breath button keeps its look
    EXPECT_TRUE(ctrl->isBreathPressed());
    up(kFire, 1);
    EXPECT_FALSE(ctrl->isBreathPressed());
    EXPECT_FALSE(ctrl->isFirePressed());
}

TEST_F(ShootFireCtrlTest, TheButtonsAreHeardOnceAfterComingBackOnScreen) {
    ctrl->retain();
    ctrl->removeFromParent();
    scene()->addChild(ctrl);
    ctrl->release();
    tap(kFire);
    EXPECT_EQ(actions, Actions{ShootFireCtrl::Fire});
}

}  // namespace
