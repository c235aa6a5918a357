#pragma once
// The thumb stick of the shooting range and of the race ("nodeJoystick"). A touch that begins
// on the knob ("sprCtrl") grabs it; while the finger moves, the knob follows the finger's
// offset from where the touch began, at most _kCtrlMagn (60) points from its rest position,
// and the owner is told the knob's position in the joystick's space; letting go puts the knob
// back and tells (0, 0). The layout puts the knob's rest position at the joystick's origin, so
// the reported position is the offset (length at most 60).
//
// Layouts name it by its reader's name, class "ShootJoystick" (ShootJoystickReader, the name the
// range gave it first). The owner calls configure() after loading and then sets onMove. It
// listens to all touches at once while it is on screen (scene-graph priority; one listener for
// its life, paused by the dispatcher while it is off the screen), so a joystick that comes back
// (the race after a range) hears each touch once. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

namespace game {

class Joystick : public engine::Node {
public:
    /// The largest knob offset, screen points.
    static constexpr float _kCtrlMagn = 60;  // NOLINT(readability-identifier-naming): the system's name

    static Joystick* create();
    bool init() override;
    const char* className() const override { return "Joystick"; }

    /// ctrlMagnSq = 3600; finds the knob "sprCtrl" and takes its position as its rest position.
    /// Without a knob the joystick never grabs a touch.
    void configure();
    /// Tells onMove (0, 0) if set, puts the knob back at its rest position and lets the
    /// grabbing touch go. The race scene calls it when the skier reaches a range.
    void reset();

    /// Told the knob's position on every move of the grabbing touch, and (0, 0) on release.
    /// An empty callable drops the reports.
    std::function<void(Joystick* sender, engine::Vec2 position)> onMove;
    /// The square of the largest knob offset, 3600 after configure() (0 before); the race scene
    /// normalises the offset with it.
    float ctrlMagnSq = 0;

    // The touch rules, as the listener calls them (points in world space). Public so that
    // other input (keys, a gamepad) can drive the knob the way a finger does.
    void touchesBegan(const std::vector<engine::Touch*>& touches);
    void touchesMoved(const std::vector<engine::Touch*>& touches);
    void touchesEnded(const std::vector<engine::Touch*>& touches);

    bool isActive() const { return active_; }
    engine::Sprite* knob() const { return knob_; }
    engine::Vec2 knobHome() const { return knobHome_; }

private:
    engine::Sprite* knob_ = nullptr;  // a child from the layout; the tree owns it
    bool active_ = false;
    engine::Vec2 touchStart_;
    engine::Vec2 knobHome_;
    int touchId_ = -1;
};

class ShootJoystickReader : public WidgetReader<Joystick, ShootJoystickReader> {
public:
    static constexpr const char* kName = "ShootJoystickReader";
};

}  // namespace game
