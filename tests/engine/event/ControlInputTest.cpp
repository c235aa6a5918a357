// Keys and pads from the platform to the game: delivery at the next frame in order, the
// filtering that keeps presses and releases paired, and releasing everything held.

#include "engine/event/ControlInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "tests/support/Headless.h"

namespace {

using engine::ControlEvent;
using engine::ControlInput;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

// Flattens an event into one short string, so that a test can compare a whole sequence, order
// included, in a single expectation.
std::string describe(const ControlEvent& e) {
    switch (e.type) {
        case ControlEvent::Type::KeyDown:
            return std::string("down ") + engine::keyName(e.key) + (e.repeat ? " repeat" : "");
        case ControlEvent::Type::KeyUp:
            return std::string("up ") + engine::keyName(e.key);
        case ControlEvent::Type::PadButtonDown:
            return "pad" + std::to_string(e.pad) + " down " + engine::padButtonName(e.button);
        case ControlEvent::Type::PadButtonUp:
            return "pad" + std::to_string(e.pad) + " up " + engine::padButtonName(e.button);
        case ControlEvent::Type::PadAxisMoved:
            // The axis value is printed in hundredths and the cast cuts off the rest: 0.5 reads
            // "50" and a value clamped to 1 reads "100".
            return "pad" + std::to_string(e.pad) + " " + engine::padAxisName(e.axis) + " " +
                   std::to_string(static_cast<int>(e.value * 100));
        case ControlEvent::Type::PadAdded:
            return "pad" + std::to_string(e.pad) + " added";
        case ControlEvent::Type::PadRemoved:
            return "pad" + std::to_string(e.pad) + " removed";
    }
    return "?";
}

struct Journal : engine::ControlListener {
    void onControlEvent(const ControlEvent& e) override {
        // Recorded before the hook runs, so the journal keeps delivery order even when the hook
        // itself feeds the input or changes the listeners.
        events.push_back(describe(e));
        if (onEvent) onEvent(e);
    }
    // Counted apart from events, because a frame without reports must be told too.
    void onControlFrame() override { ++frames; }
    // Hands over the list and leaves an empty one, so the next check sees only what came later.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    int frames = 0;
    std::function<void(const ControlEvent&)> onEvent;
};

class ControlInputTest : public ::testing::Test {
protected:
    void SetUp() override { input.addListener(&journal); }
    // TearDown runs before the fixture's members are destroyed, so the journal is taken off the
    // list while it still exists.
    void TearDown() override { input.removeListener(&journal); }

    // Declared first: it is built before the input is fetched and destroyed after the journal.
    testsupport::Headless run;
    ControlInput& input = ControlInput::i();
    Journal journal;
};

using Events = std::vector<std::string>;

TEST_F(ControlInputTest, ReportsArriveAtTheNextFrameInOrderAndEveryFrameIsTold) {
    input.keyDown(Key::Left);
    // No call announces the pad; its first report makes "pad3 added" come ahead of the button.
    input.padButton(3, PadButton::A, true);
    input.keyUp(Key::Left);
    EXPECT_TRUE(journal.events.empty());
    run.runFrames(1);
    EXPECT_EQ(journal.take(), (Events{"down Left", "pad3 added", "pad3 down a", "up Left"}));
    run.runFrames(2);
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(journal.frames, 3);
}

TEST_F(ControlInputTest, PressesAndReleasesStayPaired) {
    input.keyDown(Key::W);
    input.keyDown(Key::W);            // already down: dropped
    input.keyDown(Key::W, true);      // the platform's repeat
    input.keyUp(Key::S);              // never pressed: dropped
    input.keyDown(Key::Space, true);  // a repeat without its press counts as the press
    input.padAxis(0, PadAxis::LeftX, 0.5f);
    input.padAxis(0, PadAxis::LeftX, 0.5f);          // unchanged: dropped
    input.padAxis(0, PadAxis::TriggerRight, -0.4f);  // a trigger does not go below 0: no change
    input.padAxis(0, PadAxis::LeftY, 7.0f);          // clamped
    input.padAxis(0, PadAxis::LeftY, NAN);           // dropped
    input.padButton(0, PadButton::B, false);         // not held: dropped
    run.runFrames(1);
    // Five of the eleven reports get through and make six events, since the first axis report also
    // adds the pad. Space reads "down" without "repeat", because it was turned into a press.
    EXPECT_EQ(journal.take(), (Events{"down W", "down W repeat", "down Space", "pad0 added", "pad0 leftx 50",
                                      "pad0 lefty 100"}));
}

TEST_F(ControlInputTest, ReleaseAllAndAPadGoingAwayLetGoOfEverythingHeld) {
    input.keyDown(Key::Left);
    input.keyDown(Key::LeftShift);
    input.padButton(1, PadButton::Start, true);
    input.padAxis(1, PadAxis::LeftX, -1.0f);
    input.padButton(2, PadButton::X, true);
    run.runFrames(1);
    // Drops the presses, so the checks below see releases only.
    journal.take();

    input.padRemoved(2);
    run.runFrames(1);
    EXPECT_EQ(journal.take(), (Events{"pad2 up x", "pad2 removed"}));

    input.releaseAll();
    // The held state is cleared at once, while the matching "up" events still wait for the next
    // frame.
    EXPECT_FALSE(input.isKeyDown(Key::Left));
    run.runFrames(1);
    // The axis counts as held and returns to 0. Pad 1 stays connected, so there is no "removed",
    // and pad 2 has nothing left to release.
    EXPECT_EQ(journal.take(), (Events{"up Left", "up Left Shift", "pad1 up start", "pad1 leftx 0"}));
    input.releaseAll();  // nothing held any more
    run.runFrames(1);
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(ControlInputTest, ReportsMadeWhileToldWaitAndRemovedListenersHearNothingMore) {
    Journal second;
    input.addListener(&second);
    // The hook runs inside the delivery of "down P", when "down Q" is still to come and `second`,
    // added after the journal, has not had its turn.
    journal.onEvent = [&](const ControlEvent& e) {
        if (e.type == ControlEvent::Type::KeyDown) {
            input.keyUp(e.key);
            input.removeListener(&second);
        }
    };
    input.keyDown(Key::P);
    input.keyDown(Key::Q);
    run.runFrames(1);
    EXPECT_EQ(journal.take(), (Events{"down P", "down Q"}));
    EXPECT_TRUE(second.events.empty()) << "removed before its turn at the first event";
    run.runFrames(1);
    // Both releases were reported during the previous frame's delivery and were held back, so they
    // could not slip in between the two presses.
    EXPECT_EQ(journal.take(), (Events{"up P", "up Q"}));
    EXPECT_TRUE(second.events.empty());
}

}  // namespace
