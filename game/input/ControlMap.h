#pragma once
// The one table of the game's keyboard and gamepad controls: in each place, which key, pad
// button, trigger or stick means which action. The settings screen shows describe(), made from
// this table; docs/controls.md shows the same for players. Controls (Controls.h) carries the
// actions out on the same widgets that touches drive.
//
//   where   action   keys                          gamepad
//   race    steer    arrows, W A S D               left stick (push grows with deflection)
//           force    Left/Right Shift              right trigger
//           pause    Escape, P                     Start
//   range   aim      arrows, W A S D               left stick
//           breath   B, Left/Right Ctrl            left trigger
//           fire     Space, Return                 A
//           pause    Escape, P                     Start
//   menus   focus    arrows                        d-pad, left stick
//           press    Return                        A
//           back     Escape (Android: Back)        B
//
// Plain data; any thread.

#include <string>
#include <vector>

#include "engine/event/Controls.h"
#include "game/app/ScreenControls.h"

namespace game {

enum class ControlAction : int {
    Up = 0,
    Down,
    Left,
    Right,
    Confirm,  ///< press the focused button
    Back,     ///< leave the screen, or answer an overlay with its close button
    Pause,    ///< pause the race or the range
    Force,    ///< hold the race's force control
    Breath,   ///< start a breath hold on the range
    Fire,     ///< fire on the range
    None
};

/// One physical input.
struct ControlInputId {
    enum class Kind { Key, Button, Axis };
    Kind kind = Kind::Key;
    engine::Key key = engine::Key::Unknown;
    engine::PadButton button = engine::PadButton::A;
    engine::PadAxis axis = engine::PadAxis::LeftX;  ///< a trigger, or the left stick (LeftX)

    static ControlInputId of(engine::Key key) { return {Kind::Key, key, {}, {}}; }
    static ControlInputId of(engine::PadButton button) { return {Kind::Button, {}, button, {}}; }
    static ControlInputId of(engine::PadAxis axis) { return {Kind::Axis, {}, {}, axis}; }
    bool operator==(const ControlInputId& o) const {
        return kind == o.kind && (kind == Kind::Key      ? key == o.key
                                  : kind == Kind::Button ? button == o.button
                                                         : axis == o.axis);
    }
};

/// A line of the table: in `context`, `input` means `action`. `label` names the input for
/// players (inputs that share a label are shown once: "Стрелки" for the four arrows).
struct ControlBinding {
    ControlContext context;
    ControlAction action;
    ControlInputId input;
    const char* label;
};

class ControlMap {
public:
    /// A trigger counts as pressed above this and as released again below kTriggerUp.
    static constexpr float kTriggerDown = 0.5f;
    static constexpr float kTriggerUp = 0.3f;
    /// Stick deflections below this (in length) are taken as the stick at rest.
    static constexpr float kStickDeadZone = 0.15f;
    /// A stick pushed past this along an axis moves the menu focus once, and again after it
    /// came back below kTriggerUp.
    static constexpr float kStickFlick = 0.6f;

    /// The whole table, in the order describe() shows it.
    static const std::vector<ControlBinding>& bindings();
    /// What the input means in the context; None when nothing.
    static ControlAction actionOf(const ControlInputId& input, ControlContext context);
    /// The controls as the settings screen shows them: each place, then one line per action
    /// with the labels of its inputs.
    static std::string describe();
};

}  // namespace game
