/*
 * Drives a scheduler frame by frame at a fixed step and checks on which frames its functions are
 * called, in what order, and how they may change the schedule while it is being walked. An entry
 * is known by its target's address together with its key. Most tests use the fixture's own
 * scheduler, which advances only through runFrames; the last two run whole headless frames, since
 * nodes are involved.
 */
#include "engine/platform/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "tests/support/Headless.h"
#include "tests/support/ProbeNode.h"

namespace {

using engine::Scheduler;
// Sixty frames make a second, so a time in seconds times 60 gives the expected frame: 0.5 s is
// frame 30.
constexpr float kStep = 1.0f / 60.0f;

class SchedulerTest : public ::testing::Test {
protected:
    Scheduler scheduler;
    int targetA = 0, targetB = 0;  // addresses used as targets
    std::vector<int> calls;        // frame numbers of calls
    int frame = 0;

    void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the update, so the first frame a callback sees is 1.
            ++frame;
            scheduler.update(kStep);
        }
    }
    Scheduler::Callback recorder() {
        return [this](float) { calls.push_back(frame); };
    }
};

struct TimingCase {
    const char* what;
    float interval;
    // Calls after the first one, so 2 gives three calls in all.
    unsigned repeat;
    float delay;
    std::vector<int> frames;  // frames with a call, within the first 90
};

// With no delay the first call waits one interval; with a delay it comes when the delay ends, and
// only later calls are an interval apart. So delay 1.0 and interval 0.25 give frame 60, then 75
// and 90, 15 frames apart.
TEST_F(SchedulerTest, CallsOnTheFramesThatIntervalRepeatAndDelayGive) {
    const TimingCase cases[] = {
        {"every frame, twice more", 0, 2, 0, {1, 2, 3}},
        {"every half second", 0.5f, Scheduler::kRepeatForever, 0, {30, 60, 90}},
        {"once after a delay", 0, 0, 0.5f, {30}},
        {"delay, then a quarter second apart", 0.25f, 2, 1.0f, {60, 75, 90}},
        {"every frame after a delay", 0, 2, 0.1f, {6, 7, 8}},
    };
    for (const TimingCase& c : cases) {
        calls.clear();
        frame = 0;
        Scheduler::ScheduleDef def;
        def.target = &targetA;
        def.key = "t";
        def.interval = c.interval;
        def.repeat = c.repeat;
        def.delay = c.delay;
        scheduler.schedule(recorder(), def);
        runFrames(90);
        EXPECT_EQ(calls, c.frames) << c.what;
        // Each case starts with an empty target, so nothing, the endless entry included, runs on
        // into the next.
        scheduler.unscheduleAllForTarget(&targetA);
    }
}

TEST_F(SchedulerTest, ShortFormsAndThePausedField) {
    scheduler.scheduleOnce(recorder(), &targetA, 0.5f, "once");
    scheduler.schedule(recorder(), &targetB, 1.0f, "every");
    runFrames(120);
    EXPECT_EQ(calls, (std::vector<int>{30, 60, 120})) << "once at 0.5 s; every second";
    EXPECT_FALSE(scheduler.isScheduled("once", &targetA));
    EXPECT_TRUE(scheduler.isScheduled("every", &targetB));

    Scheduler::ScheduleDef def;
    def.target = &targetA;
    def.key = "held";
    def.paused = true;
    scheduler.schedule(recorder(), def);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));
}

TEST_F(SchedulerTest, PassesTheTimeSinceThePreviousCall) {
    std::vector<float> dts;
    Scheduler::ScheduleDef def;
    def.target = &targetA;
    def.key = "t";
    def.interval = 0.5f;
    def.repeat = 1;
    def.delay = 0.25f;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, def);
    // The calls fall on frames 15 and 45: the first is passed the delay, the second the interval.
    runFrames(60);
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_NEAR(dts[0], 0.25f, 1e-5);
    EXPECT_NEAR(dts[1], 0.5f, 1e-5);
    EXPECT_FALSE(scheduler.isScheduled("t", &targetA)) << "done after repeat + 1 calls";
}

TEST_F(SchedulerTest, SchedulingTheSameKeyAgainReplacesAndRestarts) {
    int first = 0, second = 0;
    scheduler.schedule([&](float) { ++first; }, &targetA, 0.5f, "k");
    runFrames(20);
    scheduler.schedule([&](float) { ++second; }, &targetA, 0.5f, "k");
    // Had the new entry kept the 20 frames already waited, it would have fired by now; it needs 30
    // of its own.
    runFrames(20);  // 40 frames since the first schedule, 20 since the second
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    runFrames(10);
    EXPECT_EQ(second, 1);
    scheduler.schedule(recorder(), &targetB, 0.5f, "k");  // same key, other target: separate
    EXPECT_TRUE(scheduler.isScheduled("k", &targetA));
    EXPECT_TRUE(scheduler.isScheduled("k", &targetB));
}

TEST_F(SchedulerTest, UnschedulingInsideACallbackTakesEffectAtOnce) {
    std::vector<std::string> log;
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &targetA);
        },
        &targetA, 0, "self");
    scheduler.schedule(
        [&](float) {
            log.push_back("killer");
            scheduler.unschedule("victim", &targetB);
        },
        &targetA, 0, "killer");
    scheduler.schedule([&](float) { log.push_back("victim"); }, &targetB, 0, "victim");
    // Frame 1 logs self, then killer, which removes victim before its turn in the same walk; frame
    // 2 has killer alone.
    runFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "killer", "killer"}));
    EXPECT_FALSE(scheduler.isScheduled("self", &targetA));
}

TEST_F(SchedulerTest, AdditionsInsideACallbackStartWithTheNextFrame) {
    std::vector<std::string> log;
    scheduler.schedule(
        [&](float) {
            log.push_back("outer " + std::to_string(frame));
            scheduler.schedule([&](float) { log.push_back("inner " + std::to_string(frame)); }, &targetB, 0,
                               "inner");
            // Replacing itself: the running function must survive its own replacement.
            scheduler.schedule([&](float) { log.push_back("outer2 " + std::to_string(frame)); }, &targetA, 0,
                               "outer");
        },
        &targetA, 0, "outer");
    // A replacement does not keep the old entry's place: inner was scheduled before outer2, so
    // inner leads in frame 2.
    runFrames(2);
    // The frame after, in the order they were scheduled.
    EXPECT_EQ(log, (std::vector<std::string>{"outer 1", "inner 2", "outer2 2"}));
}

TEST_F(SchedulerTest, UnschedulingEverythingOfATargetInsideAWalk) {
    int b = 0;
    scheduler.schedule([&](float) { scheduler.unscheduleAllForTarget(&targetB); }, &targetA, 0, "a");
    scheduler.schedule([&](float) { ++b; }, &targetB, 0, "b1");
    scheduler.schedule([&](float) { ++b; }, &targetB, 0, "b2");
    // In the first frame a runs before b1 and b2 and removes both, so neither is ever called;
    // later it finds nothing left to remove.
    runFrames(3);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(scheduler.isScheduled("b1", &targetB));
}

TEST_F(SchedulerTest, PausedTargetsAreSkippedAndTheirTimeStandsStill) {
    scheduler.schedule(recorder(), &targetA, 0.5f, "t");
    runFrames(20);
    scheduler.pauseTarget(&targetA);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));
    runFrames(100);
    EXPECT_TRUE(calls.empty());
    scheduler.resumeTarget(&targetA);
    // 20 frames before the pause and 10 after make the 30 that half a second needs; frames 21 to
    // 120 do not count.
    runFrames(10);
    EXPECT_EQ(calls, std::vector<int>{130}) << "30 running frames in all";

    // A pause asked for before anything is scheduled is kept.
    scheduler.pauseTarget(&targetB);
    scheduler.schedule(recorder(), &targetB, 0, "t");
    // An entry at interval 0 would add three calls here if it ran, and the one for targetA is not
    // due again yet, so the count stays at 1.
    runFrames(3);
    EXPECT_EQ(calls.size(), 1u);
    scheduler.unscheduleAllForTarget(&targetB);
    EXPECT_FALSE(scheduler.isTargetPaused(&targetB)) << "forgotten with the target";
}

// Releases a node when destroyed; the node's destructor unschedules its own entries.
TEST_F(SchedulerTest, DestroyingAFunctionMayReenterTheScheduler) {
    testsupport::Headless run;  // the node's destructor reaches the director
    // Not the fixture's scheduler: the entries must lie where the node's destructor looks for
    // them.
    Scheduler& s = engine::Director::i().getScheduler();
    bool gone = false;
    const void* nodeAddress = nullptr;
    {
        struct Flag : engine::Node {
            bool* gone = nullptr;
            ~Flag() override { *gone = true; }
        };
        auto* node = new Flag;  // our reference, handed to the function below
        node->gone = &gone;
        nodeAddress = node;
        s.schedule([](float) {}, node, 0, "own");
        // The scheduler does not keep a reference to a target. After the release and the end of
        // this block, the copy of held inside the scheduled function is the node's last owner.
        engine::RefPtr<engine::Node> held(node);
        node->release();
        s.schedule([held](float) {}, &targetA, 0, "holder");
    }
    run.runFrames(1);
    EXPECT_FALSE(gone);
    s.unschedule("holder", &targetA);  // destroys the function, the node, and its "own" entry
    EXPECT_TRUE(gone);
    EXPECT_FALSE(s.isScheduled("own", nodeAddress));
    run.runFrames(1);
    EXPECT_FALSE(s.isScheduled("own", nodeAddress));
}

TEST_F(SchedulerTest, RunsUpdatesInOrderBeforeNamedSchedules) {
    testsupport::Journal journal;
    testsupport::Headless run;
    auto* scene = testsupport::ProbeScene::create("S", &journal);
    engine::Director::i().runWithScene(scene);
    auto* first = testsupport::ProbeNode::create("first", &journal);
    auto* second = testsupport::ProbeNode::create("second", &journal);
    scene->addChild(second);
    scene->addChild(first);
    scene->schedule([&](float) { journal.add("named"); }, 0, "named");
    // The updates are asked for after the named schedule and still run ahead of it.
    second->scheduleUpdate();
    first->scheduleUpdate();
    second->scheduleUpdate();  // twice: still one update
    journal.lines.clear();
    run.runFrames(1);
    EXPECT_EQ(journal.take(), "update second, update first, named");
    second->unscheduleUpdate();
    run.runFrames(1);
    EXPECT_EQ(journal.take(), "update first, named");
}

}  // namespace
