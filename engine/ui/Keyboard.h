#pragma once
// The keyboard seen by text fields: one field at a time is attached and gets the typing.
// The platform feeds it (desktop: the physical keyboard; the headless driver: `type` and `key`)
// and is told when the keyboard should show or hide (an on-screen keyboard on phones).
// A touch outside the attached field detaches it. Main thread only.

#include <functional>
#include <string>

namespace engine::ui {

class TextField;

class Keyboard {
public:
    static Keyboard& i();

    /// The attached field, or nullptr.
    TextField* getAttached() const { return attached_; }
    bool isOpen() const { return attached_ != nullptr; }

    /// Typing into the attached field (nothing happens without one).
    void insertText(const std::string& utf8);
    void deleteBackward();
    /// Return / Enter: the field gives the keyboard up.
    void pressReturn();
    /// Detaches the attached field, if any (hides an on-screen keyboard).
    void hide();

    /// Told true when a field attaches and false when the last one detaches.
    void setVisibilityListener(std::function<void(bool open)> listener) {
        onVisibility_ = std::move(listener);
    }

private:
    friend class TextField;
    void attach(TextField* field);
    void detach(TextField* field);

    TextField* attached_ = nullptr;  // not retained: the field detaches when it leaves the screen
    std::function<void(bool)> onVisibility_;
};

}  // namespace engine::ui
