#pragma once
// The desktop window: an SDL window with its SdlRenderer (no vertical sync: the frame loop
// paces itself), drawn through an OverlayRenderer so the in-game dialogs show on top.
//
// Input, turned into the engine's terms:
// - the mouse is one finger (touch id 0) while its left button is held;
// - touch-screen fingers are touches with ids 1, 2, ... given to each finger while it is down;
// - positions are converted from window pixels to design space with
//   Director::convertFrameToDesign (the window's size follows resizing);
// - while a dialog shows, new touches and keys go to the dialog (see DialogOverlay);
// - typing reaches the attached text field (engine::ui::Keyboard): text input is switched on
//   only while a field is attached; Backspace deletes, Return gives the field up.
// - keys outside text fields and dialogs, and gamepads (SdlControls.h), go to ControlInput;
//   going to the background releases every key and pad button held (ControlInput::releaseAll).
// Lifecycle: hiding or minimising the window, or its losing the input focus, sends the
// application to the background (Application::applicationDidEnterBackground, which stops the
// frame loop); showing, restoring or focusing it again brings it back
// (applicationWillEnterForeground). A change is reported by pollEvents() once the pending events
// are handled, and only where they leave the window: a burst that hides and shows it again (as
// windows get while they are mapped) reports nothing.
// Resizing: the new drawing size goes to the director; the fixed-height design policy keeps the
// 640 units of height on screen and shows more or less width. A window narrower than 4:3 is
// given back the height of 4:3 at its width (kNarrowestWidthPart).
//
// Main thread only. SDL's video subsystem must be initialised before create().

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "desktop/SdlControls.h"
#include "engine/platform/View.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;

namespace engine {
class SdlRenderer;
}

namespace desktop {

class DialogOverlay;
class OverlayRenderer;

class DesktopView final : public engine::View {
public:
    /// The smallest window: half the 960 × 640 design, so that text stays readable and the
    /// screens' layouts (made for 3:2 and wider) still fit. A resize lays the shown screens
    /// out again (Director::setFrameSize).
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 320;
    /// The narrowest shape the window keeps, width to height: the screens are made for 4:3 (a
    /// tablet) and wider. Narrower, the fixed-height design would cut off both sides of the
    /// screens (the main menu's settings button lay outside a 640 × 640 window), so a window
    /// made narrower keeps its width and gets the height of this shape.
    static constexpr int kNarrowestWidthPart = 4;
    static constexpr int kNarrowestHeightPart = 3;

    /// Opens a resizable window titled `title` of rect's size times zoom (in screen points).
    /// nullptr (one log line) when SDL cannot make the window or its renderer. The overlay is
    /// not owned and must outlive the view.
    static std::unique_ptr<DesktopView> create(const std::string& title, const engine::Rect& rect, float zoom,
                                               DialogOverlay& overlay);
    /// A View::Factory that opens such windows.
    static engine::View::Factory factory(DialogOverlay& overlay);

    ~DesktopView() override;

    bool isReady() const override { return true; }
    engine::Renderer* getRenderer() override;
    /// Handles every pending SDL event; false once the user asked to quit (window closed).
    bool pollEvents() override;
    /// Handles one event; a change of foreground takes effect at the next pollEvents().
    void handleEvent(const SDL_Event& event);
    bool quitRequested() const { return quit_; }
    /// Tells the director too.
    void setFrameSize(engine::Size pixels) override;

    /// False between going to the background and coming back.
    bool isInForeground() const { return foreground_; }
    SDL_Window* getWindow() const { return window_; }
    /// The window's own SdlRenderer (screenshots, tests).
    engine::SdlRenderer& sdlRenderer() { return *renderer_; }

private:
    DesktopView(const std::string& title, engine::Size pixels, float zoom, SDL_Window* window,
                std::unique_ptr<engine::SdlRenderer> renderer, DialogOverlay& overlay);

    void onWindowEvent(const SDL_WindowEvent& event);
    void setForeground(bool foreground);
    void refreshFrameSize();
    /// Gives a window narrower than kNarrowestWidthPart : kNarrowestHeightPart that shape's
    /// height at its width; true when it did.
    bool keepNarrowestShape();
    /// Window coordinates (points, y down) to design space.
    engine::Vec2 toDesign(float x, float y) const;
    void pointerDown(int id, engine::Vec2 design);
    void pointerMove(int id, engine::Vec2 design);
    void pointerUp(int id, engine::Vec2 design, bool cancelled);
    int touchIdFor(std::int64_t fingerId);
    /// A key outside text fields and dialogs, to ControlInput.
    void forwardKey(const SDL_KeyboardEvent& key);

    SDL_Window* window_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<OverlayRenderer> overlayRenderer_;
    DialogOverlay& overlay_;
    bool quit_ = false;
    bool foreground_ = true;                   // as last reported to the application
    bool wantForeground_ = true;               // where the events handled so far leave the window
    std::map<int, engine::Vec2> gameTouches_;  // down in the game (last position): moves and ends go there
    std::set<int> dialogTouches_;              // ids that began on a dialog
    std::map<std::int64_t, int> fingers_;      // SDL finger id -> touch id while the finger is down
    Gamepads gamepads_;                        // plugged in and out while the window lives
};

}  // namespace desktop
