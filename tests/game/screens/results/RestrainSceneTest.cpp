// The range's result overlay: marks, coins and time of a series, the buttons shown by mode, the
// tags it reports and that nothing below it takes a touch.

#include "game/screens/results/RestrainScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "game/app/NodeText.h"
#include "game/screens/results/RestrainPane.h"
#include "game/state/Sound.h"
#include "tests/game/shoot/RangeFixture.h"
#include "tests/support/ScreenBelow.h"

using game::OverlayAction;
using game::RestrainPane;
using game::RestrainScene;

namespace {

// A small layout with the node names the pane looks up. Labels start as "-", so a value found
// later must have been written by the pane. The 600 by 400 pane is centred in 960 by 640 and spans
// x 180 to 780 and y 120 to 520; the tap points used below rely on that.
const char* const kLayout = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="RestrainPane" name="nodePane" size="600,400" anchor="0.5,0.5" hcenter="0" vcenter="0">
      <node class="Sprite" name="sprTarg0" size="20,20" pos="100,300"/>
      <node class="Sprite" name="sprTarg1" size="20,20" pos="200,300"/>
      <node class="Sprite" name="sprTarg2" size="20,20" pos="300,300"/>
      <node class="Sprite" name="sprTarg3" size="20,20" pos="400,300"/>
      <node class="Sprite" name="sprTarg4" size="20,20" pos="500,300"/>
      <node class="Label" name="txtCoinsVal" text="-" pos="300,220"/>
      <node class="Label" name="txtTimeMin" text="-" pos="260,160"/>
      <node class="Label" name="txtTimeSec" text="-" pos="340,160"/>
      <node class="Button" name="butClose" pos="580,380" size="40,40"/>
      <node class="Button" name="butRestart" pos="150,60" size="120,40"/>
      <node class="Button" name="butResume" pos="300,60" size="120,40"/>
      <node class="Button" name="butQuit" pos="450,60" size="120,40"/>
    </node>
  </node>
  <timeline duration="10"><animation name="animShow" start="0" end="10"/></timeline>
</layout>)";

class RestrainSceneTest : public rangetest::RangeFixture {
protected:
    // The layout has to be written before an overlay is created, because creation loads it. The
    // screen below joins the scene first, so that overlays shown later lie over it.
    void SetUp() override {
        RangeFixture::SetUp();
        write("csd/Result/RestrainScene.csb", kLayout);
        below.addTo(scene());
    }
    void TearDown() override {
        // Sound is shared between tests, so its state is dropped here and does not reach the next
        // one.
        game::Sound::resetForTests();
        RangeFixture::TearDown();
    }

    // Shows an overlay whose callback records the action and then removes the sender, as a real
    // owner would on an answer. The pointer returned does not keep the overlay alive: after a
    // button tap it may dangle unless the test holds a reference. Null means that create failed.
    RestrainScene* overlay(bool practice) {
        RestrainScene* shown = RestrainScene::create(practice);
        if (!shown) return nullptr;
        shown->onAction = [this](game::Overlay* sender, OverlayAction action) {
            actions.push_back(action);
            sender->removeFromParent();
        };
        shown->showOver(scene());
        run().runFrames(1);
        return shown;
    }
    engine::Node* child(RestrainScene* shown, const char* name) {
        return shown->getPane()->findDescendant(name);
    }
    bool visible(RestrainScene* shown, const char* name) { return child(shown, name)->isVisible(); }
    bool tapButton(const char* name) { return run().tapNode(name); }

    testsupport::ScreenBelow below;
    // Actions pile up over a whole test, in the order of the taps, and are not cleared between
    // overlays.
    std::vector<OverlayAction> actions;
};

TEST_F(RestrainSceneTest, ShowsTheFallenTargetsTheirCoinsAndTheTime) {
    RestrainScene* shown = overlay(true);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(log().contains("RestrainPane initialized"));
    EXPECT_TRUE(log().contains("RestrainPane configured"));
    EXPECT_TRUE(log().contains("RESTRAIN SCENE INIT"));

    RestrainPane* pane = shown->getPane();
    // The first number is the count of fallen targets, the second a mask with one bit per target
    // sprite: 0b10101 shows sprites 0, 2 and 4 and hides 1 and 3.
    pane->setTargetsRes({3, 0b10101});
    const bool expected[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(visible(shown, ("sprTarg" + std::to_string(i)).c_str()), expected[i]) << i;
    }
    // Coins are not a fixed sum per target: three targets give 6, which is two each, while all
    // five give 30, which is six each.
    EXPECT_EQ(game::nodeText(child(shown, "txtCoinsVal")), "6");
    pane->setTargetsRes({5, 0b11111});
    EXPECT_EQ(game::nodeText(child(shown, "txtCoinsVal")), "30");

    struct Case {
        int64_t nanos;
        const char *min, *sec;
    };
    // 3725.9 s is 1:02:05.9; the hour and the fraction are dropped, which leaves "2" and "05". 72
    // s gives "1" and "12". A negative duration shows as zero. The same pane is used throughout,
    // so each call must overwrite both labels.
    for (const Case& c : {Case{3725'900'000'000, "2", "05"}, Case{72'000'000'000, "1", "12"},
                          Case{0, "0", "00"}, Case{-5'000'000'000, "0", "00"}}) {
        pane->setDuration(c.nanos);
        EXPECT_EQ(game::nodeText(child(shown, "txtTimeMin")), c.min) << c.nanos;
        EXPECT_EQ(game::nodeText(child(shown, "txtTimeSec")), c.sec) << c.nanos;
    }
}

// Closing and quitting report the same action, Quit, and differ only in the tag that is logged, 0
// against 3. Each pass needs a new overlay, because the callback removes the one that was tapped.
TEST_F(RestrainSceneTest, PracticeOffersCloseRestartAndQuitWithTheirAnswers) {
    const struct {
        const char* name;
        int tag;
        OverlayAction action;
    } cases[] = {{"butClose", 0, OverlayAction::Quit},
                 {"butRestart", 1, OverlayAction::Restart},
                 {"butResume", 2, OverlayAction::Resume},
                 {"butQuit", 3, OverlayAction::Quit}};
    for (const auto& [name, tag, action] : cases) {
        RestrainScene* shown = overlay(true);
        ASSERT_NE(shown, nullptr);
        // Held, so that the check below reads a live overlay after it has removed itself.
        const engine::RefPtr<RestrainScene> held(shown);
        EXPECT_TRUE(visible(shown, name)) << name;
        // Cleared so that the click found below comes from this tap and not from an earlier pass.
        log().clear();
        ASSERT_TRUE(tapButton(name)) << name;
        EXPECT_EQ(actions.back(), action) << name;
        EXPECT_TRUE(log().contains("CLICK -> " + std::to_string(tag))) << name;
        EXPECT_EQ(shown->getParent(), nullptr) << name;
    }
    // Four taps, four actions: no button reports twice.
    EXPECT_EQ(actions.size(), 4u);
}

// In a race the three other buttons are hidden, so Resume is the one way out of the overlay.
TEST_F(RestrainSceneTest, ARaceOffersOnlyResumeAndNothingBelowTakesATouch) {
    RestrainScene* shown = overlay(false);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(visible(shown, "butClose"));
    EXPECT_FALSE(visible(shown, "butRestart"));
    EXPECT_FALSE(visible(shown, "butQuit"));
    EXPECT_TRUE(visible(shown, "butResume"));
    run().tap(engine::Vec2(20, 20));    // outside the pane
    // This is (300, 200) within the pane, between the coins label at y 220 and the buttons, whose
    // top edge is at y 80. Neither this tap nor the one outside the pane may reach the screen
    // below or count as an answer.
    run().tap(engine::Vec2(480, 320));  // on the pane, off its buttons
    EXPECT_EQ(below.clicks, 0);
    EXPECT_TRUE(actions.empty());
    ASSERT_TRUE(tapButton("butResume"));
    EXPECT_EQ(actions, std::vector<OverlayAction>{OverlayAction::Resume});
    // The same point as the first tap. That it now gets through shows that the overlay was what
    // held the touch back before.
    run().tap(engine::Vec2(20, 20));
    EXPECT_EQ(below.clicks, 1);  // gone: the screen below takes touches again
}

// The overlay is created and added directly, without the fixture's helper, so onAction stays
// unset. The tap must still be logged with its tag, and the overlay stays in the tree because
// removing it is the callback's job, not the button's.
TEST_F(RestrainSceneTest, WithoutACallbackAClickOnlyClicks) {
    RestrainScene* shown = RestrainScene::create(true);
    ASSERT_NE(shown, nullptr);
    scene()->addChild(shown, 100);
    run().runFrames(1);
    ASSERT_TRUE(tapButton("butQuit"));
    EXPECT_TRUE(log().contains("CLICK -> 3"));
    EXPECT_NE(shown->getParent(), nullptr);
}

TEST_F(RestrainSceneTest, NoLayoutNoOverlay) {
    write("csd/Result/RestrainScene.csb", "<layout><node class=\"Node\" name=\"root\"/></layout>");
    // Loaded layouts are cached, so the cache is emptied to make sure that the layout just written
    // is the one read.
    engine::LayoutLoader::i().purgeCache();
    // Creation fails as a whole when the pane is absent: the caller gets null and the log names
    // the file and the node, so callers must check the result before they set a callback or show
    // the overlay.
    EXPECT_EQ(RestrainScene::create(true), nullptr);
    EXPECT_TRUE(log().contains("[EE] csd/Result/RestrainScene.csb has no RestrainPane \"nodePane\""));
}

}  // namespace
