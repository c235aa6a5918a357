/*
 * Moves a pane of text fields out of the keyboard's way and checks typed credentials locally.
 * Field events arrive in onTextField(), which tracks the edited tag and starts the slides;
 * submit() reads that tag to decide whether its step can run at once or must follow a closing
 * slide. The field listeners capture the form's address, so it must not move while they can fire.
 */
#include "game/screens/auth/AuthForm.h"

#include <algorithm>
#include <utility>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Utf8.h"
#include "engine/scene/Node.h"
#include "engine/ui/Keyboard.h"

namespace game {

using engine::ui::TextField;

TextField* AuthForm::addField(const char* name, int tag) {
    auto* field = pane_ ? dynamic_cast<TextField*>(pane_->getChildByName(name)) : nullptr;
    if (!field) return nullptr;
    field->setTag(tag);
    field->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    field->setPlaceHolderColor(engine::Color4B{255, 255, 255, 127});
    field->addEventListener(
        [this, field](engine::Ref*, TextField::EventType event) { onTextField(field, event); });
    fields_.push_back(field);
    return field;
}

void AuthForm::onTextField(TextField* field, TextField::EventType event) {
    // While submit() closes the keyboard, a detach event must not reach slideTo(): its
    // stopAllActions() would drop the running sequence, and the submitted step with it.
    if (!handling_ || !field) return;
    std::string text = field->getString();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    field->setString(text);
    if (event == TextField::EventType::AttachWithIme) {
        editingTag_ = field->getTag();
        slideTo(static_cast<float>(editingTag_ * 100 + 60));
    } else if (event == TextField::EventType::DetachWithIme && field->getTag() == editingTag_) {
        // When focus moves from tag 0 to tag 1 and the attach comes first, the late detach of tag
        // 0 no longer matches, so the pane stays at 160.
        editingTag_ = -1;
        slideTo(0);
    }
}

void AuthForm::slideTo(float y) {
    if (!pane_) return;
    pane_->stopAllActions();
    pane_->runAction(engine::MoveTo::create(kSlideTime, engine::Vec2(0, y)));
}

void AuthForm::submit(std::function<void()> step) {
    auto start = [this, step = std::move(step)] {
        editingTag_ = -1;
        handling_ = true;
        step();
    };
    if (editingTag_ == -1 || !pane_) {
        start();
        return;
    }
    handling_ = false;
    for (TextField* field : fields_) field->detachWithIME();
    engine::ui::Keyboard::i().hide();
    pane_->stopAllActions();
    pane_->runAction(engine::Sequence::create(engine::MoveTo::create(kSlideTime, engine::Vec2(0, 0)),
                                              engine::CallFunc::create(std::move(start))));
}

std::string AuthForm::textOf(const TextField* field) {
    return field ? field->getString() : std::string();
}

std::string AuthForm::checkEmail(const std::string& email) {
    const size_t at = email.find('@');
    const bool oneAt = at != std::string::npos && at > 0 && email.find('@', at + 1) == std::string::npos;
    const size_t dot = oneAt ? email.find('.', at + 2) : std::string::npos;
    const bool dotted = dot != std::string::npos && dot + 1 < email.size() && email.back() != '.';
    const bool blank = email.find_first_of(" \t\r\n") != std::string::npos;
    if (!oneAt || !dotted || blank) return "Please enter a valid e-mail address.";
    return "";
}

std::string AuthForm::checkNewPassword(const std::string& password, const std::string& repeat) {
    // Counts characters, not bytes, so six two-byte letters pass. Length is tested first, so a
    // short password that also differs from its repeat gets the length message.
    if (engine::utf8::length(password) < static_cast<size_t>(kMinPasswordLength)) {
        return "The password must be at least 6 characters long.";
    }
    if (password != repeat) return "The passwords do not match.";
    return "";
}

}  // namespace game
