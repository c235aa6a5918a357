#pragma once
// What a screen lets the keys and the gamepad drive: the kind of place it is and, on the race
// and the range, the widgets a finger would touch there. Each screen says it (SceneController::
// controls(), as it says its music loop), so the controls never search the node tree or look a
// widget up by its name. Plain data; main thread only (the pointers are the screen's widgets,
// owned by its tree).

namespace engine::ui {
class Widget;
}

namespace game {

class ShootFireCtrl;
class Joystick;
class TrackForceCtrl;

/// Where the player is: what the actions of the control table reach.
enum class ControlContext : int { Menu = 0, Race, Range };

struct ScreenControls {
    ControlContext context = ControlContext::Menu;
    Joystick* joystick = nullptr;         ///< race and range: the stick that steers or aims
    TrackForceCtrl* force = nullptr;      ///< race: the force control
    ShootFireCtrl* fire = nullptr;        ///< range: the breath and fire buttons
    engine::ui::Widget* pause = nullptr;  ///< race and range: the pause button
};

}  // namespace game
