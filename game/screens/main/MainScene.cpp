#include "game/screens/main/MainScene.h"

#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/character/CharacterScene.h"
#include "game/screens/main/MainAvatar.h"
#include "game/screens/main/MenuOnline.h"
#include "game/screens/main/ScreenWarmup.h"
#include "game/screens/main/TrainingRace.h"
#include "game/screens/settings/SettingsScene.h"
#include "game/screens/settings/TipScene.h"
#include "game/screens/store/StoreCharScene.h"
#include "game/screens/tracksel/TrackselScene.h"
#include "game/shoot/ShootScene.h"
#include "game/state/Database.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

const char* const MainScene::kLayout = "csd/Main/MainScene.csb";

namespace {

// Accepts a null parent, so bindButtons() can be given a group the layout lacks; a child of
// another type also gives null.
engine::ui::Button* buttonIn(engine::Node* parent, const char* name) {
    return parent ? dynamic_cast<engine::ui::Button*>(parent->getChildByName(name)) : nullptr;
}

void pushScreen(SceneController* screen) {
    if (screen) Navigator::i()->push(screen, Navigator::Animation::CrossFade);
}

/// A button behind the sign-in gate: the click sound, then the action for a signed-in player;
/// a guest goes through the sign-in screen, and leaving it runs the action too.
void bindGated(engine::ui::Button* button, std::function<void()> action) {
    if (!button) return;
    button->addClickEventListener([action = std::move(action)](engine::Ref*) {
        Sound::i()->playFx(Sound::FxButton);
        if (GameApp* app = GameApp::get()) app->checkAuthAndExecute(action, action);
    });
}

void openCharacterScreen() {
    pushScreen(CharacterScene::create(User::i()->getCharId()));
}

}  // namespace

MainScene* MainScene::create() {
    return engine::createAutoreleased<MainScene>();
}

bool MainScene::init() {
    if (!SceneController::init()) return false;
    MainAvatarReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root) return true;  // the missing layout is logged; the menu stays empty

    coins_ = dynamic_cast<engine::Label*>(root->getChildByName("txtCoins"));
    avatar_ = dynamic_cast<MainAvatar*>(root->getChildByName("nodeAvatar"));
    if (avatar_) avatar_->configure();
    engine::Node* center = root->getChildByName("nodeCenter");
    if (center) character_ = dynamic_cast<engine::Sprite*>(center->getChildByName("sprCharacter"));
    bindButtons(root, center, root->getChildByName("nodeBottom"));
    return true;
}

void MainScene::bindButtons(engine::Node* root, engine::Node* center, engine::Node* bottom) {
    // The coin counter looks like a button but does nothing, not even the click sound.
    if (auto* coins = buttonIn(root, "butCoins")) coins->addClickEventListener(nullptr);
    // The catalogue is looked up at the click, so that its two format errors are logged then;
    // the track selection keeps the Database's own list.
    if (auto* single = buttonIn(center, "butSingleGame")) {
        single->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            const engine::ValueVector* tracks = Database::i()->trackList();
            if (!tracks) return;
            auto open = [tracks] { pushScreen(TrackselScene::create(*tracks)); };
            if (GameApp* app = GameApp::get()) app->checkAuthAndExecute(open, open);
        });
    }
    bindGated(buttonIn(center, "butCharBig"), openCharacterScreen);
    bindGated(buttonIn(bottom, "butCharacter"), openCharacterScreen);
    bindGated(buttonIn(bottom, "butStore"), [] { pushScreen(StoreCharScene::create()); });
    if (auto* settings = buttonIn(bottom, "butSettings")) {
        settings->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->push(SettingsScene::create(), Navigator::Animation::CrossFade);
        });
    }
    if (auto* training = buttonIn(center, "butTraining")) {
        training->addClickEventListener([this](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            startTrainingFrom(this);
        });
    }
    if (auto* competitions = buttonIn(center, "butCompetitions")) {
        competitions->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            // Closing the sign-in screen leaves the player on the menu: no onCancel.
            if (GameApp* app = GameApp::get()) app->checkAuthAndExecute(openCompetitions, nullptr);
        });
    }
    if (auto* rating = buttonIn(bottom, "butRating")) {
        rating->addClickEventListener([this](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            openRating(this);
        });
    }
    if (auto* practice = buttonIn(center, "butFireadj")) {
        practice->addClickEventListener([this](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            TipScene::showThen(this, "shoot", [] {
                Navigator::i()->push(ShootScene::create(true), Navigator::Animation::CrossFade);
            });
        });
    }
}

void MainScene::onEnter() {
    SceneController::onEnter();
    User& user = *User::i();

    // The catalogue ("res/data/characters.plist") is the one the profile loaded; an entry
    // without a string "icon" leaves the picture as it was.
    const engine::ValueMap& entry = user.getCharConf(user.getCharId());
    auto icon = entry.find("icon");
    if (character_ && icon != entry.end() && icon->second.getType() == engine::Value::Type::String) {
        character_->setTexture(icon->second.asString());
    }

    warmUpScreens(this);
    if (coins_) coins_->setString(plateNumber(user.getCoins()));  // the label shrinks what is left too wide
    if (avatar_) {
        avatar_->setLevel(user.getLevel());
        avatar_->setXp(user.getXpPart());
    }
    askStoredCompetition(this);
}

}  // namespace game
