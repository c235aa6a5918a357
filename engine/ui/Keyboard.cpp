/*
 * Routes typing to the one attached text field and reports attaching and detaching to the
 * visibility listener.
 */
#include "engine/ui/Keyboard.h"

#include "engine/base/Singleton.h"
#include "engine/ui/TextField.h"

namespace engine::ui {

Keyboard& Keyboard::i() {
    return Singleton<Keyboard>::get();
}

void Keyboard::attach(TextField* field) {
    if (attached_ == field) return;
    // Runs while the old field is still attached, since detach ignores any other field.
    if (attached_) attached_->detachWithIME();
    attached_ = field;
    if (onVisibility_) onVisibility_(true);
}

void Keyboard::detach(TextField* field) {
    if (attached_ != field) return;
    attached_ = nullptr;
    if (onVisibility_) onVisibility_(false);
}

void Keyboard::insertText(const std::string& utf8) {
    if (attached_) attached_->insert(utf8);
}

void Keyboard::deleteBackward() {
    if (attached_) attached_->deleteBackward();
}

void Keyboard::pressReturn() {
    hide();
}

void Keyboard::hide() {
    // attached_ is not cleared here; that happens in detach.
    if (attached_) attached_->detachWithIME();
}

}  // namespace engine::ui
