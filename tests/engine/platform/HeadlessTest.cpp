// The headless runner that other tests build on: its clock, its frames and its touches.

#include "tests/support/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/System.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionCrossFade.h"

namespace {

using engine::Director;
using engine::Vec2;
using testsupport::Headless;

// Steps the engine by whole frames on an injected clock and checks what comes out. Each test
// builds its own Headless first and then works through the Director singleton, so the effect of a
// run shows up as Director frame counts, as movement of the engine clock, or as touches delivered
// to a listener. Frame totals start from zero with a new runner, which is why the expected counts
// are plain sums of the frames run in that test.
TEST(HeadlessTest, SixtyFramesAreExactlyOneSecondOfTheInjectedClock) {
    Headless run;
    const int64_t start = engine::sys::nowNanos();
    run.runFrames(59);
    EXPECT_LT(engine::sys::nowNanos() - start, 1'000'000'000);
    run.runFrames(1);
    // A sixtieth of a second is 16,666,666.67 ns, so equality holds only if the fraction is
    // carried from frame to frame; sixty truncated steps would end at 999,999,960.
    EXPECT_EQ(engine::sys::nowNanos() - start, 1'000'000'000);
    run.runFrames(600);
    EXPECT_EQ(engine::sys::nowNanos() - start, 11'000'000'000);
    EXPECT_EQ(Director::i().getTotalFrames(), 660u);
    run.runFor(0.2);
    EXPECT_EQ(Director::i().getTotalFrames(), 672u) << "0.2 s is 12 frames";
}

TEST(HeadlessTest, AStoppedDirectorRunsNoFramesWhileTimeGoesOn) {
    Headless run;
    Director::i().stopAnimation();
    const int64_t start = engine::sys::nowNanos();
    run.runFrames(60);
    EXPECT_EQ(Director::i().getTotalFrames(), 0u);
    // The clock has moved a full second although no frame was counted: stopping the animation must
    // not stop time.
    EXPECT_EQ(engine::sys::nowNanos() - start, 1'000'000'000);
    Director::i().startAnimation();
    run.runFrames(1);
    EXPECT_EQ(Director::i().getTotalFrames(), 1u);
}

TEST(HeadlessTest, TapsANodeFoundByItsNamePathAtItsCentre) {
    Headless run;
    engine::Scene* scene = engine::Scene::create();
    Director::i().runWithScene(scene);
    auto addBox = [](engine::Node* parent, const std::string& name, Vec2 at) {
        engine::Node* box = engine::Node::create();
        box->setName(name);
        box->setContentSize({40, 20});
        box->setPosition(at);
        parent->addChild(box);
        return box;
    };
    engine::Node* left = addBox(scene, "left", {100, 100});
    engine::Node* right = addBox(scene, "right", {500, 100});
    addBox(left, "button", {0, 0});
    engine::Node* target = addBox(right, "button", {10, 10});

    std::vector<Vec2> began;
    int ended = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* t, engine::TouchEvent*) {
        began.push_back(t->getLocation());
        // Claiming the touch with true is what lets onTouchEnded follow.
        return true;
    };
    listener->onTouchEnded = [&](engine::Touch*, engine::TouchEvent*) { ++ended; };
    Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, target);

    // Both buttons match the bare name; right was added after left, so its branch is drawn later
    // and wins.
    EXPECT_EQ(run.findNode("button"), target) << "the one drawn on top, as a finger meets it";
    EXPECT_EQ(run.findNode("left/button")->getParent(), left);
    ASSERT_EQ(run.findNode("right/button"), target);
    EXPECT_EQ(run.findNode("right/missing"), nullptr);
    EXPECT_EQ(run.findNode("left"), left);
    ASSERT_TRUE(run.tapNode("right/button"));
    ASSERT_EQ(began.size(), 1u);
    // 500 + 10 + 20 across and 100 + 10 + 10 up: the parent's position, the button's own, then
    // half of its 40 x 20 size.
    EXPECT_EQ(began[0], Vec2(530, 120));
    EXPECT_EQ(ended, 1);

    right->setVisible(false);
    EXPECT_FALSE(run.tapNode("right/button")) << "a hidden branch cannot be tapped";
    EXPECT_FALSE(run.tapNode("nowhere"));
    // Still the one touch from before: neither failed tap reached the listener.
    EXPECT_EQ(began.size(), 1u);
}

TEST(HeadlessTest, SettlingRunsFramesUntilTheSceneChangeIsOver) {
    Headless run;
    Director::i().runWithScene(engine::Scene::create());
    EXPECT_TRUE(run.settle());
    EXPECT_EQ(run.frames(), 0) << "nothing to wait for";
    engine::Scene* next = engine::Scene::create();
    Director::i().replaceScene(engine::TransitionCrossFade::create(0.2f, next));
    ASSERT_TRUE(run.settle());
    EXPECT_EQ(Director::i().getRunningScene(), next);
    EXPECT_EQ(run.frames(), 13) << "one frame to put the fade in place, twelve to run it";
}

TEST(HeadlessTest, OptionsSetTheScreenAndTheDesignResolution) {
    Headless::Options options;
    options.frame = {1920, 1080};
    Headless run(options);
    // The design height stays 640, so the width is 640 x 1920 / 1080 = 1137.78.
    EXPECT_NEAR(Director::i().getVisibleSize().width, 1137.78f, 0.01f);
    EXPECT_NEAR(engine::Layer::create()->getContentSize().width, 1137.78f, 0.01f) << "layers fill the screen";
}

}  // namespace
