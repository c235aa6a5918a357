// Moves and fades: values at given frames, exact end values, and removal when done.

#include <gtest/gtest.h>

#include <functional>

#include "engine/action/IntervalActions.h"
#include "tests/engine/action/ActionFixture.h"

namespace {

using engine::Vec2;

class IntervalActionsTest : public actiontest::ActionFixture {};

TEST_F(IntervalActionsTest, MoveToPassesEvenlyAndEndsExactly) {
    node->setPosition(10, 20);
    node->runAction(engine::MoveTo::create(1.0f, {70.3f, -9.7f}));
    run.runFrames(15);
    // 15 of 60 frames is a quarter of the way: 60.3 units in x and -29.7 in y separate start and
    // end.
    EXPECT_NEAR(node->getPositionX(), 10 + 60.3f * 0.25f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 20 - 29.7f * 0.25f, 1e-3);
    run.runFrames(44);
    // Frame 59 of 60: the action must not finish a frame early.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    run.runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(70.3f, -9.7f)) << "exact at the end";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "removed when done";
}

TEST_F(IntervalActionsTest, MoveByAddsUpWithOtherMoves) {
    node->setPosition(100, 100);
    node->runAction(engine::MoveBy::create(0.5f, {30, 0}));
    node->runAction(engine::MoveBy::create(1.0f, {0, -60}));
    run.runFrames(30);
    // The first move is complete (+30) and the second is half done (-30 of -60), giving (130, 70).
    EXPECT_NEAR(node->getPositionX(), 130, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 70, 1e-3);
    // MoveBy must add its steps to the current position. If it wrote positions worked out from its
    // start, this shift would be lost.
    node->setPosition(node->getPosition() + Vec2(5, 5));  // someone else moves it meanwhile
    run.runFrames(30);
    EXPECT_NEAR(node->getPositionX(), 135, 1e-3);
    // 70 + 5 - 30, the second half of the move down.
    EXPECT_NEAR(node->getPositionY(), 45, 1e-3);
}

// One fade: the opacity at the start, the action, how many frames to run and the opacity then. The
// action comes from a function, so it is created only when its case runs.
struct FadeCase {
    const char* what;
    uint8_t start;
    std::function<engine::Action*()> make;
    int frame;
    uint8_t expected;
};

TEST_F(IntervalActionsTest, FadesReachTheirValuesOnTheirFrames) {
    // A third of the way out is 255 × 2 / 3 = 170. A quarter of the way in is 63.75, which must
    // round to 64, not be cut to 63. From 200 to 100, half way is 150.
    const FadeCase cases[] = {
        {"fade out, a third", 255, [] { return engine::FadeOut::create(0.5f); }, 10, 170},
        {"fade out, end", 255, [] { return engine::FadeOut::create(0.5f); }, 30, 0},
        {"fade in from 0, a quarter", 0, [] { return engine::FadeIn::create(1.0f); }, 15, 64},
        {"fade in from half, end", 100, [] { return engine::FadeIn::create(0.2f); }, 12, 255},
        {"fade to 100 from 200, half way", 200, [] { return engine::FadeTo::create(0.2f, 100); }, 6, 150},
        {"zero duration: at once", 255, [] { return engine::FadeTo::create(0, 7); }, 1, 7},
    };
    for (const FadeCase& c : cases) {
        // The cases share one node, so whatever an earlier one left running must not touch the
        // next opacity.
        node->stopAllActions();
        node->setOpacity(c.start);
        node->runAction(c.make());
        run.runFrames(c.frame);
        EXPECT_EQ(node->getOpacity(), c.expected) << c.what;
    }
}

TEST_F(IntervalActionsTest, AFadeOfTheParentFadesItsChildren) {
    auto* child = engine::Node::create();
    node->addChild(child);
    node->runAction(engine::FadeTo::create(0.5f, 0));
    run.runFrames(10);
    EXPECT_EQ(node->getOpacity(), 170);
    // The child shows its own 255 scaled by the parent's 170. Its own value stays untouched, so it
    // reappears fully if the parent does.
    EXPECT_EQ(child->getDisplayedOpacity(), 170);
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(IntervalActionsTest, ACloneRunsOnAnotherNodeFromThatNodesStart) {
    auto* move = engine::MoveBy::create(0.5f, {10, 0});
    auto* other = engine::Node::create();
    other->setPosition(50, 0);
    scene->addChild(other);
    node->runAction(move);
    // The clone is a separate action with the same distance and duration; it starts from its own
    // node's 50 and ends at 60.
    other->runAction(move->clone());
    run.runFrames(30);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(other->getPositionX(), 60, 1e-4);
}

}  // namespace
