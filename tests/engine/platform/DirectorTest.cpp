#include "engine/platform/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInput.h"
#include "engine/platform/View.h"
#include "tests/support/Headless.h"
#include "tests/support/ProbeNode.h"
#include "tests/support/RecordingRenderer.h"

namespace {

using engine::Director;
using engine::Size;
using engine::Vec2;
using testsupport::ProbeScene;

class DirectorTest : public ::testing::Test {
protected:
    testsupport::Journal journal;  // outlives every probe
    testsupport::Headless run;

    ProbeScene* scene(const std::string& name) { return ProbeScene::create(name, &journal); }
};

struct ResolutionCase {
    Size frame;
    Size visible;
};

TEST_F(DirectorTest, FixedHeightKeepsTheDesignHeightAndFollowsTheScreensAspect) {
    const ResolutionCase cases[] = {
        {{960, 640}, {960, 640}},         {{1920, 1080}, {1137.7778f, 640}}, {{1280, 1024}, {800, 640}},
        {{2048, 1536}, {853.3333f, 640}}, {{480, 320}, {960, 640}},
    };
    Director& d = Director::i();
    d.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
    for (const ResolutionCase& c : cases) {
        d.setFrameSize(c.frame);
        Size visible = d.getVisibleSize();
        EXPECT_NEAR(visible.width, c.visible.width, 1e-3) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(visible.height, c.visible.height);
        EXPECT_EQ(d.getDesignResolutionSize(), Size(960, 640));
        EXPECT_EQ(d.getVisibleOrigin(), Vec2(0, 0));

        // The frame's corners are the visible rectangle's corners (frame y runs down).
        Vec2 bottomLeft = d.convertFrameToDesign({0, c.frame.height});
        Vec2 topRight = d.convertFrameToDesign({c.frame.width, 0});
        EXPECT_NEAR(bottomLeft.x, 0, 1e-3);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-3);
        EXPECT_NEAR(topRight.x, c.visible.width, 1e-2);
        EXPECT_NEAR(topRight.y, 640, 1e-3);
        Vec2 back = d.convertDesignToFrame(d.convertFrameToDesign({123, 45}));
        EXPECT_NEAR(back.x, 123, 1e-2);
        EXPECT_NEAR(back.y, 45, 1e-2);
    }
}

TEST_F(DirectorTest, RunsTheFrameInItsOrder) {
    std::vector<std::string> order;
    struct LoggingRenderer : testsupport::RecordingRenderer {
        std::vector<std::string>* order = nullptr;
        void beginFrame(engine::Color4B clear) override {
            order->push_back("draw");
            RecordingRenderer::beginFrame(clear);
        }
    } renderer;
    renderer.order = &order;
    struct PoolProbe : engine::Ref {
        std::vector<std::string>* order = nullptr;
        ~PoolProbe() override { order->push_back("pool"); }
    };

    Director& d = Director::i();
    ProbeScene* first = scene("A");
    d.runWithScene(first);
    d.setRenderer(&renderer);
    engine::AutoreleasePool::i().drain();
    journal.lines.clear();

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::TouchEvent*) {
        order.push_back("input");
        return true;
    };
    d.getEventDispatcher().addEventListenerWithFixedPriority(listener, -1);
    engine::TouchInput::i().touchBegan(0, {10, 10});
    engine::MainQueue::i().post([&] { order.push_back("queue"); });
    first->scheduleOnce([&](float) { order.push_back("scheduler"); }, 0, "once");
    first->runAction(engine::CallFunc::create([&] {
        order.push_back("action");
        Director::i().replaceScene(scene("B"));
    }));
    auto* pooled = new PoolProbe;
    pooled->order = &order;
    pooled->autorelease();

    run.runFrames(1);
    for (const std::string& line : journal.lines) order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "queue", "scheduler", "action", "draw", "pool",
                                               "exit A", "gone A", "enter B"}))
        << "the scene change comes at the start of drawing; the journal lines are appended after";
    EXPECT_EQ(d.getRunningScene()->getName(), "B");
    EXPECT_EQ(d.getTotalFrames(), 1u);
    d.setRenderer(nullptr);
}

TEST_F(DirectorTest, ReplacingASceneExitsTheOldOneAndReleasesIt) {
    Director& d = Director::i();
    d.runWithScene(scene("A"));
    EXPECT_EQ(journal.take(), "enter A") << "the first scene enters at once";
    d.replaceScene(scene("B"));
    EXPECT_EQ(d.getRunningScene()->getName(), "A") << "until the next drawing step";
    EXPECT_TRUE(d.isSceneChanging());
    run.runFrames(1);
    EXPECT_EQ(journal.take(), "exit A, enter B, gone A");
    EXPECT_FALSE(d.isSceneChanging());

    d.replaceScene(scene("C"));
    d.replaceScene(scene("D"));  // asked twice before a frame: only the last counts
    run.runFrames(1);
    EXPECT_EQ(journal.take(), "exit B, gone B, enter D, gone C") << "C never entered";
    EXPECT_EQ(d.getRunningScene()->getName(), "D");
}

TEST_F(DirectorTest, EndingExitsAndReleasesTheRunningAndThePendingScene) {
    Director& d = Director::i();
    d.runWithScene(scene("A"));
    d.replaceScene(scene("B"));
    engine::AutoreleasePool::i().drain();
    journal.lines.clear();
    d.end();
    EXPECT_EQ(journal.take(), "gone B, exit A, gone A");
    EXPECT_EQ(d.getRunningScene(), nullptr);
    EXPECT_TRUE(d.hasEnded());
    EXPECT_FALSE(d.isAnimating());
    run.runFrames(1);  // frames after the end are harmless
}

TEST_F(DirectorTest, AnimationSettingsAndTheViewStartAsDocumented) {
    Director& d = Director::i();
    EXPECT_TRUE(d.isAnimating());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(d.getContentScaleFactor(), 1.0f);
    EXPECT_EQ(d.getView(), nullptr);
    d.stopAnimation();
    EXPECT_FALSE(d.isAnimating());
    d.startAnimation();
    d.setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 30);
    d.setContentScaleFactor(2.0f);
    EXPECT_EQ(d.getContentScaleFactor(), 2.0f);

    d.setView(engine::View::createWithRect("Title", engine::Rect(0, 0, 960, 640), 1.0f));
    ASSERT_NE(d.getView(), nullptr);
    EXPECT_EQ(d.getView()->getTitle(), "Title");
    EXPECT_TRUE(d.getView()->isReady());
    EXPECT_EQ(d.getFrameSize(), Size(960, 640));
}

TEST_F(DirectorTest, ResetLeavesNodesHeldElsewhereSafeToDestroy) {
    engine::RefPtr<engine::Node> survivor(engine::Node::create());
    survivor->scheduleUpdate();
    survivor->runAction(engine::CallFunc::create([] {}));
    Director::i().runWithScene(scene("A"));
    Director::resetForTests();
    EXPECT_EQ(Director::i().getRunningScene(), nullptr);
    EXPECT_TRUE(journal.has("gone A"));
    EXPECT_EQ(survivor->getNumberOfRunningActions(), 0) << "the fresh director knows nothing of it";
    survivor.reset();  // its destructor reaches the fresh director
    run.runFrames(1);
}

}  // namespace
