// The headless driver's commands, against a small probe application whose screen has just what
// each command needs: buttons under an overlay, a hidden button, a text field, a button that
// shows a message box, one that asks an alert, and a listener that logs every touch.

#include "tools/sim/Driver.h"

#include <gtest/gtest.h>

#include "engine/base/System.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "game/app/NativeAlert.h"

using namespace game;

namespace {

using engine::Director;
using engine::Vec2;

// Adds a named 160 x 60 button to the parent and returns it, so that the caller can change it
// further, for example hide it.
engine::ui::Button* button(engine::Node* parent, const std::string& name, Vec2 at,
                           std::function<void()> onClick) {
    engine::ui::Button* b = engine::ui::Button::create();
    b->setName(name);
    b->setContentSize(engine::Size(160, 60));
    b->setPosition(at);
    // The callback moves into the listener, which drops the sender because the probe's actions
    // don't need it.
    b->addClickEventListener([onClick = std::move(onClick)](engine::Ref*) { onClick(); });
    parent->addChild(b);
    return b;
}

// Text for one touch such as "1 (700,300)". %g prints whole coordinates without decimals, which
// the expected strings rely on.
std::string where(const engine::Touch* touch) {
    char text[64];
    std::snprintf(text, sizeof text, "%d (%g,%g)", touch->getId(),
                  static_cast<double>(touch->getLocation().x), static_cast<double>(touch->getLocation().y));
    return text;
}

// The probe's screen:
//   Scene
//     nodeCenter: butGo (logs "center go"), butHidden (hidden), butBox, butAsk, tfName
//     nodeOverlay (added last, drawn on top): butGo (logs "overlay go"), at another place
class ProbeApp : public engine::Application {
public:
    // Builds the whole screen before runWithScene(), so every node a script can name exists before
    // the first frame.
    bool applicationDidFinishLaunching() override {
        Director& director = Director::i();
        director.setView(engine::View::createWithRect("Probe", engine::Rect(0, 0, 960, 640), 1.0f));
        // View and design size are equal, so a script's coordinates arrive unchanged: "down 1 700
        // 300" is logged as (700,300).
        director.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        engine::Scene* scene = engine::Scene::create();

        engine::Node* center = engine::Node::create();
        center->setName("nodeCenter");
        scene->addChild(center);
        button(center, "butGo", Vec2(100, 100), [] { engine::logLine("[II] center go"); });
        // Logs as well, so that a tap wrongly let through to the hidden button would leave a
        // trace.
        button(center, "butHidden", Vec2(100, 200), [] {
            engine::logLine("[II] hidden go");
        })->setVisible(false);
        button(center, "butBox", Vec2(100, 300),
               [] { engine::MessageBox::show("Frostvale", "Insufficient funds"); });
        // Tag 7 comes back in the callback. The number logged with it is the ButtonType, which
        // differs from the dialog constant that the alert command takes.
        button(center, "butAsk", Vec2(100, 400), [] {
            NativeAlert::showWithCallback(
                "Frostvale", "Sign out?", "No", "Yes", "", 7, [](int tag, NativeAlert::ButtonType type) {
                    engine::log("[II] answered %d with %d", tag, static_cast<int>(type));
                });
        });
        engine::ui::TextField* field = engine::ui::TextField::create("name", "", 24);
        field->setName("tfName");
        field->setContentSize(engine::Size(300, 50));
        field->setPosition(Vec2(500, 500));
        field->setTouchEnabled(true);
        center->addChild(field);

        engine::Node* overlay = engine::Node::create();
        overlay->setName("nodeOverlay");
        scene->addChild(overlay);
        // Shares its name with the button under nodeCenter, so a tap by bare name has to choose
        // between the two.
        button(overlay, "butGo", Vec2(600, 100), [] { engine::logLine("[II] overlay go"); });

        // Every touch that no widget swallowed, in order, with its id and place.
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so its later moves and its end reach this listener too.
        touches->onTouchBegan = [](engine::Touch* t, engine::TouchEvent*) {
            engine::logLine("[II] began " + where(t));
            return true;
        };
        touches->onTouchMoved = [](engine::Touch* t, engine::TouchEvent*) {
            engine::logLine("[II] moved " + where(t));
        };
        touches->onTouchEnded = [](engine::Touch* t, engine::TouchEvent*) {
            engine::logLine("[II] ended " + where(t));
        };
        // Not tied to a node. Touches that a button swallows don't show up here, so the test on
        // fingers uses empty places of the screen.
        director.getEventDispatcher().addEventListenerWithFixedPriority(touches, 1);

        director.runWithScene(scene);
        return true;
    }
    // Stopping the animation is what keeps frames from being drawn in the background; the log line
    // lets a script check that the call came.
    void applicationDidEnterBackground() override {
        engine::logLine("[II] probe background");
        Director::i().stopAnimation();
    }
    // Starts the animation again, without which the frames after "foreground" would not be drawn.
    void applicationWillEnterForeground() override {
        engine::logLine("[II] probe foreground");
        Director::i().startAnimation();
    }
};

// Gives each test a fresh driver with the probe already launched. Tests send commands through
// run() or execute() and read the results from the log, the output stream, the frame count and the
// clock.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Driver::Options options;
        // What commands print, such as dump and boxes, goes into out_, where the tests can compare
        // it.
        options.out = &out_;
        options.echoLog = false;
        driver_ = std::make_unique<sim::Driver>(options);
        // ready() is checked before launch(); a fatal failure here keeps the test body from
        // running on a driver that did not start.
        ASSERT_TRUE(driver_->ready()) << driver_->error();
        ASSERT_TRUE(driver_->launch(std::make_unique<ProbeApp>())) << driver_->error();
    }

    /// Runs the lines as a script; returns the failing line's number (0: all passed).
    int run(const std::string& script) {
        std::istringstream in(script);
        return driver_->runScript(in);
    }

    // Declared before the driver, so it is destroyed after it: the driver holds a pointer to this
    // stream.
    std::ostringstream out_;
    std::unique_ptr<sim::Driver> driver_;
};

TEST_F(DriverTest, TapPrefersTheOverlayOnTopAndALongerPathNarrowsTheSearch) {
    // The same name three times: bare, it finds the overlay's button, and with a parent in front,
    // the one under that parent.
    ASSERT_EQ(run("tap butGo\n"
                  "tap nodeCenter/butGo\n"
                  "tap nodeOverlay/butGo\n"),
              0)
        << driver_->error();
    std::vector<std::string> presses;
    // Keeps just the lines of the two buttons; " go" with its space does not match other words
    // that contain "go".
    for (const std::string& line : driver_->log().lines()) {
        if (line.find(" go") != std::string::npos) presses.push_back(line);
    }
    EXPECT_EQ(presses, (std::vector<std::string>{"[II] overlay go", "[II] center go", "[II] overlay go"}));
    // Three taps, each with a frame after the press and one after the release. Launching counts
    // none.
    EXPECT_EQ(driver_->frames(), 6);  // a frame after each touch
}

TEST_F(DriverTest, TapFailsOnAMissingOrHiddenNodeAndNamesIt) {
    // execute() runs a single command, returns false when it fails and leaves the reason in
    // error().
    EXPECT_FALSE(driver_->execute("tap butNope"));
    EXPECT_NE(driver_->error().find("no node \"butNope\""), std::string::npos) << driver_->error();
    EXPECT_FALSE(driver_->execute("tap butHidden"));
    EXPECT_NE(driver_->error().find("not on the screen"), std::string::npos) << driver_->error();
    // butBox does exist, but under nodeCenter, so the path does not lead to it.
    EXPECT_FALSE(driver_->execute("tap nodeOverlay/butBox"));  // the path's steps must all match
    EXPECT_FALSE(driver_->log().contains("hidden go"));
    // A tap that finds no target fails before it runs any frame.
    EXPECT_EQ(driver_->frames(), 0);
}

TEST_F(DriverTest, AScriptStopsAtTheFirstBadLineAndNamesItsNumber) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line breaks one rule: an unknown command, a missing or extra argument, text in place of
    // a number, or a negative count. The reason has to name the command at fault.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"frames", "malformed frames"},
        {"frames ten", "malformed frames"},
        {"frames -1", "malformed frames"},
        {"frames 1 2", "malformed frames"},
        {"tap", "malformed tap"},
        {"down 1 20", "malformed down"},
        {"move a 1 2", "malformed move"},
        {"up 1 2 y", "malformed up"},
        {"key Escape", "malformed key"},
        {"clock -1", "malformed clock"},
        {"clock soon", "malformed clock"},
        {"dump all", "malformed dump"},
        {"boxes 1", "malformed boxes"},
        {"background now", "malformed background"},
        {"alert", "malformed alert"},
        {"alert yes", "malformed alert"},
        {"type", "malformed type"},
        {"shot", "malformed shot"},
        {"expect-log", "malformed expect-log"},
    };
    for (const Case& c : cases) {
        // All cases share one driver and its frame count keeps growing, so each case compares with
        // the count before it.
        const int framesBefore = driver_->frames();
        // Line 1 a comment, 2 blank, 3 good, 4 the bad line, 5 never runs.
        EXPECT_EQ(run(std::string("# probe\n\nframes 1\n") + c.line + "\nframes 5\n"), 4) << c.line;
        // rfind() from position 0 is a test for the beginning: the error has to start with the
        // line number and the line itself.
        EXPECT_EQ(driver_->error().rfind(std::string("line 4: ") + c.line + ": ", 0), 0u) << driver_->error();
        EXPECT_NE(driver_->error().find(c.reason), std::string::npos) << driver_->error();
        EXPECT_EQ(driver_->frames(), framesBefore + 1) << c.line;
    }
}

TEST_F(DriverTest, FramesMoveTheClockByExactStepsAndABackgroundedGameRunsNone) {
    const int64_t start = driver_->clock().now();
    ASSERT_EQ(run("frames 60\n"), 0);
    // Sixty frames make exactly one second in nanoseconds. A step cut to 16,666,666 would come to
    // 999,999,960, so the fraction must not be lost.
    EXPECT_EQ(driver_->clock().now() - start, 1'000'000'000);
    const unsigned drawn = Director::i().getTotalFrames();
    // The director's own count starts at 0 too, so launching drew nothing.
    EXPECT_EQ(drawn, 60u);

    // In the background, 30 frames still move the clock by half a second, from 1.0 to 1.5.
    ASSERT_EQ(run("background\n"
                  "frames 30\n"
                  "expect-log probe background\n"),
              0)
        << driver_->error();
    EXPECT_EQ(Director::i().getTotalFrames(), drawn);          // stopped: no frame ran
    EXPECT_EQ(driver_->clock().now() - start, 1'500'000'000);  // but time went on

    // The clock command adds to the time: 1.5 + 2.25 = 3.75 seconds. The three frames then add
    // 0.05.
    ASSERT_EQ(run("clock 2.25\n"
                  "foreground\n"
                  "frames 3\n"
                  "expect-log probe foreground\n"),
              0)
        << driver_->error();
    EXPECT_EQ(driver_->clock().now() - start, 3'750'000'000 + 50'000'000);
    // The jump of the clock draws no frames of its own to catch up; just the three asked for are
    // added.
    EXPECT_EQ(Director::i().getTotalFrames(), drawn + 3);
}

TEST_F(DriverTest, TheRandomSourceIsSeededSoEveryRunDrawsTheSame) {
    // Takes the next four numbers from the engine's random source, so calling it moves the
    // sequence on.
    auto draw = [] {
        std::vector<uint32_t> numbers;
        for (int i = 0; i < 4; ++i) numbers.push_back(engine::sys::random32());
        return numbers;
    };
    // Drawn before any seed command, so this is the sequence of a freshly started driver.
    const std::vector<uint32_t> first = draw();
    // Seeding starts the sequence again from its beginning, even though four numbers have been
    // drawn.
    ASSERT_EQ(run("seed 1\n"), 0) << driver_->error();
    EXPECT_EQ(draw(), first);  // the driver starts from seed 1
    ASSERT_EQ(run("seed 7\n"), 0);
    const std::vector<uint32_t> seven = draw();
    EXPECT_NE(seven, first);
    // The direct call has to give the same sequence as the script command.
    driver_->seedRandom(7);
    EXPECT_EQ(draw(), seven);
    // run() returns the number of the failing line, here 1: a negative seed and a missing one are
    // both refused.
    EXPECT_EQ(run("seed -1\n"), 1);
    EXPECT_EQ(run("seed\n"), 1);
}

TEST_F(DriverTest, SeveralFingersAreDeliveredInOrderAtTheNextFrame) {
    // Finger 2 goes down and moves before a frame has run. Both events are kept and delivered in
    // order, not merged into one.
    ASSERT_EQ(run("down 1 700 300\n"
                  "down 2 800 400\n"
                  "move 2 810 420\n"
                  "frames 1\n"
                  "up 1 705 300\n"
                  "up 2 810 420\n"
                  "frames 1\n"),
              0)
        << driver_->error();
    std::vector<std::string> touches;
    for (const std::string& line : driver_->log().lines()) {
        // Keeps just what the probe's touch listener wrote.
        if (line.rfind("[II] began", 0) == 0 || line.rfind("[II] moved", 0) == 0 ||
            line.rfind("[II] ended", 0) == 0) {
            touches.push_back(line);
        }
    }
    // Finger 1 is lifted at 705 after going down at 700, and this shows in its end event alone,
    // with no move in between.
    EXPECT_EQ(touches, (std::vector<std::string>{"[II] began 1 (700,300)", "[II] began 2 (800,400)",
                                                 "[II] moved 2 (810,420)", "[II] ended 1 (705,300)",
                                                 "[II] ended 2 (810,420)"}));
}

TEST_F(DriverTest, TypingNeedsAnAttachedFieldAndReachesIt) {
    // No field has been tapped yet, so there is nowhere to type and the command fails.
    EXPECT_FALSE(driver_->execute("type Ski"));
    EXPECT_NE(driver_->error().find("no text field"), std::string::npos);
    // type takes the rest of the line, spaces included. "Ski run" less two characters is "Ski r",
    // and "ow" makes it "Ski row".
    ASSERT_EQ(run("tap tfName\n"
                  "type Ski run\n"
                  "key Backspace\n"
                  "key Backspace\n"
                  "type ow\n"),
              0)
        << driver_->error();
    auto* field = dynamic_cast<engine::ui::TextField*>(driver_->findNode("tfName"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getString(), "Ski row");
    // Return detaches the field, so the Backspace after it fails and leaves the text as it was.
    ASSERT_TRUE(driver_->execute("key Return"));
    EXPECT_FALSE(field->isAttached());
    EXPECT_FALSE(driver_->execute("key Backspace"));
    EXPECT_EQ(field->getString(), "Ski row");
}

TEST_F(DriverTest, BoxesAreListedOnceAndAlertsAreAnsweredWithTheDialogConstant) {
    // The first "boxes" prints both messages and uses them up, so the second has none to print.
    ASSERT_EQ(run("tap butBox\n"
                  "tap butBox\n"
                  "boxes\n"
                  "boxes\n"),
              0)
        << driver_->error();
    // Compares the whole output, which also shows that the taps themselves print nothing.
    EXPECT_EQ(out_.str(),
              "box \"Frostvale\" \"Insufficient funds\"\n"
              "box \"Frostvale\" \"Insufficient funds\"\n"
              "boxes: none\n");

    EXPECT_FALSE(driver_->execute("alert -1"));
    EXPECT_EQ(driver_->error(), "no alert is shown");
    // Two alerts wait at once and are answered in the order they were shown. The constant -2 is
    // "No" and reaches the callback as -1, while -1 is "Yes" and arrives as 1.
    ASSERT_EQ(run("tap butAsk\n"
                  "tap butAsk\n"
                  "alert -2\n"
                  "expect-log nativeAlert alertDidDismiss 7 (sim-alert-1) with -1\n"
                  "alert -1\n"
                  "expect-log [II] answered 7 with 1\n"),
              0)
        << driver_->error();
    EXPECT_NE(out_.str().find("alert sim-alert-1 \"Frostvale\" \"Sign out?\" buttons: -2=\"No\" -1=\"Yes\""),
              std::string::npos)
        << out_.str();
    EXPECT_TRUE(driver_->log().contains("[II] answered 7 with -1"));
    EXPECT_TRUE(driver_->alerts().empty());
    // Both sides have to be empty: the driver's list of shown alerts and the game's count of
    // callbacks still waiting.
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
}

TEST_F(DriverTest, ExpectLogLooksOnlyAtLinesWrittenSinceThePreviousOne) {
    ASSERT_EQ(run("tap nodeCenter/butGo\n"
                  "expect-log center go\n"),
              0)
        << driver_->error();
    EXPECT_EQ(run("frames 1\n"
                  "expect-log center go\n"),
              2);
    EXPECT_NE(driver_->error().find("no log line containing \"center go\""), std::string::npos)
        << driver_->error();
}

TEST_F(DriverTest, DumpShowsTheTreeWithNamesVisibilityAndTexts) {
    ASSERT_TRUE(driver_->execute("dump"));
    // Nothing was printed before, so the output holds just this dump.
    const std::string tree = out_.str();
    // The scene has no name and comes first. Each level below is indented by two more spaces,
    // which the searches that follow include.
    EXPECT_EQ(tree.rfind("Scene \"\" visible pos=(0,0)", 0), 0u) << tree;
    EXPECT_NE(tree.find("\n  Node \"nodeCenter\" visible"), std::string::npos) << tree;
    // Hidden nodes are listed as well, marked "hidden", so a script's author can see why a tap on
    // one fails.
    EXPECT_NE(
        tree.find("\n    Button \"butHidden\" hidden pos=(100,200) size=(160,60) opacity=255 text=\"\""),
        std::string::npos)
        << tree;
    EXPECT_NE(tree.find("\n    TextField \"tfName\" visible"), std::string::npos) << tree;
}

}  // namespace
