// Sequences, spawns and repeats: timing across their parts, the order of call-backs, and
// call-backs that stop or remove what runs them.

#include "engine/action/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Spawn.h"
#include "engine/base/Ref.h"
#include "tests/engine/action/ActionFixture.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::Sequence;
using engine::Vec2;

class SequenceTest : public actiontest::ActionFixture {
protected:
    // Entries read "name@frame", in the order the call-backs ran. One comparison therefore checks
    // both the order and the frame of each call.
    std::vector<std::string> calls;
    // The lambda reads the frame count when it runs, not when the action is made. It captures the
    // fixture, so the action must not run after the test object is gone.
    CallFunc* note(const std::string& what) {
        return CallFunc::create([this, what] { calls.push_back(what + "@" + std::to_string(run.frames())); });
    }
};

// The frame numbers follow from 60 frames to a second: 0.5 s ends at frame 30, a further 0.25 s at
// 45, and the last 0.25 s at 60. Running 29 frames and then one more pins the first call-back to
// the exact frame in which the move ends.
TEST_F(SequenceTest, RunsItsPartsOneAfterAnotherOnTheirFrames) {
    node->runAction(Sequence::create(engine::MoveBy::create(0.5f, {30, 0}), note("a"),
                                     DelayTime::create(0.25f), note("b"),
                                     engine::MoveTo::create(0.25f, {0, 0}), note("c")));
    run.runFrames(29);
    EXPECT_TRUE(calls.empty());
    run.runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"a@30"})
        << "a call-back right after a move runs in its last step";
    run.runFrames(15);
    EXPECT_EQ(calls.back(), "b@45");
    run.runFrames(7);
    // The second move starts at x = 30 and heads for 0. After 7 of its 15 frames, 8/15 of the way
    // is left: 30 * 8 / 15 = 16.
    EXPECT_NEAR(node->getPositionX(), 30.0f * 8 / 15, 1e-3) << "7 of the move's 15 frames";
    run.runFrames(8);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"a@30", "b@45", "c@60"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Drives the sequence by hand, without the frame runner, which is why the call-back is noted at
// frame 0. The calls must keep this order: retain, start, step, stop, release.
TEST_F(SequenceTest, CarriesTimeOverFromOnePartIntoTheNext) {
    auto* seq = Sequence::create(engine::MoveBy::create(0.5f, {10, 0}), note("mid"),
                                 engine::MoveBy::create(0.5f, {0, 10}));
    EXPECT_FLOAT_EQ(seq->getDuration(), 1.0f);
    seq->retain();
    seq->startWithTarget(node);
    // Of the 0.75 s the first move takes 0.5 s. The remaining 0.25 s is half of the second move,
    // so y reaches 5 of 10.
    seq->step(0.75f);  // one long step: the first move ends, the call-back runs, the second is half way
    EXPECT_EQ(calls, std::vector<std::string>{"mid@0"});
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-4);
    // This brings the total to 1.25 s for a sequence of 1.0 s; the surplus must not carry the node
    // past (10, 10).
    seq->step(0.5f);
    EXPECT_TRUE(seq->isDone());
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    seq->stop();
    seq->release();
}

// Parts without duration take no frame of their own, so four call-backs run in frame 1, two of
// them inside the spawn. The delay of 0.1 s fills frames 1 to 6, and "5" follows in the frame
// where it ends.
TEST_F(SequenceTest, CallBacksInOneStepRunInOrder) {
    node->runAction(Sequence::create(note("1"), note("2"),
                                     engine::Spawn::create(note("3"), note("4"), DelayTime::create(0.1f)),
                                     note("5")));
    run.runFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"1@1", "2@1", "3@1", "4@1"}));
    run.runFrames(5);
    EXPECT_EQ(calls.back(), "5@6");
}

// The call-back stops the very sequence that is running it, so the sequence must notice this
// before it goes on to "after". The second frame would show anything left running.
TEST_F(SequenceTest, ACallBackThatStopsItsTargetsActionsEndsTheSequence) {
    node->runAction(Sequence::create(note("before"), CallFunc::create([this] { node->stopAllActions(); }),
                                     note("after")));
    node->runAction(engine::MoveBy::create(1.0f, {60, 0}));
    run.runFrames(2);
    EXPECT_EQ(calls, std::vector<std::string>{"before@1"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node->getPositionX(), 0)
        << "the move, after the sequence in order, was stopped before it stepped";
}

// After the drain, removeFromParent destroys the node while its own action is still being stepped.
// From then on the test must not touch node, and looks at the journal instead.
TEST_F(SequenceTest, ACallBackMayRemoveItsOwnTarget) {
    bool other = false;
    node->runAction(Sequence::create(CallFunc::create([this] { node->removeFromParent(); }), note("after")));
    scene->runAction(CallFunc::create([&] { other = true; }));
    engine::AutoreleasePool::i().drain();  // the scene holds the node's only reference
    run.runFrames(1);
    EXPECT_TRUE(journal.has("gone N"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(other) << "actions of other nodes still run in that frame";
}

TEST_F(SequenceTest, ActionsStartedByACallBackStepFromTheNextFrame) {
    node->runAction(CallFunc::create([this] { node->runAction(engine::MoveBy::create(0.5f, {30, 0})); }));
    run.runFrames(1);
    EXPECT_EQ(node->getPositionX(), 0);
    run.runFrames(1);
    // 30 units over 30 frames is 1 per frame, so x = 1 means exactly one step was taken.
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
}

// One pass lasts 0.25 s, or 15 frames: 60 frames give 4 ticks and 660 give 44. If the time left
// over at the end of a pass were dropped, the later count would fall behind.
TEST_F(SequenceTest, RepeatForeverRunsItsActionAgainWithoutLosingTime) {
    int ticks = 0;
    node->runAction(engine::RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++ticks; }))));
    run.runFrames(60);
    EXPECT_EQ(ticks, 4);
    run.runFrames(600);
    EXPECT_EQ(ticks, 44) << "no drift over ten seconds";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

// A spawn lasts as long as its longest part, not the sum of them. At frame 15 the short move is
// complete and the long one half way; afterwards x must hold at 15 while y goes on to 30.
TEST_F(SequenceTest, SpawnRunsSideBySideForTheLongestPart) {
    auto* spawn =
        engine::Spawn::create(engine::MoveBy::create(0.25f, {15, 0}), engine::MoveBy::create(0.5f, {0, 30}));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);
    node->runAction(Sequence::create(spawn, note("done")));
    run.runFrames(15);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 15, 1e-3);
    run.runFrames(15);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-4);
    EXPECT_EQ(calls, std::vector<std::string>{"done@30"});
}

}  // namespace
