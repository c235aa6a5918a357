/*
 * Turns raw key and pad reports into a queue of consistent events and hands that queue to the
 * listeners in one go. Each report is checked against the held state in keys_ or pads_, which is
 * updated at once, and the resulting event goes to pending_. dispatchPending later swaps that
 * queue out and walks it, so the held state can be ahead of what listeners have been told: a press
 * and release between two dispatches arrive as two events while isKeyDown already answers false.
 */
#include "engine/event/ControlInput.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Singleton.h"

namespace engine {

namespace {

bool isTrigger(PadAxis axis) {
    return axis == PadAxis::TriggerLeft || axis == PadAxis::TriggerRight;
}

ControlEvent keyEvent(ControlEvent::Type type, Key key, bool repeat) {
    ControlEvent event;
    event.type = type;
    event.key = key;
    event.repeat = repeat;
    return event;
}

// The other fields keep their defaults; releasePad relies on value being 0 for its centring
// events.
ControlEvent padEvent(ControlEvent::Type type, int pad) {
    ControlEvent event;
    event.type = type;
    event.pad = pad;
    return event;
}

}  // namespace

ControlInput& ControlInput::i() {
    return Singleton<ControlInput>::get();
}

void ControlInput::keyDown(Key key, bool repeat) {
    if (key == Key::Unknown || key >= Key::Count) return;
    bool& held = keys_[static_cast<size_t>(key)];
    if (held && !repeat) return;
    if (!held && repeat) repeat = false;  // a repeat of a key we never saw go down is its press
    held = true;
    push(keyEvent(ControlEvent::Type::KeyDown, key, repeat));
}

void ControlInput::keyUp(Key key) {
    if (key == Key::Unknown || key >= Key::Count) return;
    bool& held = keys_[static_cast<size_t>(key)];
    if (!held) return;
    held = false;
    push(keyEvent(ControlEvent::Type::KeyUp, key, false));
}

// The range check guards the array index. Unknown reads false because keyDown never marks it.
bool ControlInput::isKeyDown(Key key) const {
    return key < Key::Count && keys_[static_cast<size_t>(key)];
}

void ControlInput::padAdded(int pad) {
    if (pads_.count(pad)) return;
    pads_[pad] = Pad{};
    push(padEvent(ControlEvent::Type::PadAdded, pad));
}

void ControlInput::padRemoved(int pad) {
    auto found = pads_.find(pad);
    if (found == pads_.end()) return;
    // Must come before the erase: it works on the map entry by reference, and its releases have to
    // be queued ahead of PadRemoved.
    releasePad(pad, found->second);
    pads_.erase(found);
    push(padEvent(ControlEvent::Type::PadRemoved, pad));
}

void ControlInput::padButton(int pad, PadButton button, bool down) {
    if (button >= PadButton::Count) return;
    if (!pads_.count(pad)) padAdded(pad);  // a platform may report before it announces
    bool& held = pads_[pad].buttons[static_cast<size_t>(button)];
    if (held == down) return;
    held = down;
    ControlEvent event =
        padEvent(down ? ControlEvent::Type::PadButtonDown : ControlEvent::Type::PadButtonUp, pad);
    event.button = button;
    push(event);
}

void ControlInput::padAxis(int pad, PadAxis axis, float value) {
    // NaN has to go before the comparison below: it equals nothing, so every such report would
    // count as a change.
    if (axis >= PadAxis::Count || std::isnan(value)) return;
    // A trigger report of -0.2 becomes 0, which equals the resting value and so queues nothing.
    value = std::clamp(value, isTrigger(axis) ? 0.0f : -1.0f, 1.0f);
    if (!pads_.count(pad)) padAdded(pad);
    float& held = pads_[pad].axes[static_cast<size_t>(axis)];
    if (held == value) return;
    held = value;
    ControlEvent event = padEvent(ControlEvent::Type::PadAxisMoved, pad);
    event.axis = axis;
    event.value = value;
    push(event);
}

void ControlInput::releasePad(int pad, Pad& state) {
    for (size_t b = 0; b < state.buttons.size(); ++b) {
        if (!state.buttons[b]) continue;
        state.buttons[b] = false;
        ControlEvent event = padEvent(ControlEvent::Type::PadButtonUp, pad);
        event.button = static_cast<PadButton>(b);
        push(event);
    }
    for (size_t a = 0; a < state.axes.size(); ++a) {
        if (state.axes[a] == 0) continue;
        state.axes[a] = 0;
        ControlEvent event = padEvent(ControlEvent::Type::PadAxisMoved, pad);
        event.axis = static_cast<PadAxis>(a);
        push(event);
    }
}

void ControlInput::releaseAll() {
    for (size_t k = 0; k < keys_.size(); ++k) {
        if (keys_[k]) keyUp(static_cast<Key>(k));
    }
    // releasePad changes entries but never adds or erases one, so the loop over the map stays
    // valid.
    for (auto& [pad, state] : pads_) releasePad(pad, state);
}

void ControlInput::addListener(ControlListener* listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void ControlInput::removeListener(ControlListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) return;
    // Erasing during a dispatch would shift later listeners down under the running index, so one
    // would be skipped and the saved count would reach past the end.
    if (inDispatch_) {
        *found = nullptr;  // swept after the dispatch
    } else {
        listeners_.erase(found);
    }
}

void ControlInput::dispatchPending() {
    if (inDispatch_) return;
    inDispatch_ = true;
    // Reports made by listeners now go into the other vector, so the one being walked is never
    // reallocated.
    dispatching_.swap(pending_);
    // Listeners added meanwhile hear from the next frame on: walk the ones there now.
    const size_t count = listeners_.size();
    for (const ControlEvent& event : dispatching_) {
        // Indexed rather than iterated, because addListener may reallocate the vector. The null
        // check is repeated for every event, as an earlier call may have removed this listener.
        for (size_t l = 0; l < count; ++l) {
            if (listeners_[l]) listeners_[l]->onControlEvent(event);
        }
    }
    for (size_t l = 0; l < count; ++l) {
        if (listeners_[l]) listeners_[l]->onControlFrame();
    }
    dispatching_.clear();
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
    inDispatch_ = false;
}

// Queues no releases, so listeners are not told that held keys and pads are gone.
void ControlInput::reset() {
    keys_.fill(false);
    pads_.clear();
    pending_.clear();
}

}  // namespace engine
