// Keys and pads on the game's screens: the menu focus and its presses, Back on overlays,
// screens and the main menu, and the range's and the race's widgets driven as fingers drive
// them (the shipped range layout; a stand-in force control).

#include "game/input/Controls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/event/ControlInput.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/Joystick.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/app/Overlay.h"
#include "game/app/SceneController.h"
#include "game/input/FocusRing.h"
#include "game/race/TrackForceCtrl.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/state/Sound.h"
#include "tests/game/app/RecordedAlerts.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

using namespace game;
using engine::ControlInput;
using engine::Key;
using engine::Vec2;

namespace {

// A path compiled in through a macro. RangeControlsTest cuts it after its last slash, so "/x/res"
// yields "/x/"; with a trailing slash the cut would change nothing, and the search path "res"
// would no longer lie under the result.
const std::string kRes = FROSTVALE_RES_DIR;

// A screen that says what it controls, as the race and the range do.
class PlayScreen : public SceneController {
public:
    // Hands out whatever `said` holds at the time of the call, so a test can show the screen first
    // and name its widgets afterwards.
    ScreenControls controls() const override { return said; }
    ScreenControls said;
};

// An overlay whose back answer is `back`.
class PausedOverlay : public Overlay {
public:
    // Always has an answer, so back on this overlay never has to look for a button.
    std::optional<OverlayAction> backAction() const override { return back; }
    OverlayAction back = OverlayAction::Resume;
};

// The singletons used here outlive a single test, so they are reset on both sides of it: a test
// neither inherits focus, held keys or open alerts nor leaves its own behind.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Navigator::resetForTests();
        NativeAlert::resetForTests();
        // The presenter is a raw pointer to a member of the fixture. TearDown resets NativeAlert
        // while that member still exists.
        NativeAlert::setPresenter(&alerts_);
        Controls::resetForTests();
        // Comes after the reset, so that the instance attached is the one the test will drive.
        Controls::i()->attach();
    }
    void TearDown() override {
        // GoogleTest runs TearDown before it destroys the fixture, so run_, home_ and alerts_ are
        // still alive while the singletons let go of what they hold.
        Controls::resetForTests();
        Navigator::resetForTests();
        engine::Director::resetForTests();
        NativeAlert::resetForTests();
        Sound::resetForTests();
    }

    /// A screen shown as the bottom of the stack.
    PlayScreen* showRoot() {
        // The Director gets the screen's scene and the Navigator gets the same screen as its root.
        // Both steps are needed, since setting the root here leaves the Director alone. The frame
        // that follows lets the scene start before a test adds buttons or sends keys.
        auto* screen = engine::createAutoreleased<PlayScreen>();
        engine::Director::i().runWithScene(screen->createScene());
        Navigator::i()->setRootWithoutDirector(screen);
        run_.runFrames(1);
        return screen;
    }
    // Adds a 120 by 60 button to the parent. The counter is optional; the listener keeps the bare
    // pointer, so the counter must live as long as the button can be clicked.
    engine::ui::Button* button(engine::Node* parent, const std::string& name, Vec2 at,
                               int* clicks = nullptr) {
        auto* b = engine::ui::Button::create();
        b->setName(name);
        b->setContentSize(engine::Size(120, 60));
        b->setPosition(at);
        b->addClickEventListener([clicks](engine::Ref*) {
            if (clicks) ++*clicks;
        });
        parent->addChild(b);
        return b;
    }
    // A full tap. Press and lift fall in separate frames, so Controls gets a frame with the key
    // down before it sees the key up, and both have been handled when this returns.
    void key(Key k) {
        ControlInput::i().keyDown(k);
        run_.runFrames(1);
        ControlInput::i().keyUp(k);
        run_.runFrames(1);
    }
    // The ring is looked for as a child of the node it marks, so moving the focus has to take it
    // off one button and put it on another.
    static bool ringOn(engine::Node* node) { return node->getChildByName(FocusRing::kName) != nullptr; }

    // Members are destroyed in reverse order, so the directory outlasts the headless run declared
    // after it.
    testsupport::TempDir home_;
    testsupport::Headless run_;
    gametest::RecordedAlerts alerts_;
};

TEST_F(ControlsTest, ArrowsMoveAVisibleFocusAndReturnPressesTheFocusedButton) {
    SceneController* menu = showRoot();
    // One counter each for top, middle, bottom and right, in that order; the sums below rely on
    // these indices.
    int clicks[4] = {};
    auto* top = button(menu, "top", {480, 500}, &clicks[0]);
    auto* middle = button(menu, "middle", {480, 320}, &clicks[1]);
    auto* bottom = button(menu, "bottom", {480, 140}, &clicks[2]);
    auto* right = button(menu, "right", {800, 300}, &clicks[3]);
    auto* idle = button(menu, "idle", {480, 600});
    // Clears the listener that button() has just set. At y 600 this button is the highest of all,
    // so if it could take the focus, the first Down would land here and not on top.
    idle->addClickEventListener(nullptr);  // does nothing: never focused

    key(Key::Down);  // the first press only shows the focus, on the top button in reading order
    EXPECT_TRUE(ringOn(top));
    EXPECT_FALSE(ringOn(idle));
    key(Key::Down);
    EXPECT_TRUE(ringOn(middle));
    EXPECT_FALSE(ringOn(top));
    // From middle at (480, 320) the button at (800, 300) counts as being to the right although it
    // is 20 units lower.
    key(Key::Right);
    EXPECT_TRUE(ringOn(right));
    key(Key::Left);
    EXPECT_TRUE(ringOn(middle));
    // Down from middle must choose bottom at y 140. The button on the right is nearer in height,
    // at y 300, but 320 units off to the side.
    key(Key::Down);
    EXPECT_TRUE(ringOn(bottom));
    key(Key::Down);  // nothing further down: the focus stays
    EXPECT_TRUE(ringOn(bottom));
    key(Key::Return);
    EXPECT_EQ(clicks[2], 1);
    // The presses that only moved the focus must not have clicked anything on the way.
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[3], 0);

    // The pad's d-pad and A do the same; a stick flick moves once until it comes back.
    ControlInput& input = ControlInput::i();
    // Negative Y is up. The stick is held for three frames, and from bottom a move on each frame
    // would run past middle to top, so a ring on middle shows one step per flick.
    input.padAxis(1, engine::PadAxis::LeftY, -0.9f);
    run_.runFrames(3);
    EXPECT_TRUE(ringOn(middle));
    // Centring the stick in the same frame as the d-pad press must not add a move: the focus goes
    // one step, from middle to top.
    input.padAxis(1, engine::PadAxis::LeftY, 0.0f);
    input.padButton(1, engine::PadButton::DpadUp, true);
    run_.runFrames(1);
    EXPECT_TRUE(ringOn(top));
    // The click is counted while A is still down; no release is sent.
    input.padButton(1, engine::PadButton::A, true);
    run_.runFrames(1);
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(ControlsTest, BackAnswersTheOverlayOnTopThenTheScreensOwnCloseButton) {
    SceneController* screen = showRoot();
    int screenClose = 0;
    button(screen, "butClose", {100, 100}, &screenClose);
    PausedOverlay* lower = engine::createAutoreleased<PausedOverlay>();
    // The two overlays answer differently, Quit below and Resume above, so the recorded order
    // shows which of them was asked.
    lower->back = OverlayAction::Quit;
    lower->showOver(screen);
    PausedOverlay* upper = engine::createAutoreleased<PausedOverlay>();
    // This button has no counter and would not close the overlay. If Back pressed it, `answers`
    // would stay empty.
    button(upper, "butClose", {480, 320});  // not pressed: the overlay answers by its contract
    upper->showOver(lower);
    std::vector<OverlayAction> answers;
    // Each overlay removes itself when it answers, which is what lets the second Escape reach the
    // lower one.
    for (PausedOverlay* overlay : {lower, upper}) {
        overlay->onAction = [&answers](Overlay* sender, OverlayAction action) {
            answers.push_back(action);
            sender->removeFromParent();
        };
    }
    run_.runFrames(1);

    key(Key::Escape);
    EXPECT_EQ(answers, std::vector<OverlayAction>{OverlayAction::Resume});
    key(Key::Escape);
    EXPECT_EQ(answers, (std::vector<OverlayAction>{OverlayAction::Resume, OverlayAction::Quit}));
    // While an overlay is up, the screen's own butClose must stay untouched, even though it is
    // there to be found.
    EXPECT_EQ(screenClose, 0);
    // With both overlays gone, the same back, now from the pad, falls through to the screen's
    // butClose.
    ControlInput::i().padButton(0, engine::PadButton::B, true);
    run_.runFrames(2);
    EXPECT_EQ(screenClose, 1);
}

TEST_F(ControlsTest, BackPopsAScreenWithoutAWayOutAndTheMainMenuAsksToLeave) {
    showRoot();
    // A plain SceneController with no overlay and no close button, so popping it is the only way
    // back.
    SceneController* pushed = engine::createAutoreleased<SceneController>();
    Navigator::i()->push(pushed, Navigator::Animation::None);
    run_.runFrames(2);
    ASSERT_EQ(Navigator::i()->size(), 2u);
    key(Key::Escape);
    EXPECT_EQ(Navigator::i()->size(), 1u);
    // The stack is already down to one here; settling lets the rest of the pop finish, so that the
    // next Escape is answered by the main menu.
    ASSERT_TRUE(run_.settle());

    key(Key::Escape);
    ASSERT_EQ(alerts_.shown.size(), 1u);
    EXPECT_EQ(alerts_.shown[0].title, "Frostvale");
    EXPECT_EQ(alerts_.shown[0].message, Controls::kLeaveQuestion);
    EXPECT_EQ(alerts_.shown[0].first, "Нет");
    EXPECT_EQ(alerts_.shown[0].second, "Да");
    key(Key::Escape);  // asked already: not asked twice
    EXPECT_EQ(alerts_.shown.size(), 1u);
    // Alerts are named by the order in which they were shown. The repeated Escape showed none, so
    // the next one is "alert-2". Answering No must also clear the "already asked" state, or the
    // Back key below would be ignored.
    NativeAlert::alertDidDismiss("alert-1", NativeAlert::kDialogNegative);
    EXPECT_FALSE(engine::Director::i().hasEnded());

    key(Key::Back);  // Android's back key is the same back
    ASSERT_EQ(alerts_.shown.size(), 2u);
    NativeAlert::alertDidDismiss("alert-2", NativeAlert::kDialogPositive);
    EXPECT_TRUE(engine::Director::i().hasEnded());
}

// The shipped range layout on a plain screen, with the joystick and the fire control working.
class RangeControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Keeps everything up to and including the last slash, which makes the directory above the
        // resources the asset root; "res" is then searched from there.
        assets_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        // Both readers have to be registered before the layout is loaded, because the casts below
        // need real Joystick and ShootFireCtrl nodes.
        ShootJoystickReader::registerReader();
        ShootFireCtrlReader::registerReader();
        screen_ = showRoot();
        engine::Node* root = engine::LayoutLoader::i().createNode("csd/Shoot/ShootScene.csb");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // stick_ and fire_ without checking them.
        ASSERT_NE(root, nullptr);
        // The size has to be set before the layout pass, which places the children by it.
        root->setContentSize(engine::Director::i().getVisibleSize());
        engine::doLayout(root);
        screen_->addChild(root);
        stick_ = dynamic_cast<Joystick*>(root->findDescendant("nodeJoystick"));
        fire_ = dynamic_cast<ShootFireCtrl*>(root->findDescendant("nodeFireCtrl"));
        ASSERT_TRUE(stick_ && fire_);
        // Filled in only now because the widgets did not exist when the screen was first shown.
        screen_->said.context = ControlContext::Range;
        screen_->said.joystick = stick_;
        screen_->said.fire = fire_;
        stick_->configure();
        fire_->configure();
        stick_->onMove = [this](Joystick*, Vec2 p) { moves_.push_back(p); };
        fire_->onAction = [this](ShootFireCtrl*, ShootFireCtrl::Action a) { actions_.push_back(a); };
        run_.runFrames(1);
    }
    void TearDown() override {
        ControlsTest::TearDown();
        // Runs last, so the asset root stays in place while the base class tears the scene down.
        assets_.reset();
    }
    // The value for "never moved" lies far outside the knob's reach of 60, so a test that expects
    // (0, 0) cannot pass without a real move.
    Vec2 lastMove() const { return moves_.empty() ? Vec2(-999, -999) : moves_.back(); }

    std::optional<testsupport::AssetRootScope> assets_;
    PlayScreen* screen_ = nullptr;
    Joystick* stick_ = nullptr;
    ShootFireCtrl* fire_ = nullptr;
    std::vector<Vec2> moves_;
    std::vector<ShootFireCtrl::Action> actions_;
};

TEST_F(RangeControlsTest, KeysPushTheKnobFullyInEightDirectionsAndTheStickByItsDeflection) {
    ControlInput& input = ControlInput::i();
    input.keyDown(Key::Right);
    run_.runFrames(1);
    EXPECT_NEAR(lastMove().x, 60, 0.01);
    EXPECT_NEAR(lastMove().y, 0, 0.01);
    // An arrow and a letter key combine. Adding the two pushes would give (60, 60), a length of
    // about 85; scaled back to 60 each part is 60 / √2 = 42.43.
    input.keyDown(Key::W);  // right and up: the diagonal, still a full push
    run_.runFrames(1);
    EXPECT_NEAR(lastMove().x, 42.43, 0.01);
    EXPECT_NEAR(lastMove().y, 42.43, 0.01);
    input.keyUp(Key::Right);
    input.keyUp(Key::W);
    run_.runFrames(1);
    EXPECT_EQ(lastMove(), Vec2(0, 0));
    EXPECT_FALSE(stick_->isActive());

    // At 0.5 the knob stands at 30 of its 60 units, so the dead zone is a cut-off and is not
    // subtracted from the deflection.
    input.padAxis(0, engine::PadAxis::LeftX, 0.5f);
    input.padAxis(0, engine::PadAxis::LeftY, 0.0f);
    run_.runFrames(1);
    EXPECT_NEAR(lastMove().x, 30, 0.01);              // half the deflection: a quarter of the push
    // Together the two axes amount to about 0.11, and the expected (0, 0) puts that inside the
    // dead zone.
    input.padAxis(0, engine::PadAxis::LeftY, -0.1f);  // y down on the pad: up on the screen
    input.padAxis(0, engine::PadAxis::LeftX, 0.05f);  // inside the dead zone
    run_.runFrames(1);
    EXPECT_EQ(lastMove(), Vec2(0, 0));
}

TEST_F(RangeControlsTest, BreathAndFireArePressedAsFingersPressThem) {
    ControlInput& input = ControlInput::i();
    input.keyDown(Key::B);
    run_.runFrames(1);
    ASSERT_EQ(actions_, (std::vector<ShootFireCtrl::Action>{ShootFireCtrl::BreathOn}));
    EXPECT_TRUE(fire_->isBreathPressed());
    input.keyUp(Key::B);  // lifting does not end a hold, as for a finger; it locks the button
    run_.runFrames(1);
    EXPECT_FALSE(fire_->isBreathPressed());
    EXPECT_TRUE(fire_->isBreathLocked());
    // The other breath key meets the same lock: the list still holds the single BreathOn from B.
    input.keyDown(Key::LeftCtrl);  // locked: nothing
    run_.runFrames(1);
    input.keyUp(Key::LeftCtrl);
    EXPECT_EQ(actions_.size(), 1u);

    input.keyDown(Key::Space);
    run_.runFrames(1);
    EXPECT_EQ(actions_.back(), ShootFireCtrl::Fire);
    EXPECT_TRUE(fire_->isFirePressed());
    // Space goes up and A goes down before the same frame, and this must still count as a second
    // shot and not as one long hold.
    input.keyUp(Key::Space);
    input.padButton(0, engine::PadButton::A, true);
    run_.runFrames(1);
    EXPECT_EQ(std::count(actions_.begin(), actions_.end(), ShootFireCtrl::Fire), 2);
    input.padButton(0, engine::PadButton::A, false);
    run_.runFrames(1);
    EXPECT_FALSE(fire_->isFirePressed());
}

TEST_F(RangeControlsTest, WhatIsHeldWhenTheFocusGoesIsLetGo) {
    ControlInput& input = ControlInput::i();
    input.keyDown(Key::Left);
    // The left trigger is the pad's breath control, so a key and a pad axis are both held when the
    // focus goes.
    input.padAxis(0, engine::PadAxis::TriggerLeft, 1.0f);
    run_.runFrames(1);
    ASSERT_TRUE(stick_->isActive());
    ASSERT_TRUE(fire_->isBreathPressed());
    input.releaseAll();  // the window lost the focus
    run_.runFrames(1);
    EXPECT_FALSE(stick_->isActive());
    EXPECT_EQ(lastMove(), Vec2(0, 0));
    EXPECT_FALSE(fire_->isBreathPressed());
    EXPECT_EQ(Controls::i()->steering(), Vec2(0, 0));
    // Without further input, later frames must not bring back a direction remembered from before
    // the release.
    run_.runFrames(5);
    EXPECT_EQ(lastMove(), Vec2(0, 0)) << "no stuck steering";
}

TEST_F(ControlsTest, OnTheRaceShiftHoldsTheForceControlAndEscapePresses) {
    PlayScreen* race = showRoot();
    int pauses = 0;
    TrackForceCtrl* force = TrackForceCtrl::create();
    force->setPosition(Vec2(860, 120));
    // The recorded touches are compared with this position.
    race->addChild(force);
    race->said.context = ControlContext::Race;
    race->said.force = force;
    race->said.pause = button(race, "pause", {60, 580}, &pauses);
    std::vector<std::string> touches;
    auto* probe = engine::EventListenerTouchAllAtOnce::create();
    // Builds a handler that logs each touch as, for example, "began 860,120". Coordinates are cut
    // to whole numbers so that they compare as text.
    auto note = [&touches](const char* what) {
        return [&touches, what](const std::vector<engine::Touch*>& ts, engine::TouchEvent*) {
            for (engine::Touch* t : ts) {
                touches.push_back(std::string(what) + " " +
                                  std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                                  std::to_string(static_cast<int>(t->getLocation().y)));
            }
        };
    };
    probe->onTouchesBegan = note("began");
    probe->onTouchesEnded = note("ended");
    engine::Director::i().getEventDispatcher().addEventListenerWithFixedPriority(probe, 1);

    ControlInput& input = ControlInput::i();
    input.keyDown(Key::LeftShift);
    run_.runFrames(1);
    input.keyUp(Key::LeftShift);
    // Shift is let go and the trigger pulled before one frame, so the log must show the first
    // touch ending before the second begins. Then 0.4 adds nothing, though it is half of 0.8, and
    // 0.1 ends the touch: four entries in all.
    input.padAxis(0, engine::PadAxis::TriggerRight, 0.8f);
    run_.runFrames(1);
    input.padAxis(0, engine::PadAxis::TriggerRight, 0.4f);  // above the release point: still held
    run_.runFrames(1);
    input.padAxis(0, engine::PadAxis::TriggerRight, 0.1f);
    run_.runFrames(1);
    EXPECT_EQ(touches,
              (std::vector<std::string>{"began 860,120", "ended 860,120", "began 860,120", "ended 860,120"}));
    // Escape, P and Start each press the pause button the screen named, which makes three.
    key(Key::Escape);
    key(Key::P);
    input.padButton(0, engine::PadButton::Start, true);
    run_.runFrames(1);
    EXPECT_EQ(pauses, 3);
}

}  // namespace
