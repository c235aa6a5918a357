// The desktop window over SDL's dummy video driver: the events a real window would get are
// fed to the view, and what reaches the engine is checked.

#include "desktop/DesktopView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DialogOverlay.h"
#include "engine/base/Log.h"
#include "engine/event/ControlInput.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInput.h"
#include "engine/layout/LayoutPass.h"
#include "engine/layout/LayoutRule.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/TextField.h"

namespace {

using engine::Director;

// Journals the lifecycle hooks in the order they arrive. A test only has to construct one: it is
// never handed to the view or the director.
class CountingApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

// Drives a real DesktopView by handing it made-up SDL events and records the touches that come out
// at the engine's dispatcher. The helpers below build one event each; poll() is needed for
// foreground changes, and frame() runs before the touches are compared.
class DesktopViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // Subsystem starts are counted by SDL, so this one is paired with the quit in TearDown. A
        // fatal failure here skips the test body but still runs TearDown.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Director::resetForTests();
        Director& director = Director::i();
        std::unique_ptr<desktop::DesktopView> view =
            desktop::DesktopView::create("Frostvale", engine::Rect(0, 0, 960, 640), 1.0f, overlay_);
        ASSERT_NE(view, nullptr);
        // The director takes ownership on the next line, so this raw pointer is valid only until
        // resetForTests() in TearDown.
        view_ = view.get();
        director.setView(std::move(view));
        // The window has the design's size at scale 1, so until a test resizes it, one window
        // pixel is one design unit and only y has to be flipped.
        director.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        scene_ = engine::Scene::create();
        director.runWithScene(scene_);

        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch* t, engine::TouchEvent*) {
            record("began", t);
            // Returning true claims the touch; its later moves and its end or cancellation then
            // come to this listener as well.
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::TouchEvent*) { record("moved", t); };
        listener->onTouchEnded = [this](engine::Touch* t, engine::TouchEvent*) { record("ended", t); };
        listener->onTouchCancelled = [this](engine::Touch* t, engine::TouchEvent*) {
            record("cancelled", t);
        };
        // A fixed priority ties the listener to no node, so it hears touches wherever they fall in
        // the scene.
        director.getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // The keyboard is a singleton, so a field left attached by a test is let go while the
        // window still exists.
        engine::ui::Keyboard::i().hide();
        Director::resetForTests();  // closes the window
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        engine::setLogToStderr(true);
    }

    // Writes a line such as "began 0 (480,600)". The format %g drops trailing zeros, which keeps
    // the expected strings short.
    void record(const char* phase, const engine::Touch* t) {
        char text[80];
        std::snprintf(text, sizeof text, "%s %d (%g,%g)", phase, t->getId(),
                      static_cast<double>(t->getLocation().x), static_cast<double>(t->getLocation().y));
        touches_.push_back(text);
    }

    // Takes window pixels with y down. The default device 0 stands for a real mouse;
    // SDL_TOUCH_MOUSEID marks the mouse events SDL makes up from a finger.
    void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data are different members of the SDL_Event union, so the coordinates
        // must go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            // SDL reports held buttons in the state of a motion event; this makes the move a drag
            // with the left button down.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        view_->handleEvent(e);
    }
    // Finger coordinates are fractions of the window from 0 to 1, not pixels: 0.25 across a 960
    // wide window is 240.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        view_->handleEvent(e);
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Window events name the window they belong to, so the real id is filled in. The input
        // helpers leave theirs at zero.
        e.window.windowID = SDL_GetWindowID(view_->getWindow());
        e.window.event = event;
        view_->handleEvent(e);
    }
    /// Handles what is queued and applies a change of foreground.
    void poll() { ASSERT_TRUE(view_->pollEvents()); }
    void key(SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        view_->handleEvent(e);
    }
    // The text is copied into the event's small fixed buffer; a longer string would be cut,
    // perhaps inside a multi-byte character, so keep the pieces short.
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        view_->handleEvent(e);
    }
    void frame() { Director::i().mainLoop(1.0f / 60); }

    // The view is created with this overlay. TearDown destroys the view before the fixture's
    // members go, so the overlay outlives it.
    desktop::DialogOverlay overlay_;
    desktop::DesktopView* view_ = nullptr;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> touches_;
};

TEST_F(DesktopViewTest, TheMouseIsTouchZeroAndFingersGetSmallIdsInDesignSpace) {
    mouse(SDL_MOUSEBUTTONDOWN, 480, 40);
    mouse(SDL_MOUSEMOTION, 490, 40);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // SDL's copy of a finger: ignored
    // SDL's finger ids can be large numbers. They become the lowest free touch ids: 7001 gets 1,
    // since the mouse holds 0, and 424242 gets 2.
    finger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 424242, 0.75f, 0.25f);
    finger(SDL_FINGERUP, 7001, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 99, 0.5f, 1.0f);  // takes the id the first finger gave back
    mouse(SDL_MOUSEBUTTONUP, 490, 40);
    frame();
    // y is flipped from the window to the design: the mouse at 40 becomes 640 - 40 = 600. The
    // finger at (0.25, 0.5) becomes 0.25 × 960 = 240 and 640 - 0.5 × 640 = 320.
    EXPECT_EQ(touches_,
              (std::vector<std::string>{"began 0 (480,600)", "moved 0 (490,600)", "began 1 (240,320)",
                                        "began 2 (720,480)", "ended 1 (240,320)", "began 1 (480,0)",
                                        "ended 0 (490,600)"}));
}

TEST_F(DesktopViewTest, LosingAndRegainingTheWindowCallTheLifecycleHooksOnceEach) {
    CountingApp app;
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);  // held while the window goes away
    poll();
    // Losing the focus and then being minimized are two steps of one departure, so together they
    // must give a single "background". Restoring and regaining the focus likewise give one
    // "foreground".
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    poll();
    window(SDL_WINDOWEVENT_MINIMIZED);
    poll();
    EXPECT_FALSE(view_->isInForeground());
    window(SDL_WINDOWEVENT_RESTORED);
    poll();
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    poll();
    // Hiding the window counts as leaving too, without any focus event, and showing it brings the
    // second "foreground".
    window(SDL_WINDOWEVENT_HIDDEN);
    poll();
    window(SDL_WINDOWEVENT_SHOWN);
    poll();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    // Hidden and shown again before the events are handled (a window being mapped): no change.
    window(SDL_WINDOWEVENT_HIDDEN);
    window(SDL_WINDOWEVENT_SHOWN);
    poll();
    EXPECT_EQ(app.calls.size(), 4u);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);  // already cancelled: not reported twice
    frame();
    // The press at y 100 is at 540 in the design. It was cancelled when the window went away, so
    // the game is not left with a touch that never ends.
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 0 (100,540)", "cancelled 0 (100,540)"}));
}

// What keys and pads the engine heard, as "down Left", "up Left", "pad 4 down a", ...
struct ControlJournal : engine::ControlListener {
    // Listens for as long as it exists; the destructor must unregister it, or the singleton would
    // keep a pointer to a dead local.
    ControlJournal() { engine::ControlInput::i().addListener(this); }
    ~ControlJournal() override { engine::ControlInput::i().removeListener(this); }
    void onControlEvent(const engine::ControlEvent& e) override {
        using T = engine::ControlEvent::Type;
        if (e.type == T::KeyDown || e.type == T::KeyUp) {
            heard.push_back(std::string(e.type == T::KeyDown ? "down " : "up ") + engine::keyName(e.key));
        } else if (e.type == T::PadButtonDown || e.type == T::PadButtonUp) {
            heard.push_back("pad " + std::to_string(e.pad) +
                            (e.type == T::PadButtonDown ? " down " : " up ") +
                            engine::padButtonName(e.button));
        }
    }
    std::vector<std::string> heard;
};

TEST_F(DesktopViewTest, KeysAndPadButtonsHeldWhenTheWindowLosesTheFocusAreReleased) {
    CountingApp app;
    ControlJournal journal;
    key(SDLK_LEFT);
    key(SDLK_LSHIFT);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    // The device id in "which" is what the engine reports as the pad's number, hence "pad 4" in
    // the journal.
    pad.cbutton.which = 4;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    view_->handleEvent(pad);
    poll();
    frame();
    EXPECT_EQ(journal.heard, (std::vector<std::string>{"down Left", "down Left Shift", "pad 4 down a"}));
    journal.heard.clear();
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    poll();
    frame();
    // No release event was sent: the view makes up the releases itself, because a key let go while
    // another window has the focus would otherwise stay down in the game.
    EXPECT_EQ(journal.heard, (std::vector<std::string>{"up Left", "up Left Shift", "pad 4 up a"}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background"}));
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_LEFT;  // its release arrives late: not heard twice
    view_->handleEvent(up);
    frame();
    // Still the three releases from the loss of focus. The late one finds Left already up and adds
    // nothing.
    EXPECT_EQ(journal.heard.size(), 3u);
}

TEST_F(DesktopViewTest, TypingReachesTheAttachedFieldAndTextInputRunsOnlyWhileOneIs) {
    engine::ui::TextField* field = engine::ui::TextField::create("name", "", 24);
    field->setContentSize(engine::Size(300, 50));
    scene_->addChild(field);
    text("lost");  // no field attached yet
    EXPECT_FALSE(SDL_IsTextInputActive());
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Two separate events append to one string, giving "Снег!". The backspace then takes off the
    // "!".
    text("Сне");
    text("г!");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->getString(), "Снег");
    // Return ends the editing: the field detaches and SDL's text input stops with it. The text
    // sent afterwards is dropped because no field is attached.
    key(SDLK_RETURN);
    EXPECT_FALSE(field->isAttached());
    EXPECT_FALSE(SDL_IsTextInputActive());
    text("more");
    EXPECT_EQ(field->getString(), "Снег");
}

TEST_F(DesktopViewTest, ADialogTakesNewTouchesAndKeysUntilItIsClosed) {
    std::vector<std::string> chosen;
    // The two numbers are the indices of the default and the cancel button: Return would choose
    // "Yes" and Escape "No".
    overlay_.push({"Frostvale",
                   "Sign out?",
                   {{"No", [&] { chosen.push_back("No"); }}, {"Yes", [&] { chosen.push_back("Yes"); }}},
                   1,
                   0});
    // An empty button list is allowed: the overlay supplies a single "OK", which index 0 then
    // refers to.
    overlay_.push({"Frostvale", "Insufficient funds", {}, 0, 0});
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);  // outside the buttons: swallowed, nothing chosen
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    // A click on "No": the button's rectangle is in design space (y up); the window's y is down.
    const engine::Rect no = overlay_.buttonRect(0);
    // An empty rectangle would put the click at a meaningless point, so the test stops here rather
    // than report a wrong choice later.
    ASSERT_GT(no.size.width, 0);
    const int x = static_cast<int>(no.origin.x + no.size.width / 2);
    const int y = 640 - static_cast<int>(no.origin.y + no.size.height / 2);
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    mouse(SDL_MOUSEBUTTONUP, x, y);
    EXPECT_EQ(chosen, std::vector<std::string>{"No"});
    ASSERT_EQ(overlay_.queuedCount(), 1u);
    EXPECT_EQ(overlay_.front()->text, "Insufficient funds");
    EXPECT_EQ(overlay_.front()->buttons.at(0).title, "OK");
    // Return chooses the default button. This was the last dialog in the queue, so input goes back
    // to the game afterwards.
    key(SDLK_RETURN);
    EXPECT_FALSE(overlay_.isShowing());
    frame();
    EXPECT_TRUE(touches_.empty());  // the game saw none of it
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    frame();
    // The same press that was swallowed at the start now arrives, at y 640 - 20 = 620.
    EXPECT_EQ(touches_, std::vector<std::string>{"began 0 (20,620)"});
}

TEST_F(DesktopViewTest, AResizedWindowKeepsTheDesignHeightAndShowsMoreWidth) {
    // The new size reaches the director only once the view has handled the events SDL queues for
    // it, hence the pollEvents() after each resize.
    SDL_SetWindowSize(view_->getWindow(), 1386, 640);
    ASSERT_TRUE(view_->pollEvents());
    EXPECT_EQ(Director::i().getFrameSize(), engine::Size(1386, 640));
    EXPECT_EQ(Director::i().getVisibleSize(), engine::Size(1386, 640));
    SDL_SetWindowSize(view_->getWindow(), 480, 320);
    ASSERT_TRUE(view_->pollEvents());
    // The scale is 320 / 640 = 0.5, so 480 pixels of width show 480 / 0.5 = 960 units.
    EXPECT_EQ(Director::i().getVisibleSize(), engine::Size(960, 640));
    mouse(SDL_MOUSEBUTTONDOWN, 240, 160);  // the window's centre is the design's centre
    frame();
    // Touches go through the same scale: 240 / 0.5 = 480 across and (320 - 160) / 0.5 = 320 up.
    EXPECT_EQ(touches_, std::vector<std::string>{"began 0 (480,320)"});
}

TEST_F(DesktopViewTest, AResizeLaysOutTheRunningScreenAgainAndTheWindowHasAMinimumSize) {
    engine::Node* root = engine::Node::create();
    engine::Node* plate = engine::Node::create();
    plate->setContentSize(engine::Size(124, 56));
    // With the anchor in the top right corner, the node's position is that corner, so the rule's
    // distances can be read straight off it.
    plate->setAnchorPoint(engine::Vec2(1, 1));
    auto rule = std::make_shared<engine::LayoutRule>();
    rule->right = 36;
    rule->top = 20;
    plate->setLayoutRule(rule);
    root->addChild(plate);
    engine::fitToScreen(root);
    scene_->addChild(root);
    // 36 in from the right edge at 960 and 20 down from the top at 640. After the resize only x
    // changes, to 1386 - 36 = 1350.
    EXPECT_EQ(plate->getPosition(), engine::Vec2(960 - 36, 620));

    SDL_SetWindowSize(view_->getWindow(), 1386, 640);
    ASSERT_TRUE(view_->pollEvents());
    EXPECT_EQ(plate->getPosition(), engine::Vec2(1386 - 36, 620)) << "the coin plate follows the right edge";

    // Smaller than the minimum both ways; the window must end up at exactly the minimum, not at
    // the size asked for.
    SDL_SetWindowSize(view_->getWindow(), 100, 80);
    ASSERT_TRUE(view_->pollEvents());
    int w = 0, h = 0;
    SDL_GetWindowSize(view_->getWindow(), &w, &h);
    EXPECT_EQ(w, desktop::DesktopView::kMinWidth);
    EXPECT_EQ(h, desktop::DesktopView::kMinHeight);
}

// At 640 × 640 the fixed-height design showed 640 of the main menu's 960 units: its settings
// button lay outside the window. The window keeps 4:3 at the narrowest, at the width it was given.
TEST_F(DesktopViewTest, AWindowMadeNarrowerThanFourToThreeKeepsItsWidthAndGetsThatShapesHeight) {
    struct Case {
        int width, height;  // asked for
        int keptHeight;
    };
    // The first two are narrower than 4:3 and get three quarters of their width as height: 640
    // gives 480, 800 gives 600. 1024 x 768 is exactly 4:3 and 1386 x 640 is wider, so both stay as
    // asked.
    const Case cases[] = {{640, 640, 480}, {800, 1000, 600}, {1024, 768, 768}, {1386, 640, 640}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(view_->getWindow(), c.width, c.height);
        ASSERT_TRUE(view_->pollEvents());
        int w = 0, h = 0;
        SDL_GetWindowSize(view_->getWindow(), &w, &h);
        EXPECT_EQ(w, c.width) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.keptHeight) << c.width << "x" << c.height;
        EXPECT_EQ(Director::i().getFrameSize(), engine::Size(static_cast<float>(w), static_cast<float>(h)));
        // At 4:3 a height of 640 units shows 640 × 4 / 3 = 853.3 units across, so the bound leaves
        // a fraction for rounding.
        EXPECT_GE(Director::i().getVisibleSize().width, 853.0f) << c.width << "x" << c.height;
    }
}

}  // namespace
