#pragma once
// Keys and gamepads in the engine's own terms, whatever the platform calls them: the keys a
// game may bind, a gamepad's axes and buttons (laid out as the common console pad: A at the
// bottom of the four face buttons, B on the right), and one event record for all of them.
// Platform layers translate their codes into these (desktop/SdlControls.h; the Android back
// key becomes Key::Back). Plain values; any thread.

#include <cstdint>
#include <string>

namespace engine {

// clang-format off
enum class Key : uint8_t {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Return, Space, Backspace, Tab,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Back,  ///< the system's back key (Android)
    Count
};
// clang-format on

/// Sticks from −1 to 1 (x right, y DOWN, as pads report it); triggers from 0 (released) to 1.
enum class PadAxis : uint8_t { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

enum class PadButton : uint8_t {
    A = 0,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

struct ControlEvent {
    enum class Type : uint8_t {
        KeyDown,        ///< key; repeat = the platform's auto-repeat of a held key
        KeyUp,          ///< key
        PadButtonDown,  ///< pad, button
        PadButtonUp,    ///< pad, button
        PadAxisMoved,   ///< pad, axis, value
        PadAdded,       ///< pad
        PadRemoved,     ///< pad (its buttons were released and its axes centred just before)
    };
    Type type = Type::KeyDown;
    Key key = Key::Unknown;
    bool repeat = false;
    int pad = -1;  ///< the platform's id of the pad, unique while it is plugged in
    PadButton button = PadButton::A;
    PadAxis axis = PadAxis::LeftX;
    float value = 0;
};

/// "Escape", "Left Shift", "A", ... (the names keyboards print); "Unknown" for others.
const char* keyName(Key key);
/// "leftx", "righttrigger", ...; "a", "start", "dpup", ... (the common gamepad database names).
const char* padAxisName(PadAxis axis);
const char* padButtonName(PadButton button);

}  // namespace engine
