/*
 * Checks how raw finger reports become touches: which reports are ignored, how a reused id is
 * handled, and what locations a touch carries. Reports go in through the runner or straight to the
 * touch input, a frame delivers them, and the journal of listener "A" or a listener of the test's
 * own shows the result. The count of active touches confirms that no finger is left behind.
 */
#include "engine/event/TouchInput.h"

#include <gtest/gtest.h>

#include "engine/event/EventListener.h"
#include "tests/engine/event/TouchFixture.h"

namespace {

using engine::TouchInput;
using engine::Vec2;

class TouchInputTest : public touchtest::TouchFixture {
protected:
    void SetUp() override {
        // Must come first: it creates the scene to which the recorder's node is added.
        TouchFixture::SetUp();
        nodeWithRecorder("A");
    }
};

TEST_F(TouchInputTest, MovesAndLiftsOfAFingerThatNeverWentDownAreIgnored) {
    move({10, 10}, 3);
    up({10, 10}, 3);
    TouchInput::i().touchCancelled(4, {10, 10});
    run.runFrames(1);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(TouchInput::i().activeTouchCount(), 0u);
}

TEST_F(TouchInputTest, ASecondDownWithTheSameIdCancelsTheFirst) {
    down({10, 10}, 2);
    down({50, 50}, 2);
    // The old touch is cancelled before the new one begins, so the listener never holds two
    // touches under id 2.
    EXPECT_EQ(take(), "A began 2, A cancelled 2, A began 2");
    EXPECT_EQ(TouchInput::i().activeTouchCount(), 1u);
    up({50, 50}, 2);
    EXPECT_EQ(take(), "A ended 2");
    EXPECT_EQ(TouchInput::i().activeTouchCount(), 0u);
}

TEST_F(TouchInputTest, ReportsOfOneFrameAreDispatchedInOrderWithTheirTouchesLocations) {
    std::vector<std::string> where;
    auto* l = engine::EventListenerTouchOneByOne::create();
    auto note = [&where](const char* what, engine::Touch* t) {
        Vec2 p = t->getLocation(), s = t->getStartLocation(), d = t->getDelta();
        where.push_back(std::string(what) + " " + std::to_string(int(p.x)) + " from " +
                        std::to_string(int(s.x)) + " by " + std::to_string(int(d.x)));
    };
    l->onTouchBegan = [note](engine::Touch* t, engine::TouchEvent*) { return note("began", t), true; };
    l->onTouchMoved = [note](engine::Touch* t, engine::TouchEvent*) { note("moved", t); };
    l->onTouchEnded = [note](engine::Touch* t, engine::TouchEvent*) { note("ended", t); };
    // A priority below zero puts it ahead of "A" in the scene graph.
    dispatcher().addEventListenerWithFixedPriority(l, -1);

    run.touchDown({10, 0});
    run.touchMove({15, 0});
    run.touchMove({25, 0});
    run.touchUp({30, 0});
    EXPECT_TRUE(where.empty()) << "reports wait for the next frame";
    run.runFrames(1);
    // The start stays at 10, while each delta is taken from the previous report: 15 - 10 = 5, 25 -
    // 15 = 10, 30 - 25 = 5.
    EXPECT_EQ(where, (std::vector<std::string>{"began 10 from 10 by 0", "moved 15 from 10 by 5",
                                               "moved 25 from 10 by 10", "ended 30 from 10 by 5"}));
}

TEST_F(TouchInputTest, CancelledFingersEndLikeLiftedOnes) {
    down({10, 10}, 1);
    TouchInput::i().touchCancelled(1, {10, 10});
    run.runFrames(1);
    move({12, 10}, 1);
    EXPECT_EQ(take(), "A began 1, A cancelled 1");
    EXPECT_EQ(TouchInput::i().activeTouchCount(), 0u);
}

}  // namespace
