// The wind flag and the targets.
#include <gtest/gtest.h>

#include "engine/layout/ActionTimeline.h"
#include "game/shoot/ShootFlag.h"
#include "game/shoot/ShootTargets.h"
#include "game/state/Database.h"
#include "tests/game/shoot/RangeFixture.h"

using engine::Vec2;
using game::ShootFlag;
using game::ShootTargets;

namespace {

// The flag's timeline turns its cloth: frame 0 calm (0 degrees), each animation its own range.
const char* const kFlagTimeline = R"(<layout>
  <node class="Node" name="root"><node class="Sprite" name="sprCloth"/></node>
  <timeline duration="100">
    <animation name="animL1" start="0" end="20"/>
    <animation name="animL0" start="20" end="40"/>
    <animation name="animR0" start="40" end="60"/>
    <animation name="animR1" start="60" end="80"/>
    <track node="sprCloth" property="rotation"><key frame="0" value="0"/><key frame="100" value="100"/></track>
  </timeline>
</layout>)";

// The flag takes its timeline from its own file, while the scene layout supplies the cloth that
// the timeline turns. The timeline file is therefore written before configure() runs.
class ShootFlagTest : public rangetest::RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        write("csd/Shoot/ShootFlag.csb", kFlagTimeline);
        game::ShootFlagReader::registerReader();
        // The cloth starts at 7 degrees, which differs from the calm frame's 0, so a test can tell
        // an untouched pose from one set by the timeline.
        flag = dynamic_cast<ShootFlag*>(show("scene.csb", R"(<layout>
          <node class="ShootFlag" name="nodeFlag"><node class="Sprite" name="sprCloth" rotation="7"/></node>
        </layout>)"));
        ASSERT_NE(flag, nullptr);
        flag->configure();
        ASSERT_NE(flag->timeline(), nullptr);
        cloth = flag->getChildByName("sprCloth");
    }

    ShootFlag* flag = nullptr;
    engine::Node* cloth = nullptr;
};

TEST_F(ShootFlagTest, CalmOnAFreshFlagKeepsTheLayoutPose) {
    flag->setWind(0);
    run().runFrames(5);
    // A flag that has shown no wind yet starts no action for calm, so the cloth is never turned to
    // frame 0.
    EXPECT_EQ(flag->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(cloth->getRotation(), 7);
}

TEST_F(ShootFlagTest, EachLevelLoopsItsAnimation) {
    struct Case {
        int wind;
        int start;
    };
    for (const Case c : {Case{-2, 0}, Case{-1, 20}, Case{1, 40}, Case{2, 60}}) {
        flag->setWind(c.wind);
        EXPECT_EQ(flag->wind(), c.wind);
        // Still one action after several levels: a new wind replaces the running animation and
        // does not add a second one.
        EXPECT_EQ(flag->getNumberOfRunningActions(), 1) << c.wind;
        EXPECT_TRUE(flag->timeline()->isPlaying()) << c.wind;
        EXPECT_EQ(flag->timeline()->getStartFrame(), c.start) << c.wind;
        run().runFrames(30);  // past the end of the range: looped back into it
        // The track turns the cloth one degree per timeline frame, so the rotation reads as the
        // current frame. For wind 1 it must stay within 40..60.
        EXPECT_GE(cloth->getRotation(), c.start) << c.wind;
        EXPECT_LE(cloth->getRotation(), c.start + 20) << c.wind;
    }
}

TEST_F(ShootFlagTest, UnknownLevelsShowCalmAsZero) {
    flag->setWind(2);
    run().runFrames(10);
    // A level outside -2..2 is stored as 0. After a wind has played, calm stops the timeline at
    // frame 0, so the cloth reads 0 and not the layout's 7.
    flag->setWind(5);
    EXPECT_EQ(flag->wind(), 0);
    run().runFrames(10);
    EXPECT_FALSE(flag->timeline()->isPlaying());
    EXPECT_FLOAT_EQ(cloth->getRotation(), 0);
    flag->setWind(0);  // already calm: nothing restarts
    EXPECT_EQ(flag->getNumberOfRunningActions(), 1);
}

// Five 40-wide marks 100 apart along the targets node at (100, 300); the hit radius is 20 x k.
class ShootTargetsTest : public rangetest::RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        // The database is a singleton, so values read by an earlier test are dropped before the
        // new plist is written, and dropped again in TearDown.
        game::Database::i()->resetForTests();
        writeShootData(1.0f);
        game::ShootTargetsReader::registerReader();
    }
    void TearDown() override {
        game::Database::i()->resetForTests();
        RangeFixture::TearDown();
    }

    // The radius is half the mark's width times k: 40 / 2 x 1 = 20. A test that changes k resets
    // the database first, so that the new file is read.
    void writeShootData(float k) {
        write("res/data/shoot.plist", "<plist><dict><key>target_radius_to_width_2</key><real>" +
                                          std::to_string(k) +
                                          "</real><key>wind_corr</key><dict/></dict></plist>");
    }

    ShootTargets* targets(const std::string& marks) {
        auto* node = dynamic_cast<ShootTargets*>(
            show("targets.csb", R"(<layout><node class="ShootTargets" name="nodeTargets" pos="100,300">)" +
                                    marks + "</node></layout>"));
        if (node) node->configure();
        return node;
    }

    // Marks are hidden by default because a hidden mark is a target still up; a hit makes it
    // visible.
    static std::string mark(int i, float x, bool visible = false) {
        return R"(<node class="Sprite" name="sprTarg)" + std::to_string(i) + R"(" pos=")" +
               std::to_string(x) + R"(,0" size="40,40" visible=")" + (visible ? "true" : "false") + R"("/>)";
    }
    static std::string fiveMarks() {
        std::string out;
        for (int i = 0; i < 5; ++i) out += mark(i, 100.0f * i);
        return out;
    }
};

TEST_F(ShootTargetsTest, HitsOnlyStrictlyInsideATargetStillUp) {
    ShootTargets* row = targets(fiveMarks());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->marksCount(), 5u);

    // Target 2 is centred at x = 100 + 200 = 300. The comparison uses squares, and 20 x 20 = 400
    // is not less than 400, so the rim misses. The distance in the log is the squared one too.
    EXPECT_FALSE(row->shoot(Vec2(300 + 20, 300)));  // exactly on the rim of target 2
    EXPECT_TRUE(
        log().contains("SHOOT CALC -> radSq = 400.000000, ptTarget = 300.000000, distance = 400.000000"));
    // 19 x 19 = 361 is below 400, so this hits.
    EXPECT_TRUE(row->shoot(Vec2(300 + 19, 300)));
    EXPECT_TRUE(row->mark(2)->isVisible());
    EXPECT_FALSE(row->mark(1)->isVisible());
    EXPECT_FALSE(row->shoot(Vec2(300, 300)));  // down already
    EXPECT_TRUE(row->shoot(Vec2(100, 290)));
    EXPECT_EQ(row->result.hitsCnt, 2);
    // Bit i stands for target i: targets 2 and 0 give 4 + 1 = 5. The shots that missed or met a
    // fallen target add nothing.
    EXPECT_EQ(row->result.hitsMask, 0b00101);

    row->reset();
    EXPECT_EQ(row->result.hitsCnt, 0);
    EXPECT_EQ(row->result.hitsMask, 0);
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(row->mark(i)->isVisible()) << i;
}

TEST_F(ShootTargetsTest, OverlappingTargetsGoDownInNumberOrder) {
    ShootTargets* row = targets(mark(0, 0) + mark(1, 30));  // centres at x 100 and 130
    ASSERT_NE(row, nullptr);
    // The point is 15 from both centres (225 < 400), yet one shot takes down one target only.
    EXPECT_TRUE(row->shoot(Vec2(115, 300)));  // inside both: the lower number
    EXPECT_EQ(row->result.hitsMask, 0b01);
    EXPECT_TRUE(row->shoot(Vec2(115, 300)));  // 0 is down; the point lies inside 1 too
    EXPECT_EQ(row->result.hitsMask, 0b11);
    EXPECT_FALSE(row->shoot(Vec2(115, 300)));
}

TEST_F(ShootTargetsTest, TheRadiusFactorIsReadOnEveryShot) {
    ShootTargets* row = targets(mark(0, 0));
    ASSERT_NE(row, nullptr);
    game::Database::i()->resetForTests();
    writeShootData(0.5f);  // a radius of 10
    // The point is 12 off, 144 squared: outside a radius of 10 (100) but inside one of 20 (400).
    // The miss leaves the target up for the second shot.
    EXPECT_FALSE(row->shoot(Vec2(112, 300)));
    game::Database::i()->resetForTests();
    writeShootData(1.0f);
    EXPECT_TRUE(row->shoot(Vec2(112, 300)));
}

TEST_F(ShootTargetsTest, MarksAreCountedUpToTheFirstGapAndKeepTheirVisibility) {
    ShootTargets* row = targets(mark(0, 0, true) + mark(1, 100) + mark(3, 300));
    ASSERT_NE(row, nullptr);
    // Counting stops at the missing number 2, so sprTarg3 is left out although it exists.
    EXPECT_EQ(row->marksCount(), 2u);
    EXPECT_TRUE(row->mark(0)->isVisible());
}

TEST_F(ShootTargetsTest, SeriesCoins) {
    // Two coins a hit up to four, then 30 for a full series and not 10. The table has six entries,
    // so it must grow if kTargetsCnt does.
    const int coins[] = {0, 2, 4, 6, 8, 30};
    for (int hits = 0; hits <= ShootTargets::kTargetsCnt; ++hits) {
        EXPECT_EQ(ShootTargets::coinsFor(hits), coins[hits]) << hits;
    }
}

}  // namespace
