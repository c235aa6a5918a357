#include "game/app/Joystick.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Sprite.h"
#include "tests/game/shoot/RangeFixture.h"

using engine::Vec2;
using game::Joystick;

namespace {

// The knob (40 x 40, centred on the joystick's origin) sits at (200, 150) on the screen.
const char* const kLayout = R"(<layout>
  <node class="ShootJoystick" name="nodeJoystick" pos="200,150" size="160,160">
    <node class="Sprite" name="sprCtrl" image="knob.png" pos="0,0"/>
  </node>
</layout>)";

class JoystickTest : public rangetest::RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        writePng("knob.png", 40, 40);
        game::ShootJoystickReader::registerReader();
        root = show("joystick.csb", kLayout);
        ASSERT_NE(root, nullptr);
        stick = dynamic_cast<Joystick*>(root);
        ASSERT_NE(stick, nullptr);
        stick->configure();
        stick->onMove = [this](Joystick* sender, Vec2 v) {
            EXPECT_EQ(sender, stick);
            moves.push_back(v);
        };
    }

    engine::Node* root = nullptr;
    Joystick* stick = nullptr;
    std::vector<Vec2> moves;
};

TEST_F(JoystickTest, DragIsLimitedTo60PointsAndReleaseReportsZero) {
    EXPECT_FLOAT_EQ(stick->ctrlMagnSq, 3600.0f);
    down({205, 145});
    EXPECT_TRUE(stick->isActive());
    move({235, 145});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FLOAT_EQ(moves.back().x, 30);
    EXPECT_FLOAT_EQ(moves.back().y, 0);
    move({305, 145});  // 100 points right of where the touch began
    EXPECT_FLOAT_EQ(moves.back().x, 60);
    EXPECT_FLOAT_EQ(stick->knob()->getPositionX(), 60);
    move({205, 45});  // straight down, 100 away
    EXPECT_NEAR(moves.back().y, -60, 1e-4);
    up({205, 45});
    EXPECT_EQ(moves.back(), Vec2(0, 0));
    EXPECT_EQ(stick->knob()->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(stick->isActive());
}

TEST_F(JoystickTest, TouchOffTheKnobAndOtherFingersAreIgnored) {
    down({300, 300});  // far from the knob
    move({320, 300});
    EXPECT_FALSE(stick->isActive());
    EXPECT_TRUE(moves.empty());

    down({200, 150}, 1);  // finger 1 grabs the knob; finger 0 moving does nothing
    move({330, 300}, 0);
    EXPECT_TRUE(moves.empty());
    move({210, 150}, 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FLOAT_EQ(moves.back().x, 10);
}

TEST_F(JoystickTest, FingerBackOnItsStartRestsTheKnob) {
    down({200, 150});
    move({240, 150});
    move({200, 150});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.back(), Vec2(0, 0));  // no direction: home, never NaN
}

TEST_F(JoystickTest, ResetTellsZeroAndLetsTheKnobGo) {
    down({200, 150});
    move({250, 150});
    stick->reset();
    EXPECT_EQ(moves.back(), Vec2(0, 0));
    EXPECT_FALSE(stick->isActive());
    move({260, 150});  // the finger is no longer heard
    EXPECT_EQ(moves.size(), 2u);
}

TEST_F(JoystickTest, BackOnScreenHearsEachTouchOnce) {
    // The race's joystick leaves the screen at every range and comes back after it.
    root->retain();
    root->removeFromParent();
    scene()->addChild(root);
    root->release();
    down({200, 150});
    move({230, 150});
    EXPECT_EQ(moves.size(), 1u);
}

}  // namespace
