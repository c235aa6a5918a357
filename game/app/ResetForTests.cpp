#include "game/app/ResetForTests.h"

#include "engine/net/HttpClient.h"
#include "engine/ui/Keyboard.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/input/Controls.h"
#include "game/race/GhostManager.h"
#include "game/screens/main/ScreenWarmup.h"
#include "game/server/RequestClient.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "game/state/Music.h"
#include "game/state/OwnRuns.h"
#include "game/state/ProfileSync.h"
#include "game/state/SaveFailures.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

void releaseScreensForTests() {
    Controls::resetForTests();
    Navigator::resetForTests();
    GhostManager::resetForTests();
}

void resetGameStateForTests() {
    Game::resetForTests();
    User::resetForTests();
    OwnRuns::resetForTests();     // read again from the next home
    resetScreenWarmupForTests();  // the next game's menu warms its screens up again
    Settings::resetForTests();
    Music::resetForTests();  // its loops live on the sound library's device
    Sound::resetForTests();
    Database::resetForTests();
    NativeAlert::resetForTests();
    SaveFailures::resetForTests();        // each run tells its own first failed save
    engine::HttpClient::resetForTests();  // drops the replies still due
    RequestClient::resetForTests();
    ProfileSync::install(nullptr);  // the next launch installs the server's pushes again
    engine::ui::Keyboard::i().hide();
}

void resetGameForTests() {
    releaseScreensForTests();
    resetGameStateForTests();
}

}  // namespace game
