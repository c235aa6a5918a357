/*
 * Connects the tip overlay's labels and buttons: configure() looks the children up once, after the
 * layout has created them, and a click is passed on with its button's tag. Before that call the
 * setters do nothing, because both label pointers are still null.
 */
#include "game/screens/settings/TipPane.h"

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/state/Sound.h"

namespace game {

TipPane* TipPane::create() {
    return engine::createAutoreleased<TipPane>();
}

bool TipPane::init() {
    onClick = nullptr;
    txtValue_ = nullptr;
    txtTitle_ = nullptr;
    return engine::Node::init();
}

void TipPane::configure() {
    txtValue_ = dynamic_cast<engine::Label*>(findDescendant("txtValue"));
    txtTitle_ = dynamic_cast<engine::Label*>(findDescendant("txtTitle"));
    const std::pair<const char*, int> buttons[] = {{"butClose", 0}, {"butGo", 1}};
    for (const auto& [name, tag] : buttons) {
        auto* button = dynamic_cast<engine::ui::Button*>(findDescendant(name));
        if (!button) continue;
        button->setTag(tag);
        // tag = tag makes a plain copy, since before C++20 a lambda cannot capture a structured
        // binding by its name.
        button->addClickEventListener([this, tag = tag](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            if (onClick) {
                auto callback = onClick;  // the callback may remove the pane
                callback(this, tag);
            }
        });
    }
}

void TipPane::setText(const std::string& text) {
    if (txtValue_) txtValue_->setString(text);
}

void TipPane::setTitle(const std::string& title) {
    if (txtTitle_) txtTitle_->setString(title);
}

}  // namespace game
