#pragma once
// The focus of keys and pads among the buttons of a screen or overlay: arrows (d-pad, stick)
// move it to the nearest button in that direction, Return (A) presses the focused one as a
// finger would (PlayControls::tap), and the focused button wears the FocusRing.
//
// The buttons that can take the focus are the layer's own (not those of an overlay laid over
// it): shown, enabled, touch-enabled and doing something when touched (Widget::hasListener),
// so the coin plate of the menu, which does nothing, is passed over. With nothing focused, the
// first move or press focuses the layer's first button in reading order (top to bottom, then
// left to right) without pressing it. The focus forgets a button that left the screen.
// Main thread only.

#include "engine/base/Ref.h"
#include "engine/ui/Widget.h"
#include "game/input/ControlMap.h"

namespace game {

class PlayControls;

class MenuFocus {
public:
    MenuFocus() = default;
    ~MenuFocus();
    MenuFocus(const MenuFocus&) = delete;
    MenuFocus& operator=(const MenuFocus&) = delete;

    /// Moves the focus in the direction (Up, Down, Left, Right) among the layer's buttons.
    void move(engine::Node* layer, ControlAction direction);
    /// Presses the focused button; with none, focuses the first one.
    void press(engine::Node* layer, PlayControls& fingers);
    /// Focuses the first button of the layer unless one of its buttons has the focus already.
    void show(engine::Node* layer);
    /// Takes the focus (and its ring) away.
    void clear();

    engine::ui::Widget* focused() const { return focused_.get(); }
    engine::Node* layer() const { return layer_; }

private:
    void focus(engine::ui::Widget* widget, engine::Node* layer);
    bool holds(engine::Node* layer) const;

    engine::RefPtr<engine::ui::Widget> focused_;
    engine::Node* layer_ = nullptr;  // compared only: the layer the focus was given in
};

}  // namespace game
