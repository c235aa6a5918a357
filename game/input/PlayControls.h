#pragma once
// Keys and pads acting as fingers on the race's and the range's widgets: every action here is
// a touch reported to engine::TouchInput at the place a finger would touch, so the widgets run
// their own touch rules (the endurance check of the force control, the breath button's lock,
// the joystick's 60-point limit) and the game's rules do not fork.
//
//   steer(stick, d)   a finger holds the joystick's knob ("nodeJoystick", Joystick) and
//                     drags it by d × 60 points (d of length 0..1, y up): the push the race
//                     reads grows with the square of the deflection, as for a finger; d = 0
//                     lets go. A knob the scene put back (Joystick::reset) is grabbed
//                     again; another joystick (the range after the race) is taken over.
//   hold(h, node, p)  a finger goes down on (or comes off) the point p of node: the force
//                     control's centre, the breath or the fire button.
//   tap(node)         a finger goes down and up at the node's centre in one frame (a button).
//
// The fingers have ids of their own (kFirstTouchId on), far from the platform's. Touches
// reported during the controls' turn are dispatched in the same frame. Main thread only.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/app/Joystick.h"

namespace game {

class PlayControls {
public:
    enum class Hold : int { Force = 0, Breath, Fire, Count };
    static constexpr int kFirstTouchId = 20000;

    PlayControls() = default;
    ~PlayControls();
    PlayControls(const PlayControls&) = delete;
    PlayControls& operator=(const PlayControls&) = delete;

    void steer(Joystick* stick, engine::Vec2 direction);
    void hold(Hold which, engine::Node* node, engine::Vec2 pointInNode, bool down);
    void tap(engine::Node* node);
    /// Lifts every finger (the held ones and the steering one).
    void releaseAll();

    bool isSteering() const { return stick_ != nullptr; }

private:
    void endSteer();

    engine::RefPtr<Joystick> stick_;  // the joystick our steering finger holds
    engine::Vec2 grabbed_;            // where the finger went down, in the joystick's space
    engine::Vec2 last_;               // where it was last reported, world space
    bool holding_[static_cast<int>(Hold::Count)] = {};
    engine::Vec2 holdAt_[static_cast<int>(Hold::Count)];
};

}  // namespace game
