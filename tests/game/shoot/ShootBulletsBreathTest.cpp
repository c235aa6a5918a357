// The magazine and the breath gauge.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/NodeText.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootBullets.h"
#include "tests/game/shoot/RangeFixture.h"

using game::ShootBreath;
using game::ShootBullets;

namespace {

// Loads the magazine counter and the breath gauge from small layouts and drives them directly,
// without the shooting scene. The magazine is checked through its label and haveBullets. The gauge
// is stepped in frames of 1/60 s, and its onBreath reports are stored with the frame they came in,
// so timings are compared as whole frame counts. A widget's reader must be registered before its
// layout is loaded, and configure must run before the widget is used.
class ShootBulletsTest : public rangetest::RangeFixture {};

TEST_F(ShootBulletsTest, CountIsKeptWithinTheMagazineAndShown) {
    game::ShootBulletsReader::registerReader();
    // The cast gives null both when the layout does not load and when the node is not the widget's
    // class, so one assertion covers both.
    auto* bullets = dynamic_cast<ShootBullets*>(show("bullets.csb", R"(<layout>
      <node class="ShootBullets" name="nodeBullets">
        <node class="Label" name="txtBullsCnt" text="?"/>
      </node></layout>)"));
    ASSERT_NE(bullets, nullptr);
    bullets->configure();
    engine::Node* label = bullets->getChildByName("txtBullsCnt");

    struct Case {
        int loaded, decrements;
        const char* shown;
        bool left;
    };
    // The count is held between 0 and 5: loading 7 shows 5, loading -2 shows 0, and 1 less 3 stops
    // at 0. The rows share one widget, so loading also has to replace what the previous row left.
    for (const Case& c : std::vector<Case>{{5, 0, "5", true},
                                           {7, 0, "5", true},
                                           {5, 2, "3", true},
                                           {1, 3, "0", false},
                                           {-2, 0, "0", false},
                                           {0, 1, "0", false}}) {
        bullets->setAllBulletsCnt(c.loaded);
        for (int i = 0; i < c.decrements; ++i) bullets->decBulletsCnt();
        EXPECT_EQ(game::nodeText(label), c.shown) << c.loaded << " less " << c.decrements;
        EXPECT_EQ(bullets->haveBullets(), c.left) << c.loaded << " less " << c.decrements;
    }
}

class ShootBreathTest : public rangetest::RangeFixture {
protected:
    /// A gauge with `bulbs` bulbs on screen, configured, reporting into `reports`.
    ShootBreath* gauge(int bulbs) {
        std::string layout = R"(<layout><node class="ShootBreath" name="nodeBreath">)";
        for (int i = 0; i < bulbs; ++i) {
            // Bulbs are named sprBulb0, sprBulb1 and so on, numbered from zero without gaps.
            layout += R"(<node class="Node" name="sprBulb)" + std::to_string(i) + R"("/>)";
        }
        layout += "</node></layout>";
        game::ShootBreathReader::registerReader();
        // The bulb count is part of the file name, so a test that builds two gauges gives each its
        // own layout file.
        auto* breath = dynamic_cast<ShootBreath*>(show("breath" + std::to_string(bulbs) + ".csb", layout));
        if (!breath) return nullptr;
        breath->configure();
        breath->onBreath = [this](ShootBreath*, bool ready) { reports.push_back({frame, ready}); };
        return breath;
    }

    struct Report {
        int frame;
        bool ready;
    };
    std::vector<Report> reports;
    // The range's steps of 1/60 s, as the shooting scene gives them to the gauge.
    void pass(ShootBreath* breath, int steps) {
        for (int n = 0; n < steps; ++n) {
            // Counted before the update, so a report made during the nth step carries n.
            ++frame;
            breath->update(1.0f / 60.0f);
        }
    }
    // Runs on through the whole test and is not reset by a new gauge, which is why the tests take
    // a start value and compare differences.
    int frame = 0;
};

TEST_F(ShootBreathTest, ConfigureHidesTheBulbsAndNegativeDurationIsTheMinimum) {
    ShootBreath* breath = gauge(3);
    ASSERT_NE(breath, nullptr);
    EXPECT_EQ(breath->bulbsCount(), 3u);
    EXPECT_EQ(breath->litCount(), 0);
    breath->setDuration(-1);
    EXPECT_FLOAT_EQ(breath->duration(), 0.05f);
    breath->setDuration(3);
    EXPECT_FLOAT_EQ(breath->duration(), 3);
}

TEST_F(ShootBreathTest, TenBulbsOverTwoSecondsLightOneEveryFifthOfASecondThenRecover) {
    ShootBreath* breath = gauge(10);
    ASSERT_NE(breath, nullptr);
    breath->setDuration(2);
    const int start = frame;
    breath->switchToOn(true);
    // 2 s over 10 bulbs is 0.2 s a bulb, exactly 12 frames. A step needs more than that, so the
    // first bulb lights on the 13th.
    pass(breath, 12);  // 0.2 s: not yet past a step
    EXPECT_EQ(breath->litCount(), 0);
    pass(breath, 1);
    EXPECT_EQ(breath->litCount(), 1);
    // 65 frames in all, which is five steps of 13.
    pass(breath, 52);  // 1.08 s
    EXPECT_EQ(breath->litCount(), 5);

    // Long enough for the 260 frames of filling and emptying with time to spare. The gauge turns
    // back by itself when full, and the spare frames show that it then rests without a third
    // report.
    pass(breath, 400);
    ASSERT_EQ(reports.size(), 2u);
    // Each step waits for a frame past 0.2 s (13 frames): ten to fill, ten to empty.
    EXPECT_FALSE(reports[0].ready);
    // 130 frames are about 2.17 s, not 2 s: the time past each step is not carried into the next,
    // so the wait of one extra frame adds up ten times.
    EXPECT_EQ(reports[0].frame - start, 130);
    EXPECT_TRUE(reports[1].ready);
    EXPECT_EQ(reports[1].frame - reports[0].frame, 130);
    EXPECT_EQ(breath->litCount(), 0);
    EXPECT_EQ(breath->direction(), 0);
}

TEST_F(ShootBreathTest, OneBulbOrNoneHoldsForAboutTheWholeDuration) {
    // Without bulbs the duration is not divided by zero: the gauge behaves as if it had one step
    // of 1 s, which passes at frame 61.
    for (int bulbs : {1, 0}) {
        reports.clear();
        ShootBreath* breath = gauge(bulbs);
        ASSERT_NE(breath, nullptr);
        breath->setDuration(1);
        const int start = frame;
        breath->switchToOn(true);
        pass(breath, 200);
        ASSERT_EQ(reports.size(), 2u) << bulbs << " bulbs";
        EXPECT_EQ(reports[0].frame - start, 61) << bulbs << " bulbs";
        EXPECT_EQ(reports[1].frame - reports[0].frame, 61) << bulbs << " bulbs";
        breath->removeFromParent();
    }
}

TEST_F(ShootBreathTest, SwitchingOffMidwayPutsOutFromTheNextBulb) {
    ShootBreath* breath = gauge(4);
    ASSERT_NE(breath, nullptr);
    breath->setDuration(1.1f);  // a step every 0.275 s: at the 17th frame
    breath->switchToOn(true);
    // Two steps of 17 frames, so bulbs 0 and 1 are lit and bulb 2 is next.
    pass(breath, 34);
    EXPECT_EQ(breath->litCount(), 2);
    breath->switchToOn(false);
    pass(breath, 17);
    EXPECT_EQ(breath->litCount(), 2);  // the first step puts out the bulb that was next to light
    pass(breath, 17);
    EXPECT_EQ(breath->litCount(), 1);
    // The gauge never filled, so no "not ready" report is made; the single report comes when it
    // has emptied.
    EXPECT_TRUE(reports.empty());
    pass(breath, 17);
    EXPECT_EQ(breath->litCount(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].ready);
}

}  // namespace
