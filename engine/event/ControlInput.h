#pragma once
// Keys and gamepads, from the platform to the game. The platform (desktop window, headless
// driver, the Android back key, tests) reports presses, releases and stick moves at any time on
// the main thread; the Director delivers what was reported at the start of its next frame, in
// order, to every ControlListener, and then tells each listener that the frame's input is in
// (onControlFrame), so continuous controls can follow the held state.
//
// Reports are filtered against what is held, so listeners see consistent pairs: a key that is
// down is not pressed again (except as a repeat), a release of something that is not held is
// dropped, an axis report that does not change the value is dropped. releaseAll() — the window
// lost the focus — releases every held key and pad button and centres every axis, so nothing
// stays held while the game cannot hear its release. A pad that goes away releases its buttons
// and centres its axes before PadRemoved. Events reported while listeners are being told wait
// for the next frame. Listeners may add and remove listeners (themselves too) while told; a
// removed listener hears nothing more.
//
// Singleton through i(); main thread only. reset() forgets held state and pending reports
// (director reset in tests); listeners stay.

#include <array>
#include <map>
#include <vector>

#include "engine/event/Controls.h"

namespace engine {

class ControlListener {
public:
    virtual ~ControlListener() = default;
    /// One event, in the order reported.
    virtual void onControlEvent(const ControlEvent& event) = 0;
    /// Once a frame, after that frame's events (also when there were none).
    virtual void onControlFrame() {}
};

class ControlInput {
public:
    static ControlInput& i();

    void keyDown(Key key, bool repeat = false);
    void keyUp(Key key);
    void padAdded(int pad);
    void padRemoved(int pad);
    void padButton(int pad, PadButton button, bool down);
    /// value is clamped to the axis's range (sticks −1..1, triggers 0..1); NaN is dropped.
    void padAxis(int pad, PadAxis axis, float value);
    /// Releases everything held (keys, pad buttons, axes), as releases reported now.
    void releaseAll();

    /// What the reports so far hold (whether or not they were delivered yet).
    bool isKeyDown(Key key) const;
    size_t padCount() const { return pads_.size(); }

    /// Not owned; the listener must be removed before it goes.
    void addListener(ControlListener* listener);
    void removeListener(ControlListener* listener);

    /// Delivers every pending report, then onControlFrame to every listener. Not re-entrant.
    void dispatchPending();
    /// Forgets held state and pending reports. Not from a listener.
    void reset();

private:
    struct Pad {
        std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
        std::array<float, static_cast<size_t>(PadAxis::Count)> axes{};
    };
    void push(const ControlEvent& event) { pending_.push_back(event); }
    void releasePad(int pad, Pad& state);

    std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
    std::map<int, Pad> pads_;  // by the platform's pad id, while plugged in
    std::vector<ControlEvent> pending_;
    std::vector<ControlEvent> dispatching_;    // capacity reused
    std::vector<ControlListener*> listeners_;  // null entries are swept after a dispatch
    bool inDispatch_ = false;
};

}  // namespace engine
