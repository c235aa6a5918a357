/*
 * Builds the settings screen from its layout and ties the pane's switches to the stored settings.
 * init() finds the pane and hands over to bindPane(), which shows the stored states first and sets
 * the callables after that. From then on a click runs from the pane through its callable into
 * Settings, and for the music on into Music. The callables capture nothing and fetch the
 * singletons at each call, so they hold no pointer to the screen.
 */
#include "game/screens/settings/SettingsScene.h"

#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/input/ControlMap.h"
#include "game/screens/settings/SettingsPane.h"
#include "game/state/Music.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"

namespace game {

SettingsScene* SettingsScene::create() {
    return engine::createAutoreleased<SettingsScene>();
}

bool SettingsScene::init() {
    if (!SceneController::init()) return false;
    // Has to come before addScreenLayout(): the pane is built through this reader while the layout
    // loads.
    SettingsPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root) return true;  // logged; an empty screen that back leaves
    if (auto* controls = dynamic_cast<engine::Label*>(root->findDescendant("txtControls"))) {
        controls->setString(ControlMap::describe());
    }
    pane_ = dynamic_cast<SettingsPane*>(root->findDescendant("paneSettings"));
    if (pane_) bindPane();
    return true;
}

void SettingsScene::bindPane() {
    // configure() turns every indicator off, so calling it after the setters below would hide the
    // stored states.
    pane_->configure();
    Settings& settings = *Settings::i();
    pane_->setMusicOn(settings.getBoolValue("music_enabled", true));
    pane_->setFxOn(settings.getBoolValue("sound_enabled", true));
    pane_->setQuestOn(settings.getBoolValue("quest_enabled", true));
    pane_->onMusic = [](SettingsPane*, bool on) {
        Sound::i()->playFx(Sound::FxButton);
        // Stored before refresh(), which is given no state and so has to find the new one already
        // in place.
        Settings::i()->setMusicEnabled(on);
        Music::i()->refresh();
    };
    pane_->onFx = [](SettingsPane*, bool on) {
        Sound::i()->playFx(Sound::FxButton);
        Settings::i()->setSoundEnabled(on);
    };
    pane_->onQuest = [](SettingsPane*, bool on) {
        Sound::i()->playFx(Sound::FxButton);
        Settings::i()->setQuestEnabled(on);
    };
    if (auto* close = dynamic_cast<engine::ui::Button*>(pane_->findDescendant("butClose"))) {
        close->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
    }
}

}  // namespace game
