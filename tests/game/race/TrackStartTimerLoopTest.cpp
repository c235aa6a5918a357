// The race's three small displays: the clock, the lap counter and the start countdown.

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Label.h"
#include "game/app/NodeText.h"
#include "game/race/TrackLoop.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackTimer.h"
#include "tests/engine/layout/LayoutFixture.h"

using namespace game;

namespace {

// Writes a tiny layout for one race display, loads it, drives the display through its setters or
// through simulated frames, and reads the result back from the labels by node name. A display's
// reader must be registered before its layout loads, and configure() comes before the display is
// driven. Loaded roots join the fixture's scene, which is where textOf() searches and what the
// frames advance. Frames count as sixtieths of a second, so the expected moments are exact frame
// numbers.
class RaceDisplaysTest : public layouttest::LayoutFixture {
protected:
    engine::Node* show(const std::string& file, const std::string& layout) {
        write(file, layout);
        engine::Node* root = load(file);
        // A failed load stays null and is returned as it is, so the caller's cast gives null and
        // its ASSERT_NE ends the test.
        if (root) scene()->addChild(root);
        return root;
    }
    std::string textOf(const char* name) { return nodeText(scene()->findDescendant(name)); }
};

TEST_F(RaceDisplaysTest, TheClockShowsMinutesAndSecondsWithoutHours) {
    TrackTimerReader::registerReader();
    auto* timer = dynamic_cast<TrackTimer*>(show("res/csd/Timer.csb", R"(<layout>
      <node class="TrackTimer" name="nodeTimer">
        <node class="Label" name="txtMin" text="--"/><node class="Label" name="txtSec" text="--"/>
      </node></layout>)"));
    ASSERT_NE(timer, nullptr);
    timer->configure();
    // The minutes are those within the hour: 3725 s is 1 h 2 min 5 s and shows 02 and 05, while
    // 3600 s shows 00 and 00. Negative times stop at zero instead of wrapping.
    const struct {
        long seconds;
        const char* min;
        const char* sec;
    } cases[] = {{0, "00", "00"},    {59, "00", "59"}, {60, "01", "00"},   {3600, "00", "00"},
                 {3725, "02", "05"}, {-1, "00", "00"}, {-3725, "00", "00"}};
    for (const auto& c : cases) {
        timer->setTime(c.seconds);
        EXPECT_EQ(textOf("txtMin"), c.min) << c.seconds;
        EXPECT_EQ(textOf("txtSec"), c.sec) << c.seconds;
    }
}

TEST_F(RaceDisplaysTest, TheLapCounterCountsFromOne) {
    TrackLoopReader::registerReader();
    auto* loop = dynamic_cast<TrackLoop*>(show("res/csd/Loop.csb", R"(<layout>
      <node class="TrackLoop" name="nodeLoop"><node class="Label" name="txtLoop"/></node></layout>)"));
    ASSERT_NE(loop, nullptr);
    loop->configure();
    // The argument counts finished laps, so the label shows one more: 1 of 3 gives 2/3. A count of
    // -1 reads like 0, and the upper end isn't capped, so 3 gives 4/3.
    const struct {
        int current;
        const char* shown;
    } cases[] = {{-1, "1/3"}, {0, "1/3"}, {1, "2/3"}, {2, "3/3"}, {3, "4/3"}};
    for (const auto& c : cases) {
        loop->setCntLoops(c.current, 3);
        EXPECT_EQ(textOf("txtLoop"), c.shown) << c.current;
    }
}

// The banner comes when the count rises to the last lap, stays three seconds, fades and goes;
// a restart's first lap hides it at once.
TEST_F(RaceDisplaysTest, TheLastLapBeginsWithItsBanner) {
    TrackLoopReader::registerReader();
    auto* loop = dynamic_cast<TrackLoop*>(show("res/csd/Loop.csb", R"(<layout>
      <node class="TrackLoop" name="nodeLoop"><node class="Label" name="txtLoop"/>
        <node class="Node" name="nodeLastLap" visible="true"/></node></layout>)"));
    ASSERT_NE(loop, nullptr);
    loop->configure();
    engine::Node* banner = loop->lastLapBanner();
    ASSERT_NE(banner, nullptr);
    // The layout declares the banner visible, so configure() must be what hides it.
    EXPECT_FALSE(banner->isVisible());
    for (int current : {-1, 0, 1}) {
        loop->setCntLoops(current, 3);
        run().runFrames(10);
        EXPECT_FALSE(banner->isVisible()) << current;
    }
    // With three laps, a count of 2 starts the last one. 170 frames are about 2.8 s, still inside
    // the three seconds at full opacity.
    loop->setCntLoops(2, 3);
    run().runFrames(170);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->getOpacity(), 255);
    run().runFrames(40);  // 3.5 s in all
    EXPECT_FALSE(banner->isVisible());

    // The count has to drop and rise again before the banner can return, as it would in a second
    // race.
    loop->setCntLoops(-1, 3);
    loop->setCntLoops(1, 3);
    loop->setCntLoops(2, 3);
    run().runFrames(1);
    EXPECT_TRUE(banner->isVisible());
    loop->setCntLoops(-1, 3);  // restarted
    // No frame runs between the restart and this check, so the hiding can't wait for an action.
    // The 200 frames after it show that nothing left over from the cut-short banner brings it
    // back.
    EXPECT_FALSE(banner->isVisible());
    run().runFrames(200);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(RaceDisplaysTest, TheCountdownSaysGoAtThreeSecondsAndDoneAtFour) {
    TrackStartReader::registerReader();
    writePng("res/img/ring.png", 8, 8);
    write(TrackStart::kLayout, R"(<layout>
      <node class="TrackStart" name="root" size="200,200">
        <node class="Label" name="txtVal" text="?"/>
        <node class="Label" name="txtGo" text="GO" visible="false"/>
        <node class="Sprite" name="sprRing" image="img/ring.png"/>
      </node>
      <timeline duration="30"><animation name="anim" start="0" end="30"/>
        <track node="sprRing" property="rotation"><key frame="0" value="0"/><key frame="30" value="90"/></track>
      </timeline></layout>)");
    auto* start = dynamic_cast<TrackStart*>(load(TrackStart::kLayout));
    ASSERT_NE(start, nullptr);
    scene()->addChild(start);
    start->configure();
    // The callback captures the frame counter by reference, so an event is stored with the frame
    // during which it fired.
    std::vector<std::pair<int, TrackStart::Event>> events;  // (frame, event)
    int frame = 0;
    start->run([&](TrackStart* sender, TrackStart::Event event) {
        EXPECT_EQ(sender, start);
        events.emplace_back(frame, event);
    });
    std::vector<std::string> digits;
    for (frame = 1; frame <= 250; ++frame) {
        run().runFrames(1);
        // Samples the middle of each of the first three seconds (0.5, 1.5 and 2.5 s), away from
        // the moments when the digit changes.
        if (frame == 30 || frame == 90 || frame == 150) digits.push_back(textOf("txtVal"));
    }
    EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
    // The loop runs ten frames past Done, so a repeated event would show up in this count. It must
    // be an ASSERT, because the next lines index the vector.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(180, TrackStart::Go));
    EXPECT_EQ(events[1], std::make_pair(240, TrackStart::Done));
    EXPECT_FALSE(scene()->findDescendant("txtVal")->isVisible());
    EXPECT_TRUE(scene()->findDescendant("txtGo")->isVisible());
    EXPECT_EQ(start->getDisplayedOpacity(), 0);
    // The ring's timeline loops: still turning after the countdown ended.
    EXPECT_NE(scene()->findDescendant("sprRing")->getRotation(), 0);
}

}  // namespace
