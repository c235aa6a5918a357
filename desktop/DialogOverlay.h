#pragma once
// The desktop's in-game dialogs: message boxes and alerts drawn inside the game window, over
// whatever scene runs, while the frame loop goes on. One dialog shows at a time; more wait in
// order. A dialog is modal: while it shows, new touches go to it and not to the game (touches
// that began before it appeared still reach the game, so none is left half-done), and typing
// goes nowhere. A button is chosen by a click or tap on it, Return (the default button) or
// Escape (the cancel button).
//
// The look is the game's own panel: the small panel's Snow card with its Glacier title band
// (res/img/Common/panel_small.png, stretched to the text), the title in Snow on the band, the
// text in Night, the dialog buttons of the screens (img/Common/btn.png); a plain box stands in
// for a picture that cannot be loaded.
//
// The dialog is not part of the scene graph: OverlayRenderer draws it after the scene, at the
// end of each frame, so scene changes and transitions never remove or cover it.
// Main thread only; a button's action runs from the input handling, outside any tree walk, and
// may queue another dialog.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
class Renderer;
}  // namespace engine

namespace desktop {

class DialogOverlay {
public:
    struct Button {
        std::string title;
        std::function<void()> onChosen;  ///< may be empty; runs after the dialog closed
    };
    struct Dialog {
        std::string title;
        std::string text;
        std::vector<Button> buttons;  ///< shown left to right; at least one is added if empty
        int defaultButton = 0;        ///< chosen by Return
        int cancelButton = 0;         ///< chosen by Escape
    };

    DialogOverlay();
    ~DialogOverlay();
    DialogOverlay(const DialogOverlay&) = delete;
    DialogOverlay& operator=(const DialogOverlay&) = delete;

    /// Queues a dialog (shown at once when none is showing). A dialog without buttons gets "OK".
    void push(Dialog dialog);
    bool isShowing() const { return !queue_.empty(); }
    size_t queuedCount() const { return queue_.size(); }
    /// The dialog on screen, or nullptr.
    const Dialog* front() const { return queue_.empty() ? nullptr : &queue_.front(); }

    /// Draws the front dialog over the frame, sized to the director's visible size.
    void draw(engine::Renderer& renderer);

    /// A press and a release at a design-space point (y up). A button is chosen when both fall
    /// on it. False when no dialog shows (the game gets the touch).
    bool press(engine::Vec2 design);
    bool release(engine::Vec2 design);
    /// Return and Escape. False when no dialog shows.
    bool confirm();
    bool cancel();
    /// Closes the front dialog as if button index had been chosen (out of range: closes it with
    /// no action).
    void choose(int index);

    /// The design-space rectangle of button index of the front dialog (after a draw, or
    /// computed now); empty when there is none. For tests and hit testing.
    engine::Rect buttonRect(int index);

private:
    void rebuild();

    std::deque<Dialog> queue_;
    engine::RefPtr<engine::Node> root_;  // the front dialog's nodes, rebuilt when it changes
    std::vector<engine::Rect> buttonRects_;
    engine::Size builtFor_;  // the visible size the nodes were laid out for
    bool dirty_ = true;
    int pressed_ = -1;  // the button a press began on
};

}  // namespace desktop
