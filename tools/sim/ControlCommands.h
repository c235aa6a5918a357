#pragma once
// The driver's key and gamepad commands (docs/driver.md), reported to engine::ControlInput as
// the window reports real ones; they take effect at the next frame:
//
//   keydown KEY            a key goes down (SDL's key names: Escape, Up, W, Space, Return,
//   keyup KEY              Left Shift, ...); keyup lets it go
//   pad AXIS VALUE         the driver's gamepad (pad 0) moves an axis to VALUE (sticks −1..1,
//                          y down; triggers 0..1); SDL's names: leftx, lefty, righttrigger, ...
//   padbutton BUTTON 0|1   a button of that pad goes down (1) or up (0): a, b, start, dpup, ...
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace sim {

/// The pad id the driver's commands use.
constexpr int kDriverPad = 0;

/// How the autopilot steers: fingers on the joystick, the arrow keys, or the pad's left stick.
enum class SteerBy { Touch, Keys, Pad };

/// Steers with keys or the driver's pad as a player would: Keys holds the arrow keys nearest to
/// the direction (eight directions, full push), Pad puts the left stick at the direction (y up
/// on the screen, so the stick's y is its negation). A zero direction lets go. Touch does
/// nothing here.
void steerWith(SteerBy by, engine::Vec2 direction);

/// Runs one of the commands above. False when `name` is not one of them (handled = false) or
/// its arguments are wrong (handled = true, error says why).
bool runControlCommand(const std::string& name, const std::string& rest, bool& handled, std::string& error);

}  // namespace sim
