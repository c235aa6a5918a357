/*
 * Tests how the action manager holds, pauses and drops actions. Nodes hand their actions to the
 * director's manager, and runFrames() steps them by 1/60 s, so durations turn directly into frame
 * counts. Reference counts show who still owns an action, which is why some tests keep their own
 * RefPtr. An action moves on only while its node is in the running scene.
 */
#include "engine/action/ActionManager.h"

#include <gtest/gtest.h>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Ref.h"
#include "tests/engine/action/ActionFixture.h"

namespace {

using engine::RefPtr;

class ActionManagerTest : public actiontest::ActionFixture {
protected:
    engine::ActionManager& manager() { return engine::Director::i().getActionManager(); }
};

TEST_F(ActionManagerTest, KeepsAnActionWhileItRunsAndLetsGoWhenItIsDone) {
    RefPtr<engine::Action> move(engine::MoveBy::create(0.1f, {6, 0}));
    node->runAction(move.get());
    EXPECT_TRUE(manager().isRunning(move.get()));
    run.runFrames(1);  // the pool let go: the manager and our RefPtr hold it
    EXPECT_EQ(move->referenceCount(), 2);
    // 0.1 s is six frames: one ran above, and these five finish the move.
    run.runFrames(5);
    EXPECT_FALSE(manager().isRunning(move.get()));
    EXPECT_EQ(move->referenceCount(), 1);
    EXPECT_EQ(move->getTarget(), nullptr) << "stopped when done";
}

TEST_F(ActionManagerTest, RemovesByTagAndByAction) {
    auto* tagged = engine::MoveBy::create(1, {60, 0});
    tagged->setTag(5);
    auto* other = engine::MoveBy::create(1, {0, 60});
    node->runAction(tagged);
    node->runAction(other);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAction(other);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->stopActionByTag(5);  // nothing left: no effect
    run.runFrames(10);
    // Both moves were removed before the first frame, so the node never left its start.
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
}

TEST_F(ActionManagerTest, AnActionWaitsWhileItsNodeIsOffTheScreen) {
    RefPtr<engine::Node> off(engine::Node::create());
    off->runAction(engine::MoveBy::create(0.5f, {30, 0}));
    // 30 frames are the full 0.5 s; had the time counted, the move would be over.
    run.runFrames(30);
    EXPECT_EQ(off->getPositionX(), 0);
    scene->addChild(off.get());
    run.runFrames(15);
    // Half of the duration gives half of the 30 units.
    EXPECT_NEAR(off->getPositionX(), 15, 1e-3);
    // false asks for no cleanup, which keeps the action. The move later resumes from 15 and needs
    // just the remaining 15 frames.
    scene->removeChild(off.get(), false);  // paused, not stopped
    run.runFrames(15);
    EXPECT_NEAR(off->getPositionX(), 15, 1e-3);
    EXPECT_EQ(off->getNumberOfRunningActions(), 1);
    scene->addChild(off.get());
    run.runFrames(15);
    EXPECT_EQ(off->getPositionX(), 30);
}

TEST_F(ActionManagerTest, RemovingATargetsActionsFromInsideAStepIsSafe) {
    int laterSteps = 0;
    auto* other = engine::Node::create();
    scene->addChild(other);
    // Runs first and stops everything of `other`, whose actions come later in the walk.
    node->runAction(engine::CallFunc::create([&] { other->stopAllActions(); }));
    // A delay of zero would let the call happen in the very first step, so a count of 0 shows that
    // the removal took effect within the walk.
    other->runAction(engine::Sequence::create(engine::DelayTime::create(0),
                                              engine::CallFunc::create([&] { ++laterSteps; })));
    run.runFrames(2);
    EXPECT_EQ(laterSteps, 0);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, ADestroyedNodeTakesItsActionsWithIt) {
    RefPtr<engine::Action> move(engine::MoveBy::create(1, {1, 1}));
    {
        RefPtr<engine::Node> temp(engine::Node::create());
        temp->runAction(move.get());
        run.runFrames(1);
    }
    // Destroying the node removed its unfinished action, so the manager's reference is gone and
    // only ours remains.
    EXPECT_FALSE(manager().isRunning(move.get()));
    EXPECT_EQ(move->referenceCount(), 1);
    run.runFrames(1);  // nothing dangles
}

}  // namespace
