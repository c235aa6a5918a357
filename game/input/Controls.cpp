/*
 * Turns key, pad button, trigger and stick input into focus moves, button taps and held touches on
 * the current screen's widgets. A press finds the target, looks up the action for its context,
 * records it in held_ and carries it out; the release takes the action back from held_. Triggers
 * become presses and releases through two thresholds, while stick events are only stored.
 * onControlFrame() then reads held_ and the sticks to steer a race or range, or to move the menu
 * focus.
 */
#include "game/input/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "game/app/Joystick.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/app/Overlay.h"
#include "game/input/ControlTarget.h"
#include "game/race/TrackForceCtrl.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/state/Sound.h"

namespace game {

namespace {

using engine::ControlEvent;
using engine::PadAxis;
using Type = ControlEvent::Type;

// Tried in this order by back(): the first name with a pressable button wins, wherever that button
// lies in the layer.
constexpr const char* kBackButtons[] = {"butClose", "butResume", "butBack", "butCancel"};

bool isDirection(ControlAction action) {
    return action == ControlAction::Up || action == ControlAction::Down || action == ControlAction::Left ||
           action == ControlAction::Right;
}

// A button a finger could press now: shown, enabled and listening.
bool isPressable(const engine::ui::Widget* widget) {
    return widget && widget->isEnabled() && widget->isTouchEnabled() && widget->hasListener() &&
           isShown(widget);
}

// The layer's own pressable button of that name, or null.
engine::ui::Widget* ownButton(engine::Node* layer, const char* name) {
    engine::ui::Widget* found = nullptr;
    ControlTarget::forEachOwnNode(layer, [&](engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        // The walk cannot be stopped early, so the !found test keeps the first match in drawing
        // order.
        if (!found && node->getName() == name && isPressable(widget)) found = widget;
    });
    return found;
}

}  // namespace

// The input source holds a plain pointer to this object, so it must be taken out before the object
// goes.
Controls::~Controls() {
    if (attached_) engine::ControlInput::i().removeListener(this);
}

void Controls::attach() {
    if (attached_) return;
    engine::ControlInput::i().addListener(this);
    attached_ = true;
}

// --- events -----------------------------------------------------------------------------------

void Controls::onControlEvent(const ControlEvent& event) {
    switch (event.type) {
        case Type::KeyDown:
            // Keys use pad number -1, which keeps them apart from pad inputs when held_ is
            // searched.
            press(ControlInputId::of(event.key), -1, event.repeat);
            break;
        case Type::KeyUp:
            release(ControlInputId::of(event.key), -1);
            break;
        case Type::PadButtonDown:
            press(ControlInputId::of(event.button), event.pad, false);
            break;
        case Type::PadButtonUp:
            release(ControlInputId::of(event.button), event.pad);
            break;
        case Type::PadAxisMoved:
            onAxis(event.pad, event.axis, event.value);
            break;
        case Type::PadRemoved:
            forgetPad(event.pad);
            break;
        case Type::PadAdded:
            break;
    }
}

void Controls::press(const ControlInputId& input, int pad, bool repeat) {
    used_ = true;
    const ControlTarget target = ControlTarget::find();
    if (repeat) {
        // A held arrow keeps moving the menu focus; every other action happens once a press.
        auto found = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& h) { return h.input == input && h.pad == pad; });
        // The recorded action decides, but the context is the present one: an arrow held since the
        // race moves the focus once a pause overlay is up.
        if (found != held_.end() && isDirection(found->action) && target.context == ControlContext::Menu &&
            !target.blocked) {
            focus_.move(target.layer, found->action);
        }
        return;
    }
    const ControlAction action = ControlMap::actionOf(input, target.context);
    if (action == ControlAction::None) return;
    // Recorded even when the target is blocked, so a direction held through a scene change steers
    // as soon as the new screen accepts input.
    held_.push_back({input, pad, action});
    act(action, target, true);
}

void Controls::release(const ControlInputId& input, int pad) {
    auto found = std::find_if(held_.begin(), held_.end(),
                              [&](const Held& h) { return h.input == input && h.pad == pad; });
    if (found == held_.end()) return;
    // The action comes from the press, not from the present context. Shift pressed in the race
    // still lets go of the force control when a pause overlay, where Shift means nothing, has
    // opened meanwhile.
    const ControlAction action = found->action;
    held_.erase(found);
    act(action, ControlTarget::find(), false);
}

Controls::Stick& Controls::stickOf(int pad) {
    auto found = std::find_if(sticks_.begin(), sticks_.end(), [pad](const Stick& s) { return s.pad == pad; });
    if (found != sticks_.end()) return *found;
    sticks_.push_back(Stick{pad, {}, false});
    return sticks_.back();
}

void Controls::onAxis(int pad, PadAxis axis, float value) {
    if (axis == PadAxis::LeftX || axis == PadAxis::LeftY) {
        Stick& stick = stickOf(pad);
        (axis == PadAxis::LeftX ? stick.value.x : stick.value.y) = value;
        // Drift inside the dead zone does not count as use, so a pad lying idle does not bring up
        // the menu focus.
        if (stick.value.length() > ControlMap::kStickDeadZone) used_ = true;
        return;
    }
    // Only the race and range bindings are asked, so a trigger bound for menus alone would be
    // dropped here.
    if (ControlMap::actionOf(ControlInputId::of(axis), ControlContext::Race) == ControlAction::None &&
        ControlMap::actionOf(ControlInputId::of(axis), ControlContext::Range) == ControlAction::None) {
        return;  // not a trigger the game uses
    }
    auto pulled = std::find_if(pulled_.begin(), pulled_.end(),
                               [&](const Trigger& t) { return t.pad == pad && t.axis == axis; });
    // The gap between the thresholds stops a wavering trigger from firing repeatedly: 0.6 presses,
    // 0.4 changes nothing, 0.2 releases, and 0.4 after that does not press again.
    if (pulled == pulled_.end() && value > ControlMap::kTriggerDown) {
        pulled_.push_back({pad, axis});
        press(ControlInputId::of(axis), pad, false);
    } else if (pulled != pulled_.end() && value < ControlMap::kTriggerUp) {
        pulled_.erase(pulled);
        release(ControlInputId::of(axis), pad);
    }
}

void Controls::forgetPad(int pad) {
    sticks_.erase(
        std::remove_if(sticks_.begin(), sticks_.end(), [pad](const Stick& s) { return s.pad == pad; }),
        sticks_.end());
}

// --- actions ----------------------------------------------------------------------------------

void Controls::act(ControlAction action, const ControlTarget& target, bool down) {
    // Held actions leave before the blocked test below, because their release has to get through
    // even during a scene change.
    switch (action) {
        case ControlAction::Force:
        case ControlAction::Breath:
        case ControlAction::Fire:
            hold(action, target, down);
            return;
        default:
            break;
    }
    if (!down || target.blocked || !target.layer) return;
    switch (action) {
        case ControlAction::Up:
        case ControlAction::Down:
        case ControlAction::Left:
        case ControlAction::Right:
            if (target.context == ControlContext::Menu) focus_.move(target.layer, action);
            break;  // on the race and the range the held directions steer (onControlFrame)
        case ControlAction::Confirm:
            focus_.press(target.layer, fingers_);
            break;
        case ControlAction::Back:
            back(target);
            break;
        case ControlAction::Pause:
            // On an overlay the pause widget is null, which isPressable() answers with false.
            if (isPressable(target.controls.pause)) fingers_.tap(target.controls.pause);
            break;
        default:
            break;
    }
}

void Controls::hold(ControlAction action, const ControlTarget& target, bool down) {
    const PlayControls::Hold which = action == ControlAction::Force    ? PlayControls::Hold::Force
                                     : action == ControlAction::Breath ? PlayControls::Hold::Breath
                                                                       : PlayControls::Hold::Fire;
    // Letting go needs no widget and no target, so it works after the screen that was pressed has
    // gone.
    if (!down) {
        fingers_.hold(which, nullptr, {}, false);
        return;
    }
    if (target.blocked || !target.screen) return;
    if (action == ControlAction::Force) {
        TrackForceCtrl* force = target.controls.force;
        if (isShown(force)) fingers_.hold(which, force, engine::Vec2(0, 0), true);
        return;
    }
    ShootFireCtrl* fire = target.controls.fire;
    // isShown() is false for null, so this also guards the calls on fire below.
    if (!isShown(fire)) return;
    fingers_.hold(which, fire, action == ControlAction::Breath ? fire->breathCentre() : fire->fireCentre(),
                  true);
}

void Controls::back(const ControlTarget& target) {
    if (auto* overlay = dynamic_cast<Overlay*>(target.layer)) {
        // An overlay answers back as its contract says; one without such an answer stays.
        if (const std::optional<OverlayAction> answer = overlay->backAction()) {
            // answer() presses no button, so the click sound is played here; it comes first
            // because the owner may remove the overlay while answering.
            Sound::i()->playFx(Sound::FxButton);
            overlay->answer(*answer);
        }
        return;
    }
    for (const char* name : kBackButtons) {
        if (engine::ui::Widget* button = ownButton(target.layer, name)) {
            fingers_.tap(button);
            return;
        }
    }
    if (target.isOverlay()) return;  // an overlay without a way out answers nothing
    Navigator& navigator = *Navigator::i();
    // During a change the running scene may not show the stack's top yet, and a pop would then
    // remove a screen other than the one the player sees.
    if (target.screen != navigator.top()) return;
    // The last screen is never popped, as that would leave nothing to show; back asks about
    // leaving the game instead.
    if (navigator.size() > 1) {
        Sound::i()->playFx(Sound::FxButton);
        navigator.pop(Navigator::Animation::CrossFade);
    } else {
        askToLeave();
    }
}

void Controls::askToLeave() {
    if (leaveAsked_) return;
    const size_t before = NativeAlert::pendingCount();
    // Set before the alert is shown, so that an answer given from inside the call is not
    // overwritten afterwards.
    leaveAsked_ = true;
    NativeAlert::showWithCallback("Frostvale", kLeaveQuestion, "Нет", "Да", "", 0,
                                  [](int, NativeAlert::ButtonType button) {
                                      // Cleared for either answer, so a player who stays can be
                                      // asked again.
                                      Controls::i()->leaveAsked_ = false;
                                      if (button != NativeAlert::ButtonType::Positive) return;
                                      engine::logLine("[II] Leaving the game");
                                      engine::Director::i().end();
                                  });
    if (NativeAlert::pendingCount() == before) leaveAsked_ = false;  // not shown: it may be asked again
}

// --- every frame ------------------------------------------------------------------------------

engine::Vec2 Controls::steering() const {
    engine::Vec2 keys;
    for (const Held& h : held_) {
        if (h.action == ControlAction::Up) keys.y += 1;
        if (h.action == ControlAction::Down) keys.y -= 1;
        if (h.action == ControlAction::Left) keys.x -= 1;
        if (h.action == ControlAction::Right) keys.x += 1;
    }
    // Two keys for one direction count once and opposite keys cancel. Up with Right gives (1, 1),
    // which the division below turns into about (0.71, 0.71), so a diagonal is no stronger than a
    // straight push.
    keys = engine::Vec2(std::clamp(keys.x, -1.0f, 1.0f), std::clamp(keys.y, -1.0f, 1.0f));
    if (keys.length() > 0) return keys / keys.length();  // full push, eight directions
    engine::Vec2 stick;
    for (const Stick& s : sticks_) {
        // The pad's y grows downwards and the steering's upwards, hence the sign. With several
        // pads the strongest push wins; they are not added up.
        const engine::Vec2 v(s.value.x, -s.value.y);
        if (v.length() > stick.length()) stick = v;
    }
    if (stick.length() <= ControlMap::kStickDeadZone) return {};
    // Partial pushes keep their strength: (0.3, 0.4) stays at length 0.5, while a corner reading
    // of (1, 1) is cut to length 1.
    return stick.length() > 1 ? stick / stick.length() : stick;
}

void Controls::flickFocus(const ControlTarget& target) {
    for (Stick& s : sticks_) {
        const float ax = std::fabs(s.value.x), ay = std::fabs(s.value.y);
        // One push moves the focus one step: 0.7 moves it, easing to 0.4 does nothing, and only
        // with both axes below 0.3 can the next push count.
        if (s.flicked) {
            if (std::max(ax, ay) < ControlMap::kTriggerUp) s.flicked = false;
            continue;
        }
        if (std::max(ax, ay) < ControlMap::kStickFlick) continue;
        // Marked even when the target is blocked, so a stick pushed during a scene change does not
        // move the focus once the new screen is ready.
        s.flicked = true;
        // The longer axis decides, and equal ones count as vertical: (0.7, -0.7) means Up.
        const ControlAction direction = ax > ay ? (s.value.x > 0 ? ControlAction::Right : ControlAction::Left)
                                                : (s.value.y > 0 ? ControlAction::Down : ControlAction::Up);
        if (!target.blocked && target.layer) focus_.move(target.layer, direction);
    }
}

void Controls::onControlFrame() {
    // A player who only touches pays nothing here: the tree is looked at once keys or a pad
    // have been used.
    if (!used_ && !fingers_.isSteering()) return;
    const ControlTarget target = ControlTarget::find();
    if (target.context == ControlContext::Menu) {
        // Overlays have the Menu context too, so steering is dropped as soon as one covers the
        // race.
        fingers_.steer(nullptr, {});
        flickFocus(target);
        // Shown again every frame, since the layer may have changed since the last one.
        if (used_ && !target.blocked && target.layer) focus_.show(target.layer);
        return;
    }
    focus_.clear();
    Joystick* stick = target.blocked ? nullptr : target.controls.joystick;
    // A blocked target or a hidden joystick passes null, so held directions reach no widget until
    // the screen is usable again.
    fingers_.steer(isShown(stick) ? stick : nullptr, steering());
}

}  // namespace game
