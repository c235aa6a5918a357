#pragma once
// The game's keyboard and gamepad controls: listens to engine::ControlInput and carries out the
// table of ControlMap on the screen shown (ControlTarget), through the widgets that touches
// drive. Which widgets those are, the screen says (SceneController::controls()):
//
// - race: the steering finger on the joystick (arrows / W A S D give a full push in eight
//   directions; the left stick gives its deflection, so the push grows with its square as for
//   a finger; the keys win while one is held), the force control held with Shift or the right
//   trigger, and the pause button pressed with Escape, P or Start;
// - range: the aim by the same joystick rules, the breath button pressed with B, Ctrl or the
//   left trigger (a press starts a hold exactly as a finger on it does), the fire button with
//   Space, Return or A, and the pause button;
// - menus and overlays: MenuFocus (arrows, d-pad and stick flicks move it, Return / A press),
//   and Back (Escape, the B button, Android's back key): an overlay answers its backAction()
//   (game/app/Overlay.h) with the button sound; on a screen it presses the screen's own close
//   or back button ("butClose", else "butResume", "butBack", "butCancel"), else the screen is
//   popped; on the main menu (the bottom of the stack) the native alert asks whether to leave
//   the game, and "Да" ends it (Director::end).
//
// A press is read in the place where it happens, and its release goes to the same action even
// when the place changed meanwhile, so nothing stays held. Once keys or a pad have been used,
// each new menu or overlay shows the focus on its first button. Nothing is pressed while a
// scene change runs or a loading overlay waits.
//
// Singleton (i()); attach() at launch starts listening. Main thread only.

#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Singleton.h"
#include "engine/event/ControlInput.h"
#include "game/input/ControlMap.h"
#include "game/input/MenuFocus.h"
#include "game/input/PlayControls.h"

namespace game {

struct ControlTarget;

class Controls final : public engine::ControlListener {
public:
    static Controls* i() { return &engine::Singleton<Controls>::get(); }
    /// For tests: stops listening, lets every finger go and forgets the state.
    static void resetForTests() { engine::Singleton<Controls>::resetForTests(); }

    ~Controls() override;
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    /// Starts listening to ControlInput (again harmless).
    void attach();

    void onControlEvent(const engine::ControlEvent& event) override;
    void onControlFrame() override;

    /// The steering wanted now (length 0..1, y up), from the held keys or the left stick.
    engine::Vec2 steering() const;
    const MenuFocus& focus() const { return focus_; }

    /// The question asked on the main menu's back.
    static constexpr const char* kLeaveQuestion = "Выйти из игры?";

private:
    friend class engine::Singleton<Controls>;
    Controls() = default;

    void press(const ControlInputId& input, int pad, bool repeat);
    void release(const ControlInputId& input, int pad);
    void onAxis(int pad, engine::PadAxis axis, float value);
    void forgetPad(int pad);
    void act(ControlAction action, const ControlTarget& target, bool down);
    void back(const ControlTarget& target);
    void hold(ControlAction action, const ControlTarget& target, bool down);
    void askToLeave();
    void flickFocus(const ControlTarget& target);

    struct Held {
        ControlInputId input;
        int pad;  // -1 for keys
        ControlAction action;
    };
    struct Stick {
        int pad;
        engine::Vec2 value;    // x right, y down, as the pad reports
        bool flicked = false;  // moved the focus; re-armed when back near the centre
    };
    struct Trigger {
        int pad;
        engine::PadAxis axis;
    };
    Stick& stickOf(int pad);
    std::vector<Held> held_;       // in the order pressed
    std::vector<Stick> sticks_;    // per pad that moved its left stick
    std::vector<Trigger> pulled_;  // triggers past kTriggerDown, until back below kTriggerUp
    PlayControls fingers_;
    MenuFocus focus_;
    bool attached_ = false;
    bool used_ = false;        // keys or a pad were used: menus show the focus
    bool leaveAsked_ = false;  // the leave question waits for its answer
};

}  // namespace game
