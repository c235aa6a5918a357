// The driver's commands for playing, against a probe whose screen has a joystick, a button to
// hold, a label that appears late and the race state the `game` line reports.

#include "tools/sim/PlayCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/Joystick.h"
#include "game/state/Game.h"
#include "tools/sim/Driver.h"

using namespace game;

namespace {

using engine::Vec2;

// What the probe's widgets heard, for the test to read.
struct Heard {
    std::vector<Vec2> knob;           // every onMove
    std::vector<std::string> button;  // "down" / "up" of butHold
};
// The probe's widget callbacks reach the running test through this pointer, since the driver owns
// the app and the test has no other handle on it. It must be set before the app launches and stay
// set until the driver is gone, because the callbacks use it without a null check.
Heard* heard = nullptr;

// The probe's screen: a joystick at (200, 150) with an 80 x 80 knob at its origin, a button
// "butHold" at (700, 150), and a label "txtLate" that shows one second after the start.
class ProbeApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director& director = engine::Director::i();
        director.setView(engine::View::createWithRect("Probe", engine::Rect(0, 0, 960, 640), 1.0f));
        // The design size equals the view's 960 x 640, so positions in the tests need no scaling
        // in either direction.
        director.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        engine::Scene* scene = engine::Scene::create();

        Joystick* joystick = Joystick::create();
        joystick->setName("nodeJoystick");
        joystick->setPosition(Vec2(200, 150));
        engine::Sprite* knob = engine::Sprite::create();
        knob->setName("sprCtrl");
        knob->setTextureRect(engine::Rect(0, 0, 80, 80));
        knob->setContentSize(engine::Size(80, 80));
        knob->setAnchorPoint(Vec2(0.5f, 0.5f));
        joystick->addChild(knob);
        joystick->configure();
        joystick->onMove = [](Joystick*, Vec2 p) { heard->knob.push_back(p); };
        scene->addChild(joystick);

        engine::ui::Button* hold = engine::ui::Button::create();
        hold->setName("butHold");
        hold->setContentSize(engine::Size(100, 100));
        hold->setPosition(Vec2(700, 150));
        // Only Began and Ended are recorded. A touch that is still held therefore leaves a lone
        // "down", and events of other types cannot disturb the exact lists the tests compare.
        hold->addTouchEventListener([](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::Began) heard->button.push_back("down");
            if (type == engine::ui::Widget::TouchEventType::Ended) heard->button.push_back("up");
        });
        scene->addChild(hold);

        engine::Node* late = engine::Node::create();
        late->setName("txtLate");
        late->setVisible(false);
        scene->addChild(late);
        // At the driver's 60 frames a second the delay ends on frame 60, the number the wait test
        // counts on.
        late->runAction(engine::Sequence::create(
            engine::DelayTime::create(1), engine::CallFunc::create([late] { late->setVisible(true); })));
        director.runWithScene(scene);
        return true;
    }
};

// Each test gets a new driver and a newly launched probe, so frame counts and recorded events
// start from nothing. The Game singleton is not rebuilt here, so a test that changes it has to
// reset it.
class PlayCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before launch, as the callbacks created there write through it.
        heard = &heard_;
        sim::Driver::Options options;
        options.out = &out_;
        options.echoLog = false;
        driver_ = std::make_unique<sim::Driver>(options);
        ASSERT_TRUE(driver_->ready()) << driver_->error();
        ASSERT_TRUE(driver_->launch(std::make_unique<ProbeApp>())) << driver_->error();
    }
    void TearDown() override {
        // The driver goes first, so that a callback fired while the app shuts down still finds a
        // valid target.
        driver_.reset();
        heard = nullptr;
    }
    // Executes one command. False means the command failed, with the reason in driver_->error().
    bool run(const std::string& line) { return driver_->execute(line); }

    Heard heard_;
    std::ostringstream out_;
    // Declared after out_, which it writes to through a pointer, so it is also destroyed before
    // it.
    std::unique_ptr<sim::Driver> driver_;
};

TEST_F(PlayCommandsTest, StickHoldsTheKnobAtTheOffsetUntilReleased) {
    // The offset (30, -40) is 50 long, inside the reach of 60, so it arrives unchanged.
    ASSERT_TRUE(run("stick 30 -40"));
    ASSERT_TRUE(run("frames 1"));
    ASSERT_FALSE(heard_.knob.empty());
    EXPECT_EQ(heard_.knob.back(), Vec2(30, -40));
    ASSERT_TRUE(run("stick 100 0"));  // beyond the knob's reach: held at 60
    ASSERT_TRUE(run("frames 10"));
    EXPECT_NEAR(heard_.knob.back().x, 60, 1e-4);
    EXPECT_EQ(heard_.knob.back().y, 0);
    ASSERT_TRUE(run("stick-release"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(heard_.knob.back(), Vec2(0, 0));
    EXPECT_FALSE(run("stick-release"));
    EXPECT_EQ(driver_->error(), "the stick is not held");
}

TEST_F(PlayCommandsTest, HoldKeepsATouchDownUntilReleaseAndNamesWhatIsMissing) {
    ASSERT_TRUE(run("hold butHold"));
    ASSERT_TRUE(run("frames 30"));
    EXPECT_EQ(heard_.button, (std::vector<std::string>{"down"}));
    // A second hold on a button already held is refused and adds no second "down", as the list
    // after the release shows.
    EXPECT_FALSE(run("hold butHold"));
    ASSERT_TRUE(run("release butHold"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(heard_.button, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(run("release butHold"));
    EXPECT_FALSE(run("hold butNothing"));
    EXPECT_EQ(driver_->error(), "\"butNothing\" is not on the screen");
}

TEST_F(PlayCommandsTest, WaitRunsFramesUntilTheNodeShowsOrFailsNamingIt) {
    // Thirty frames are half a second, too short for the label. The failed wait still uses up its
    // frames.
    EXPECT_FALSE(run("wait txtLate 30"));
    EXPECT_EQ(driver_->error(), "\"txtLate\" was not on the screen within 30 frames");
    EXPECT_EQ(driver_->frames(), 30);
    // The limit is 100, but the wait stops as soon as the label shows: 30 further frames, 60 in
    // total.
    ASSERT_TRUE(run("wait txtLate 100"));
    EXPECT_EQ(driver_->frames(), 60);
    ASSERT_TRUE(run("wait txtLate 0"));  // shown already: no frame runs
    EXPECT_EQ(driver_->frames(), 60);
}

TEST_F(PlayCommandsTest, TheGameLineGivesTheRaceAsItStands) {
    Game& game = *Game::i();
    // Game is shared by the whole process, so earlier state is cleared first. A reset race counts
    // laps from -1, and the first cntLoopsInc() brings it to 0.
    game.reset();
    EXPECT_EQ(sim::PlayCommands::gameLine(),
              "game state=Wait part=Track laps=-1/3 shots=- coins=0 penalty=0 duration=0.000");
    game.start(Game::Track);
    // 90 frames are 1.5 seconds; with the 12 penalty seconds added below, the line reports 13.500.
    ASSERT_TRUE(run("frames 90"));
    game.cntLoopsInc();
    game.addShootResult(4);
    game.addShootResult(5);
    game.addTimePenalty(12);
    game.coins += 38;
    game.pswitch(Game::Shoot);
    ASSERT_TRUE(run("game"));
    EXPECT_NE(out_.str().find(
                  "game state=Play part=Shoot laps=0/3 shots=4/5 coins=38 penalty=12 duration=13.500\n"),
              std::string::npos)
        << out_.str();
    game.pause();
    // Ten seconds of frames pass while paused, and the duration must not move.
    ASSERT_TRUE(run("frames 600"));
    EXPECT_EQ(sim::PlayCommands::gameLine(),
              "game state=Pause part=Shoot laps=0/3 shots=4/5 coins=38 penalty=12 duration=13.500");
    // Leaves no paused race behind for the next test in this process.
    game.reset();
}

}  // namespace
