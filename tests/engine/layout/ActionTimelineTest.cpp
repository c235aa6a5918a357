/*
 * Loads a small layout with its timeline, runs the timeline as an action on the layout's root, and
 * checks the nodes' properties at chosen frames. A test picks a range with `play` or one of the
 * goto calls, then steps the runner; at normal speed each step moves the timeline by one frame.
 * The tests cover callbacks, looping, speed, interpolation and picture swaps, and finally stopping
 * the timeline or removing nodes while it runs.
 */
#include "engine/layout/ActionTimeline.h"

#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace {

using engine::ActionTimeline;
using engine::Node;
using engine::Vec2;

// Frames at 60 per second: animSpin turns the ring once over frames 0-60; animFade (60-120)
// fades it out while it moves; the marker blinks; the flag changes picture at 30 and 90.
const char* const kAnimated = R"(<layout>
  <node class="Node" name="root">
    <node class="Node" name="nodeCenter">
      <node class="Node" name="sprRing"/>
    </node>
    <node class="Node" name="nodeMarker"/>
    <node class="Sprite" name="sprFlag" image="img/a.png"/>
  </node>
  <timeline duration="120">
    <animation name="animSpin" start="0" end="60"/>
    <animation name="animFade" start="60" end="120"/>
    <track node="nodeCenter/sprRing" property="rotation">
      <key frame="0" value="0"/>
      <key frame="60" value="360"/>
    </track>
    <track node="sprRing" property="opacity">
      <key frame="60" value="255"/>
      <key frame="120" value="0"/>
    </track>
    <track node="sprRing" property="position">
      <key frame="120" value="100,-50"/>
      <key frame="60" value="0,0"/>
    </track>
    <track node="nodeMarker" property="visible">
      <key frame="0" value="true"/>
      <key frame="30" value="false"/>
      <key frame="60" value="true"/>
    </track>
    <track node="sprFlag" property="image">
      <key frame="0" value="img/a.png"/>
      <key frame="30" value="img/b.png"/>
      <key frame="90" value="img/b.png"/>
    </track>
    <track node="nodeGone" property="rotation">
      <key frame="0" value="5"/>
    </track>
  </timeline>
</layout>)";

// The layout it loads has one track for a node that is not in the tree; the other tracks must work
// in spite of it.
class ActionTimelineTest : public layouttest::LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        // The pictures differ in size, so a sprite's content size also tells which one it shows.
        writePng("img/a.png", 8, 8);
        writePng("img/b.png", 16, 16);
        writePng("img/c.png", 4, 4);
        write("csd/anim.csb", kAnimated);
        root = load("csd/anim.csb");
        // A failed ASSERT in SetUp makes the framework skip the test body, so the tests use these
        // pointers without checking them again.
        ASSERT_TRUE(root);
        scene()->addChild(root);
        timeline = engine::LayoutLoader::i().createTimeline("csd/anim.csb");
        ASSERT_TRUE(timeline);
        // Ties the timeline to the tree but starts no animation; a test has to call `play` or a
        // goto method for that.
        root->runAction(timeline);
        ring = root->findDescendant("sprRing");
        marker = root->findDescendant("nodeMarker");
        // Gives null if the loader made something other than a sprite, which the next line
        // catches.
        flag = dynamic_cast<engine::Sprite*>(root->findDescendant("sprFlag"));
        ASSERT_TRUE(ring && marker && flag);
    }

    void frames(int n) { run().runFrames(n); }

    Node* root = nullptr;
    ActionTimeline* timeline = nullptr;
    Node* ring = nullptr;
    Node* marker = nullptr;
    engine::Sprite* flag = nullptr;
};

TEST_F(ActionTimelineTest, KnowsItsAnimations) {
    EXPECT_EQ(timeline->getDuration(), 120);
    EXPECT_TRUE(timeline->isAnimationInfoExists("animFade"));
    EXPECT_FALSE(timeline->isAnimationInfoExists("animNone"));
    engine::AnimationInfo fade = timeline->getAnimationInfo("animFade");
    EXPECT_EQ(fade.startIndex, 60);
    EXPECT_EQ(fade.endIndex, 120);
    // An unknown name is logged as an error and starts nothing.
    timeline->play("animNone", false);
    EXPECT_EQ(log().count("[EE]"), 1);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(ActionTimelineTest, PlayingOnceCallsTheEndCallbackOnceAtTheEndFrame) {
    int ends = 0, lastFrames = 0;
    timeline->setAnimationEndCallFunc("animSpin", [&] { ++ends; });
    timeline->setAnimationEndCallFunc("animFade", [&] { ADD_FAILURE() << "another animation's callback"; });
    timeline->setLastFrameCallFunc([&] { ++lastFrames; });
    timeline->play("animSpin", false);
    // One frame short of the end at 60, so the callback must not have come yet.
    frames(59);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(timeline->getCurrentFrame(), 59);
    frames(1);
    EXPECT_EQ(ends, 1);
    // The last-frame callback belongs to the range being played: it comes at frame 60, although
    // the timeline goes on to 120.
    EXPECT_EQ(lastFrames, 1);
    EXPECT_FLOAT_EQ(ring->getRotation(), 360);
    // Long enough to run through animFade as well, yet the timeline must stay at frame 60 and call
    // nobody again.
    frames(120);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
}

TEST_F(ActionTimelineTest, ALoopedAnimationCallsBackAtEveryEnd) {
    int ends = 0;
    timeline->setAnimationEndCallFunc("animSpin", [&] { ++ends; });
    timeline->play("animSpin", true);
    // 150 frames are two full turns of 60 and 30 more: two callbacks, frame 30, and a rotation of
    // 30/60 * 360 = 180.
    frames(150);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_NEAR(ring->getRotation(), 180, 0.01);
}

TEST_F(ActionTimelineTest, HalfSpeedTakesTwiceAsLong) {
    int ends = 0;
    timeline->setAnimationEndCallFunc("animSpin", [&] { ++ends; });
    timeline->setTimeSpeed(0.5f);
    timeline->play("animSpin", false);
    frames(119);
    EXPECT_EQ(ends, 0);
    // 119 steps of half a frame reach 59.5, and 59.5/60 * 360 = 357, so rotation follows the
    // fraction and not just whole frames.
    EXPECT_NEAR(ring->getRotation(), 357, 0.01);
    frames(1);
    EXPECT_EQ(ends, 1);
}

TEST_F(ActionTimelineTest, InterpolatesBetweenKeysAndHoldsBeforeAndAfter) {
    // The values are set by the call itself, without running a frame: 15/60 * 360 = 90.
    timeline->gotoFrameAndPause(15);
    EXPECT_NEAR(ring->getRotation(), 90, 0.01);
    EXPECT_EQ(ring->getOpacity(), 255) << "before the first key the first value holds";
    EXPECT_EQ(ring->getPosition(), Vec2(0, 0));

    // Halfway between the keys at 60 and 120: opacity is about 127.5, hence the tolerance of 1,
    // and the position is half of (100, -50).
    timeline->gotoFrameAndPause(90);
    EXPECT_NEAR(ring->getRotation(), 360, 0.01) << "after the last key the last value holds";
    EXPECT_NEAR(ring->getOpacity(), 127, 1);
    EXPECT_NEAR(ring->getPositionX(), 50, 0.01)
        << "keys are sorted by frame whatever their order in the file";
    EXPECT_NEAR(ring->getPositionY(), -25, 0.01);

    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 90) << "paused";
    EXPECT_NEAR(ring->getPositionX(), 50, 0.01);
}

TEST_F(ActionTimelineTest, GotoFrameAndPlayRunsToTheLastFrameAndLoopsBackToTheStart) {
    timeline->gotoFrameAndPlay(100, true);
    EXPECT_EQ(timeline->getStartFrame(), 100);
    EXPECT_EQ(timeline->getEndFrame(), 120);
    frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 110);
    frames(15);
    // Ten of the 15 frames reach the end at 120. The loop then goes back to 100, where this play
    // began, and not to 0, so five more give 105.
    EXPECT_EQ(timeline->getCurrentFrame(), 105);
    EXPECT_TRUE(timeline->isPlaying());

    timeline->gotoFrameAndPlay(110, false);
    // Ten frames would do; the other twenty show that it stays on the last frame.
    frames(30);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 120);
    EXPECT_EQ(ring->getOpacity(), 0);
}

TEST_F(ActionTimelineTest, VisibleKeysHoldUntilTheNextKey) {
    // The frames lie on both sides of each key, so a switch made one frame early or late would
    // show; 120 checks that the last key holds.
    const std::pair<int, bool> expected[] = {{0, true},   {29, true}, {30, false},
                                             {59, false}, {60, true}, {120, true}};
    for (auto [frame, visible] : expected) {
        timeline->gotoFrameAndPause(frame);
        EXPECT_EQ(marker->isVisible(), visible) << "frame " << frame;
    }
}

TEST_F(ActionTimelineTest, ImageKeysSwapTheTextureOnlyWhenTheKeyChanges) {
    engine::TextureCache& cache = engine::TextureCache::i();
    timeline->gotoFrameAndPlay(0, false);
    frames(10);
    // The cache returns the same texture for the same path, so comparing pointers tells which
    // picture is shown.
    EXPECT_EQ(flag->getTexture(), cache.addImage("img/a.png"));
    flag->setTexture("img/c.png");  // someone else's change, while the key stays the same
    frames(10);
    EXPECT_EQ(flag->getTexture(), cache.addImage("img/c.png")) << "an unchanged key sets nothing";
    frames(10);
    EXPECT_EQ(flag->getTexture(), cache.addImage("img/b.png")) << "frame 30: the next key";
    EXPECT_EQ(flag->getContentSize(), engine::Size(16, 16));
    flag->setTexture("img/c.png");
    // Goes from frame 30 to 95, past the key at 90. That key names the same file as the one
    // before, but as a different key it sets the texture again and replaces c.png.
    frames(65);
    EXPECT_EQ(flag->getTexture(), cache.addImage("img/b.png"))
        << "frame 90: a new key, even with the same picture";
}

TEST_F(ActionTimelineTest, AKeysImageIsLookedUpOnceAndThenReusedEveryLoop) {
    timeline->gotoFrameAndPlay(0, 60, true);
    // Stops at 31, just past the key that sets b.png.
    frames(31);
    engine::Texture* b = flag->getTexture();
    ASSERT_EQ(b, engine::TextureCache::i().addImage("img/b.png"));
    // A fresh cache would load the files anew; the timeline keeps the textures it looked up,
    // so a looping animation swaps pictures without building paths or searching the cache.
    engine::TextureCache::resetForTests();
    frames(30);  // back to frame 0's key
    engine::Texture* a = flag->getTexture();
    ASSERT_NE(a, nullptr);
    // The loop stood at frame 1 (31 + 30 - 60), so this leads to 32 and b.png is shown again.
    frames(31);
    EXPECT_EQ(flag->getTexture(), b);
    frames(30);
    EXPECT_EQ(flag->getTexture(), a);
    // Proves that the reset worked: the new cache loads another texture, while the flag went on
    // using the ones found before.
    EXPECT_NE(engine::TextureCache::i().addImage("img/b.png"), b);
}

TEST_F(ActionTimelineTest, StoppingTheNodesActionsStopsTheTimelineAndItCanRunAgain) {
    // Stopping the actions gives up the node's hold on the timeline, so the test needs its own to
    // run it a second time.
    engine::RefPtr<ActionTimeline> keep(timeline);
    timeline->play("animSpin", false);
    frames(15);
    EXPECT_NEAR(ring->getRotation(), 90, 0.01);
    root->stopAllActions();
    frames(15);
    EXPECT_NEAR(ring->getRotation(), 90, 0.01) << "stopped";
    // The stopped timeline has to be attached to the root again before `play` can move anything.
    root->runAction(timeline);
    timeline->play("animSpin", false);
    // `play` applies the first frame at once, so the ring jumps from 90 back to 0 before any frame
    // runs.
    EXPECT_NEAR(ring->getRotation(), 0, 0.01);
    frames(30);
    EXPECT_NEAR(ring->getRotation(), 180, 0.01);
}

TEST_F(ActionTimelineTest, ANodeRemovedWhileTheTimelineRunsIsNoLongerAnimatedInTheTree) {
    engine::RefPtr<ActionTimeline> keep(timeline);
    timeline->play("animSpin", true);
    frames(5);
    ring->getParent()->removeChild(ring);  // the tree lets go of it; the timeline still holds it
    EXPECT_EQ(root->findDescendant("sprRing"), nullptr);
    // Together with the five frames above this reaches 30, where the marker's key hides it.
    frames(25);
    EXPECT_FALSE(marker->isVisible()) << "the rest of the tree is still animated (frame 30)";
    root->removeFromParent();  // the root goes, its timeline stopped with it
    // The timeline itself is alive through `keep`, but it no longer points at the root that has
    // gone.
    EXPECT_EQ(keep->getTarget(), nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    frames(5);  // nothing of the tree may be touched now (ASan watches)
    EXPECT_EQ(keep->getTarget(), nullptr) << "a stopped timeline is not run again";
}

TEST_F(ActionTimelineTest, CallbacksMayStopTheTimelineAndRemoveItsNode) {
    // Called from inside the timeline's own step, with no extra reference held by the test, so the
    // root and its action are let go while that step is still under way.
    timeline->setAnimationEndCallFunc("animSpin", [this] {
        root->stopAllActions();
        root->removeFromParent();
    });
    timeline->play("animSpin", false);
    // The callback comes at frame 60, and one more frame runs after the tree is gone. `root` must
    // not be used from here on, so only the scene is checked.
    frames(61);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

}  // namespace
