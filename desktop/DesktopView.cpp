/*
 * Runs the game's window: it feeds SDL events to the dialogs, the attached text field or the game,
 * and keeps the director's frame size in step with the drawing surface. pollEvents() drains the
 * queue through handleEvent(), which only notes a wish for foreground or background;
 * setForeground() then acts on the last wish. A pointer is given to the dialog or to the game when
 * it goes down and stays with that side until it comes up. The two touch collections record this,
 * so pointer handling must keep an id in at most one of them.
 */
#include "desktop/DesktopView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "desktop/DialogOverlay.h"
#include "desktop/OverlayRenderer.h"
#include "engine/base/Log.h"
#include "engine/event/ControlInput.h"
#include "engine/event/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Keyboard.h"

namespace desktop {
namespace {

constexpr int kMouseTouchId = 0;

bool isReturn(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_RETURN2 || key == SDLK_KP_ENTER;
}

}  // namespace

std::unique_ptr<DesktopView> DesktopView::create(const std::string& title, const engine::Rect& rect,
                                                 float zoom, DialogOverlay& overlay) {
    // A zoom of zero or less counts as 1. The sizes below are rounded, not cut: 960 wide at a zoom
    // of 0.67 is 643.2 and gives 643.
    const float scale = zoom > 0 ? zoom : 1.0f;
    const int width = static_cast<int>(std::lround(rect.size.width * scale));
    const int height = static_cast<int>(std::lround(rect.size.height * scale));
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        engine::log("[EE] Can't open the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
    // No vertical sync: the frame loop holds the game's interval whatever the display's rate.
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createForWindow(window, false);
    if (!renderer) {
        // No view exists yet to own the window, so it is destroyed here; from the constructor on,
        // the destructor does it.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The view starts with the size in pixels, not in window points: a window 960 points wide may
    // have a surface of 1920 pixels.
    const engine::Size pixels = renderer->getOutputSize();
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<DesktopView>(
        new DesktopView(title, pixels, scale, window, std::move(renderer), overlay));
}

engine::View::Factory DesktopView::factory(DialogOverlay& overlay) {
    // The overlay is captured by reference, so it must outlive the factory as well as the views it
    // opens.
    return [&overlay](const std::string& title, const engine::Rect& rect,
                      float zoom) -> std::unique_ptr<engine::View> {
        return create(title, rect, zoom, overlay);
    };
}

DesktopView::DesktopView(const std::string& title, engine::Size pixels, float zoom, SDL_Window* window,
                         std::unique_ptr<engine::SdlRenderer> renderer, DialogOverlay& overlay)
    : View(title, pixels, zoom),
      window_(window),
      renderer_(std::move(renderer)),
      overlayRenderer_(std::make_unique<OverlayRenderer>(*renderer_, overlay)),
      overlay_(overlay) {
    // SDL starts with text input on; the keyboard is only wanted while a field is attached.
    SDL_StopTextInput();
    engine::ui::Keyboard::i().setVisibilityListener([](bool open) {
        if (open) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
}

DesktopView::~DesktopView() {
    // The listener sits in the shared keyboard, not in this view, so it has to be taken out by
    // hand.
    engine::ui::Keyboard::i().setVisibilityListener(nullptr);
    // The overlay renderer was built on a reference to *renderer_, so it goes first.
    overlayRenderer_.reset();
    renderer_.reset();  // before its window
    SDL_DestroyWindow(window_);
}

engine::Renderer* DesktopView::getRenderer() {
    return overlayRenderer_.get();
}

void DesktopView::setFrameSize(engine::Size pixels) {
    // The view and the director must hold the same size: toDesign() scales to the view's frame
    // size, then has the director convert from frame to design space.
    View::setFrameSize(pixels);
    engine::Director::i().setFrameSize(pixels);
}

bool DesktopView::keepNarrowestShape() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // Compares width / height with 4 / 3 by cross-multiplying, which avoids fractions. A 640 × 640
    // window gives 1920 against 2560 and is too narrow; its new height is 640 * 3 / 4 = 480. The
    // resize that follows compares 1920 with 1920 and stops here. The division rounds down, so an
    // odd width cannot start an endless chain of resizes either.
    if (width <= 0 || width * kNarrowestHeightPart >= height * kNarrowestWidthPart) return false;
    SDL_SetWindowSize(window_, width,
                      std::max(kMinHeight, width * kNarrowestHeightPart / kNarrowestWidthPart));
    return true;
}

void DesktopView::refreshFrameSize() {
    const engine::Size pixels = renderer_->getOutputSize();
    // An empty surface is ignored and the last usable size stays. The comparison spares the
    // director a second layout when SDL sends both RESIZED and SIZE_CHANGED for one change.
    if (pixels.width > 0 && pixels.height > 0 && pixels != getFrameSize()) setFrameSize(pixels);
}

bool DesktopView::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    // Window events come in bursts (hidden and shown again while the window is mapped, focus
    // lost and regained): only where the burst leaves the window counts.
    setForeground(wantForeground_);
    // A quit does not cut the loop short: the events behind it are still handled and the
    // foreground is settled. Nothing clears quit_, so later calls return false too.
    return !quit_;
}

engine::Vec2 DesktopView::toDesign(float x, float y) const {
    // Mouse positions come in window points; the drawing surface may have more pixels (HiDPI).
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const engine::Size frame = getFrameSize();
    // With a window 960 points wide and a frame of 1920 pixels, sx is 2 and a click at x = 100
    // becomes frame pixel 200. A window size of zero falls back to a factor of 1 instead of
    // dividing by it.
    const float sx = windowW > 0 ? frame.width / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? frame.height / static_cast<float>(windowH) : 1.0f;
    return engine::Director::i().convertFrameToDesign(engine::Vec2(x * sx, y * sy));
}

void DesktopView::pointerDown(int id, engine::Vec2 design) {
    if (gameTouches_.count(id) || dialogTouches_.count(id)) return;  // already down
    // press() returns true whenever a dialog shows, even for a point beside its buttons, so the
    // game never sees a touch that starts then.
    if (overlay_.press(design)) {
        dialogTouches_.insert(id);
        return;
    }
    gameTouches_[id] = design;
    engine::TouchInput::i().touchBegan(id, design);
}

void DesktopView::pointerMove(int id, engine::Vec2 design) {
    auto found = gameTouches_.find(id);
    // Drops the moves of touches held by a dialog, which needs only the press and the release, and
    // of fingers that are not down here.
    if (found == gameTouches_.end()) return;
    found->second = design;
    engine::TouchInput::i().touchMoved(id, design);
}

void DesktopView::pointerUp(int id, engine::Vec2 design, bool cancelled) {
    // The side that got the press gets the release, whatever shows by now. A touch begun on a
    // dialog that has since closed ends here without reaching the game, and one begun in the game
    // ends there even under a new dialog.
    if (dialogTouches_.erase(id)) {
        if (!cancelled) (void)overlay_.release(design);
        return;
    }
    // An id in neither collection has no press to end, as after setForeground() has cleared them.
    if (!gameTouches_.erase(id)) return;
    if (cancelled) {
        engine::TouchInput::i().touchCancelled(id, design);
    } else {
        engine::TouchInput::i().touchEnded(id, design);
    }
}

int DesktopView::touchIdFor(std::int64_t fingerId) {
    auto found = fingers_.find(fingerId);
    if (found != fingers_.end()) return found->second;
    // The smallest id not in use, so ids stay small however many fingers came and went.
    int id = kMouseTouchId + 1;
    // The map is ordered by SDL's finger id, not by touch id, so each step up starts the search
    // again: an entry already passed may hold the new number. With 1 and 3 in use, 1 is taken, 2
    // is found nowhere and is returned.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [finger, used] : fingers_) {
            if (used == id) {
                ++id;
                taken = true;
                break;
            }
        }
    }
    fingers_[fingerId] = id;
    return id;
}

void DesktopView::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            wantForeground_ = false;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            wantForeground_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(window_)) onWindowEvent(event.window);
            break;

        // The mouse is touch 0; mouse events that SDL makes up from fingers are left out, the
        // fingers arrive on their own.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                pointerDown(kMouseTouchId,
                            toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK)) {
                pointerMove(kMouseTouchId,
                            toDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                pointerUp(kMouseTouchId,
                          toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                          false);
            }
            break;

        // Fingers report normalised positions (0..1 of the window).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Multiplying by the frame size gives frame pixels at once, so the point-to-pixel
            // scaling of toDesign() is not applied: 0.5 across a frame of 1920 is pixel 960.
            const engine::Size frame = getFrameSize();
            const engine::Vec2 design = engine::Director::i().convertFrameToDesign(
                engine::Vec2(event.tfinger.x * frame.width, event.tfinger.y * frame.height));
            const int id = touchIdFor(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                pointerDown(id, design);
            } else if (event.type == SDL_FINGERMOTION) {
                pointerMove(id, design);
            } else {
                pointerUp(id, design, false);
                // Freed only after pointerUp() has used the id; the next finger down may then get
                // it.
                fingers_.erase(event.tfinger.fingerId);
            }
            break;
        }

        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            // A key press goes to the first taker: the dialog, then the open text field, then the
            // game. Every key is swallowed while a dialog shows, including those it has no use
            // for.
            if (overlay_.isShowing()) {
                // Without this, holding Return would answer one queued dialog after another.
                if (event.key.repeat) break;
                if (isReturn(key) || key == SDLK_SPACE) (void)overlay_.confirm();
                if (key == SDLK_ESCAPE) (void)overlay_.cancel();
                break;
            }
            engine::ui::Keyboard& keyboard = engine::ui::Keyboard::i();
            if (!keyboard.isOpen()) {
                forwardKey(event.key);
                break;
            }
            // Only keys that produce no text are handled here; characters arrive as SDL_TEXTINPUT.
            // Other keys are not forwarded, so typing does not steer the game.
            if (key == SDLK_BACKSPACE) keyboard.deleteBackward();  // repeats too, as held keys do
            if (isReturn(key) && !event.key.repeat) keyboard.pressReturn();
            break;
        }
        case SDL_KEYUP:
            forwardKey(event.key);  // always: a key pressed before a dialog opened comes up
            break;
        case SDL_TEXTINPUT:
            if (!overlay_.isShowing()) engine::ui::Keyboard::i().insertText(event.text.text);
            break;
        default:
            (void)gamepads_.handleEvent(event);
            break;
    }
}

void DesktopView::forwardKey(const SDL_KeyboardEvent& key) {
    const std::optional<engine::Key> mapped = keyFromSdl(key.keysym.sym);
    // Keys without a counterpart in the engine are dropped.
    if (!mapped) return;
    engine::ControlInput& input = engine::ControlInput::i();
    if (key.type == SDL_KEYDOWN) {
        input.keyDown(*mapped, key.repeat != 0);
    } else {
        input.keyUp(*mapped);
    }
}

void DesktopView::onWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            (void)keepNarrowestShape();  // the size it asks for comes as an event of its own
            refreshFrameSize();
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            wantForeground_ = false;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            // The event alone is not enough: a window can gain focus or be shown while it is still
            // minimised, so its present state decides.
            const Uint32 flags = SDL_GetWindowFlags(window_);
            if (!(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) wantForeground_ = true;
            break;
        }
        default:
            break;
    }
}

void DesktopView::setForeground(bool foreground) {
    // pollEvents() calls this each time, so only a real change may pass.
    if (foreground == foreground_) return;
    foreground_ = foreground;
    engine::Application* app = engine::Application::getInstance();
    if (!foreground) {
        // Keys and pad buttons held while the window goes away may never come up here.
        engine::ControlInput::i().releaseAll();
        // Fingers held while the window goes away will never come up: end them as cancelled.
        const std::map<int, engine::Vec2> held = gameTouches_;
        for (const auto& [id, last] : held) pointerUp(id, last, true);
        // Dialog touches are forgotten without a release, so no button is chosen. A late release
        // finds its id nowhere and does nothing.
        dialogTouches_.clear();
        fingers_.clear();
    }
    engine::log("[II] Window %s", foreground ? "back in the foreground" : "in the background");
    // The state is updated and the input let go even when there is no application to tell. When
    // there is one, it hears of the background only after its keys and touches have ended.
    if (!app) return;
    if (foreground) {
        app->applicationWillEnterForeground();
    } else {
        app->applicationDidEnterBackground();
    }
}

}  // namespace desktop
