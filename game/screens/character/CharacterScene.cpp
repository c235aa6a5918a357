/*
 * Hosts the character pane, connects its close and store buttons to the navigator and turns add
 * clicks into spent skill points. init loads the layout, configures the pane and only then
 * connects onAdd. A click passes from the indicator through the pane to onAdd here, which changes
 * the User profile and asks the pane to show the abilities again.
 */
#include "game/screens/character/CharacterScene.h"

#include <iterator>

#include "engine/ui/Button.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/character/CharacterIndic.h"
#include "game/screens/character/CharacterPane.h"
#include "game/screens/store/StoreCharScene.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

/// One trainable ability: its raw points, its maximum, its increase.
struct Trainable {
    // Member pointers let onAdd handle the three abilities with one piece of code.
    int (User::*points)(bool raw);
    int (User::*max)();
    void (User::*raise)();
};

// The row index is the indicator's tag, so the rows must follow CharacterPane::Ability. Morale,
// tag 3, has no row and is turned away by the range check in onAdd.
constexpr Trainable kTrainable[] = {
    {&User::getEndur, &User::getEndurMax, &User::incEndur},
    {&User::getBreath, &User::getBreathMax, &User::incBreath},
    {&User::getSpeed, &User::getSpeedMax, &User::incSpeed},
};

}  // namespace

CharacterScene* CharacterScene::create(int charId) {
    return engine::createAutoreleased<CharacterScene>(charId);
}

bool CharacterScene::init(int charId) {
    if (!SceneController::init()) return false;
    charId_ = charId;
    CharacterPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root) return true;
    pane_ = dynamic_cast<CharacterPane*>(root->findDescendant("nodePane"));
    // A missing layout or pane still counts as success and leaves pane_ null. bindPaneButtons is
    // called only past this point, so it can use pane_ directly.
    if (!pane_) return true;
    pane_->configure();
    pane_->onAdd = [this](CharacterPane* sender, int tag) { onAdd(sender, tag); };
    bindPaneButtons();
    return true;
}

void CharacterScene::bindPaneButtons() {
    if (auto* close = dynamic_cast<engine::ui::Button*>(pane_->findDescendant("butClose"))) {
        close->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
    }
    if (auto* store = dynamic_cast<engine::ui::Button*>(pane_->findDescendant("butStore"))) {
        store->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            if (auto* screen = StoreCharScene::create())
                Navigator::i()->push(screen, Navigator::Animation::CrossFade);
        });
    }
    // The share button has no action yet, and plays no sound.
    if (auto* fb = dynamic_cast<engine::ui::Button*>(pane_->findDescendant("butFb")))
        fb->addClickEventListener(nullptr);
}

void CharacterScene::onAdd(engine::Ref*, int tag) {
    Sound::i()->playFx(Sound::FxButton);
    if (tag < 0 || tag >= static_cast<int>(std::size(kTrainable))) return;
    User& user = *User::i();
    const Trainable& ability = kTrainable[tag];
    // The point goes only with a raise that happens: the profile raises nothing for a guest.
    const bool canRaise =
        !user.isGuest() && user.getSp() > 0 && (user.*ability.points)(true) < (user.*ability.max)();
    // Taking the point and raising the ability stay under one condition: at 10 points of 10 the
    // test fails and no skill point is lost.
    if (canRaise) {
        user.decSp();
        (user.*ability.raise)();
    }
    // showAbilities also refreshes the add buttons, so spending the last point disables all three
    // at once.
    if (pane_) pane_->showAbilities();
}

}  // namespace game
