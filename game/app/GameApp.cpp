/*
 * Brings the game up at launch, pauses and resumes it with the application, and puts a sign-in
 * screen in front of actions that need an account. Launch runs in a fixed order: view and search
 * path, the main menu, the navigator's root, then the services that work behind the screens, and
 * last the alerts about the player's files. From there the navigator's top screen decides the
 * music. The state used here lives in singletons such as User, Settings and Navigator; the object
 * itself adds just the background handler that a scene may set.
 */
#include "game/app/GameApp.h"

#include <cassert>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Scene.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/input/Controls.h"
#include "game/screens/auth/AuthScene.h"
#include "game/screens/main/MainScene.h"
#include "game/server/RequestClient.h"
#include "game/social/Analytics.h"
#include "game/state/Music.h"
#include "game/state/SaveFailures.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
const char* const kGuestName = "Игрок";

}  // namespace

GameApp* GameApp::get() {
    // The cast gives nullptr both when no application exists and when the instance is of another
    // class.
    return dynamic_cast<GameApp*>(engine::Application::getInstance());
}

engine::GLContextAttrs GameApp::getGLContextAttrs() const {
    return engine::GLContextAttrs{8, 8, 8, 8, 24, 8};
}

const std::vector<std::string>& GameApp::startFiles() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The paths spell out "res/" because they are relative to the asset root, not to
    // the search path.
    static const std::vector<std::string> files{"res/data/user.plist", "res/data/characters.plist",
                                                std::string("res/") + MainScene::kLayout};
    return files;
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::i();
    // A view that is already set is kept; the 960 by 640 window is made only when there is none.
    if (!director.getView()) {
        director.setView(
            engine::View::createWithRect("Frostvale", engine::Rect(0, 0, kDesignWidth, kDesignHeight), 1.0f));
    }
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FixedHeight);
    director.setAnimationInterval(1.0 / 60);
    director.setContentScaleFactor(1.0f);
    // Must precede the creation of the menu, whose layout name carries no "res/" prefix.
    engine::FileUtils::i().addSearchPath("res");

    MainScene* menu = MainScene::create();
    if (!menu) {
        engine::logLine("[EE] Can't create the main menu");
        // Still reports success, but everything below is skipped: no scene runs, and neither
        // music, controls nor the save listener is set up.
        return true;
    }
    User& user = *User::i();
    if (user.getToken().empty()) user.setNameFull(kGuestName);
    director.runWithScene(menu->createScene());
    Navigator::i()->setRootWithoutDirector(menu);

    Sound::i();
    RequestClient::i();  // from now on a signed-in player's changes are pushed to the server
    followScreensWithMusic();
    Controls::i()->attach();
    Analytics::init();
    tellStartProblems();
    SaveFailures::setListener([] {
        engine::log("[II] Told the player: %s", kSaveFailedText);
        NativeAlert::showWithCallback(kAlertTitle, kSaveFailedText, "OK", "", "", kSaveFailedTag, nullptr);
    });
    return true;
}

// What went wrong with the player's files at the start, which the log alone would keep from
// them (they would only see level 1 and no coins): said once, in the game's alert.
std::string GameApp::startProblems() {
    std::string text;
    // Puts a blank line before each paragraph but the first: problems A and B give "A\n\nB", and A
    // alone gives "A".
    auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n\n") + line; };
    const std::string folder = engine::FileUtils::i().writablePath();
    if (!engine::FileUtils::canWriteInto(folder)) {
        add("Игра не может записывать в папку " + folder + ": прогресс и настройки не сохранятся.");
    }
    const User& user = *User::i();
    if (!user.keptProfile().empty()) {
        add("Сохранённую игру не удалось прочитать, поэтому начата новая. Старый файл сохранён как " +
            user.keptProfile() + ".");
    } else if (user.profileSavesBlocked()) {
        add("Сохранённую игру не удалось прочитать и отложить в сторону: в этот раз ничего не сохранится, "
            "чтобы файл остался как есть.");
    }
    const std::string& settings = Settings::i()->keptAs();
    if (!settings.empty())
        add("Настройки не удалось прочитать, они сброшены. Старый файл сохранён как " + settings + ".");
    return text;
}

void GameApp::tellStartProblems() {
    const std::string text = startProblems();
    if (text.empty()) return;
    engine::log("[II] Told the player at start: %s", text.c_str());
    NativeAlert::showWithCallback(kAlertTitle, text, "OK", "", "", kStartProblemsTag, nullptr);
}

void GameApp::applicationDidEnterBackground() {
    // The handler runs first, while the frame loop is still going and the music has not been
    // paused.
    if (backgroundHandler) backgroundHandler();
    Music::i()->setBackground(true);
    engine::Director::i().stopAnimation();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::i().startAnimation();
    Music::i()->setBackground(false);
}

void GameApp::followScreensWithMusic() {
    Navigator& navigator = *Navigator::i();
    navigator.setTopListener([](SceneController* top) { Music::i()->play(top->musicLoop()); });
    // The menu became the root before the listener was set, so its loop is started here by hand.
    if (SceneController* top = navigator.top()) Music::i()->play(top->musicLoop());
}

void GameApp::checkAuthAndExecute(std::function<void()> onAuthorized, std::function<void()> onCancel) {
    assert(onAuthorized && "checkAuthAndExecute: onAuthorized is empty");
    if (!onAuthorized) return;
    if (!User::i()->getToken().empty()) {
        onAuthorized();
        return;
    }
    AuthScene* auth = AuthScene::create();
    // When the sign-in screen cannot be made, neither callback is called.
    if (!auth) return;
    auth->onAuthorized = std::move(onAuthorized);
    auth->onCancel = std::move(onCancel);
    Navigator::i()->change(auth, Navigator::Animation::CrossFade);
}

}  // namespace game
