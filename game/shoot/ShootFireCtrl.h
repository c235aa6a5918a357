#pragma once
// The range's two round touch buttons, breath and fire, with the breath gauge ("nodeFireCtrl").
//
// Breath: a press while the button is not locked starts a hold (BreathOn) and starts the gauge.
// The hold lasts until the gauge is full, which ends it (BreathOff) and locks the button until
// the gauge has gone out completely; lifting the finger does not end a hold (it only locks the
// button). Fire: a press fires at once, on touch down (Fire); firing needs no breath. Sliding a
// finger from the pressed breath button onto the fire button fires once and ends the breath
// button's pressed look; the hold goes on.
//
// Only the touch that pressed a button last (touchId) is followed for moves and lifts; a second
// finger on a button takes over. A point is on a button when its squared distance to the rest
// sprite's position ("sprBreathNorm", "sprFireNorm") is below (half that sprite's content
// width)^2.
//
// Made by ShootFireCtrlReader (its init registers ShootBreathReader for the nested gauge);
// configure() after loading. It listens to all touches at once while it is on screen (one
// listener for its life, paused by the dispatcher while it is off the screen). press/slide/lift
// are the entry points of the touch rules, for touches (fire-control space) and for other input
// that acts like a finger. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Touch;
}

namespace game {

class ShootBreath;

class ShootFireCtrl : public engine::Node {
public:
    enum Action : int { BreathOn = 0, BreathOff = 1, Fire = 2 };

    static ShootFireCtrl* create();
    bool init() override;
    const char* className() const override { return "ShootFireCtrl"; }

    /// Finds and configures the gauge "nodeBreath" (and becomes its onBreath), finds the four
    /// sprites "sprBreathNorm", "sprBreathHigh", "sprFireNorm", "sprFireHigh" and works out the
    /// buttons' radii. A missing rest sprite leaves its button untouchable.
    void configure();

    /// Told about breath and fire. Empty: dropped.
    std::function<void(ShootFireCtrl* sender, Action action)> onAction;

    // The touch rules (points in the fire control's space).
    /// A finger goes down: the breath button if it is there and not locked, else the fire button.
    void press(int touchId, engine::Vec2 point);
    /// The finger that pressed last moves: from the pressed breath button onto fire, fires once.
    void slide(int touchId, engine::Vec2 point);
    /// The finger that pressed last goes up: both buttons look at rest; the breath button locks
    /// if it was pressed.
    void lift(int touchId);

    /// The centres of the two buttons in the fire control's space (where a finger presses).
    engine::Vec2 breathCentre() const;
    engine::Vec2 fireCentre() const;

    ShootBreath* breath() const { return breath_; }
    bool isBreathLocked() const { return breathLocked_; }
    bool isBreathPressed() const;
    bool isFirePressed() const;

private:
    void onBreath(bool ready);
    bool onBreathButton(engine::Vec2 point) const;
    bool onFireButton(engine::Vec2 point) const;
    void showBreathPressed(bool pressed);
    void showFirePressed(bool pressed);
    void tell(Action action);

    ShootBreath* breath_ = nullptr;  // children from the layout; the tree owns them
    engine::Node* breathNorm_ = nullptr;
    engine::Node* breathHigh_ = nullptr;
    float breathRadiusSq_ = 0;
    bool breathLocked_ = false;
    engine::Node* fireNorm_ = nullptr;
    engine::Node* fireHigh_ = nullptr;
    float fireRadiusSq_ = 0;
    int touchId_ = -1;
};

class ShootFireCtrlReader : public WidgetReader<ShootFireCtrl, ShootFireCtrlReader> {
public:
    static constexpr const char* kName = "ShootFireCtrlReader";
};

}  // namespace game
