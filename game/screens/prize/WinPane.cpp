/*
 * Takes the player's confirmation of a prize and, where needed, a phone number. configure() has to
 * run once the layout's children exist, because it finds them by name and connects the field and
 * the button; the setters do their work on what it found. editingTag_ takes the field's tag when
 * editing begins and goes back to -1 when it ends, and confirm() reads it to choose between
 * submitting now and after a delay. The text leaves through onPhone, which the owner sets.
 */
#include "game/screens/prize/WinPane.h"

#include <algorithm>
#include <cstdio>

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/TextField.h"
#include "game/app/CommonUtils.h"
#include "game/app/NodeText.h"
#include "game/state/Sound.h"

namespace game {

WinPane* WinPane::create() {
    return engine::createAutoreleased<WinPane>();
}

bool WinPane::init() {
    editingTag_ = -1;
    return engine::Node::init();
}

void WinPane::configure() {
    placeImage_ = dynamic_cast<engine::Sprite*>(findDescendant("placeImage"));
    prizeDescText_ = findDescendant("prizeDescText");
    phonePanel_ = findDescendant("phonePanel");
    // The field is searched for inside the panel only. Without a panel or a field, submit() passes
    // on an empty string.
    phoneField_ = phonePanel_
                      ? dynamic_cast<engine::ui::TextField*>(phonePanel_->findDescendant("phoneField"))
                      : nullptr;
    if (phoneField_) {
        phoneField_->setTextHorizontalAlignment(engine::TextHAlignment::Center);
        phoneField_->setPlaceHolderColor(engine::Color4B{255, 255, 255, 127});
        // The event type is passed on as an int because the header only forward-declares TextField
        // and so cannot name its nested enum.
        phoneField_->addEventListener([this](engine::Ref* sender, engine::ui::TextField::EventType type) {
            onTextField(sender, static_cast<int>(type));
        });
    }
    if (auto* ok = dynamic_cast<engine::ui::Button*>(findDescendant("okButton"))) {
        ok->addClickEventListener([this](engine::Ref*) { confirm(); });
    }
}

void WinPane::setPlace(int place) {
    char file[48];
    // Place 0 gives 1.png and place 7 gives 3.png. After the clamp the name is 20 characters long,
    // well within the buffer.
    std::snprintf(file, sizeof file, "img/Compet/Win/%i.png", std::clamp(place, 1, 3));
    if (placeImage_) placeImage_->setTexture(file);
}

void WinPane::setPrizeDesc(const std::string& text) {
    setNodeText(prizeDescText_, text);
}

void WinPane::needPhone(bool need) {
    if (phonePanel_) phonePanel_->setVisible(need);
}

void WinPane::onTextField(engine::Ref* sender, int event) {
    auto* field = dynamic_cast<engine::ui::TextField*>(sender);
    if (!field) return;
    const std::string digits = CommonUtils::ReturnOnlyAllowedChars(field->getString(), kDigits);
    // Written back only when something was removed, so text that is already all digits is left
    // alone, and an event raised by setString itself would not lead to another write.
    if (digits != field->getString()) field->setString(digits);
    using Type = engine::ui::TextField::EventType;
    if (event == static_cast<int>(Type::AttachWithIme)) {
        // Ends a slide still under way, so that two moves do not pull at the position. It also
        // drops a submit that confirm() has delayed, should the player go back to the field in
        // time.
        stopAllActions();
        runAction(engine::MoveTo::create(kSlide, engine::Vec2(0, kKeyboardUp)));
        editingTag_ = field->getTag();
    } else if (event == static_cast<int>(Type::DetachWithIme) && field->getTag() == editingTag_) {
        // Only the field recorded at attach brings the pane down; a detach with another tag
        // changes nothing.
        runAction(engine::MoveTo::create(kSlide, engine::Vec2(0, 0)));
        editingTag_ = -1;
    }
}

void WinPane::confirm() {
    if (editingTag_ == -1) {
        submit();
        return;
    }
    if (phoneField_) phoneField_->detachWithIME();
    engine::ui::Keyboard::i().hide();
    // The 0.5 s wait is longer than the 1/3 s slide, so the pane can be back in place before the
    // owner reacts.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSubmitDelay),
                                       engine::CallFunc::create([this] { submit(); })));
}

void WinPane::submit() {
    Sound::i()->playFx(Sound::FxButton);
    if (!onPhone) return;
    auto callback = onPhone;  // the owner may pop the screen
    // Nothing of the pane is touched after this call, which may have destroyed it; keep it the
    // last statement.
    callback(phoneField_ ? phoneField_->getString() : std::string());
}

}  // namespace game
