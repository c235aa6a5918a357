#pragma once
// What the sign-in and registration screens share: a pane of text fields that slides up while
// a field has the keyboard, so the field stays above it, and the go button's way of closing the
// keyboard before it acts.
//
// Every field gets its tag, centred text, a placeholder of white at alpha 127 and the form's
// handler. The handler (only while handling is on) removes every space from the field's text,
// and on AttachWithIme slides the pane to (0, tag x 100 + 60) over 1/3 s and remembers the tag;
// on DetachWithIme of the remembered field slides it back to (0, 0) and forgets it (-1).
//
// The form's own checks of what the player typed come before any request: checkEmail() and the
// password rules give the message to show, or "" when the text is fine.
//
// Held by value by its screen; the pane and fields belong to the screen's node tree, which
// outlives the form. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/TextField.h"

namespace engine {
class Node;
}

namespace game {

class AuthForm {
public:
    static constexpr float kSlideTime = 1.0f / 3.0f;
    /// The shortest password an account may have, in characters.
    static constexpr int kMinPasswordLength = 6;

    /// The pane that slides (nullptr: the screen's layout is missing; every call is then safe).
    void setPane(engine::Node* pane) { pane_ = pane; }
    engine::Node* pane() const { return pane_; }
    /// The field called name inside the pane, set up with tag; nullptr when the layout has none.
    engine::ui::TextField* addField(const char* name, int tag);

    /// The text-field handler of every field (see above).
    void onTextField(engine::ui::TextField* field, engine::ui::TextField::EventType event);
    /// The tag of the field being edited, -1 when none.
    int editingTag() const { return editingTag_; }
    bool handling() const { return handling_; }

    /// The go button: runs step at once when no field is being edited; otherwise turns handling
    /// off, detaches every field, hides the keyboard, slides the pane home and runs step after
    /// the slide. Either way the step starts with the tag forgotten and handling on again.
    void submit(std::function<void()> step);

    /// A field's text ("" when the field is missing).
    static std::string textOf(const engine::ui::TextField* field);

    /// "" for an e-mail address (one "@" with text before it and a dotted domain after it, no
    /// spaces), else the message that says what is wrong.
    static std::string checkEmail(const std::string& email);
    /// "" for a password of at least kMinPasswordLength characters that equals repeat.
    static std::string checkNewPassword(const std::string& password, const std::string& repeat);

private:
    void slideTo(float y);

    engine::Node* pane_ = nullptr;                // in the screen's tree
    std::vector<engine::ui::TextField*> fields_;  // in the pane
    int editingTag_ = -1;
    bool handling_ = true;
};

}  // namespace game
