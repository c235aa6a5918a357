/*
 * Connects named buttons below a pane to one callback that receives the clicked button's tag.
 * Every handler owns its copy of the callback and tag, so neither the list nor the caller's
 * function has to outlive the call.
 */
#include "game/app/PaneButtons.h"

#include "engine/ui/Button.h"
#include "game/state/Sound.h"

namespace game {

void bindPaneButtons(engine::Node* pane, std::initializer_list<PaneButton> buttons,
                     std::function<void(int tag)> onClick) {
    if (!pane) return;
    for (const PaneButton& entry : buttons) {
        auto* button = dynamic_cast<engine::ui::Button*>(pane->findDescendant(entry.name));
        if (!button) continue;
        button->setTag(entry.tag);
        button->addClickEventListener([onClick, tag = entry.tag](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            if (!onClick) return;
            // The callback may destroy the button and with it this handler's captures, so the call
            // runs on a local copy.
            auto callback = onClick;
            callback(tag);
        });
    }
}

}  // namespace game
