// The settings screen over its shipped layout: the stored switches shown, each flip stored at
// once after its click, sign-out for a signed-in player only, and the way back to the menu.

#include "game/screens/settings/SettingsScene.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/Plist.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/screens/settings/SettingsPane.h"
#include "game/server/RequestClient.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/game/app/RecordedAlerts.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

const std::string kRes = FROSTVALE_RES_DIR;

class SettingsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::LayoutLoader::i().purgeCache();
        NativeAlert::resetForTests();
        NativeAlert::setPresenter(&alerts_);
        ASSERT_TRUE(RequestBase::setServerRoot(server_.baseUrl()));
        Navigator::resetForTests();
        Settings::resetForTests();
        User::resetForTests();
        Sound::resetForTests();
    }
    void TearDown() override {
        Navigator::resetForTests();
        engine::Director::resetForTests();
        engine::HttpClient::resetForTests();
        RequestClient::resetForTests();
        (void)RequestBase::setServerRoot("");
        NativeAlert::resetForTests();
        Sound::resetForTests();
        User::resetForTests();
        Settings::resetForTests();
        root_.reset();
    }

    /// The menu stand-in at the bottom of the stack, the settings screen pushed over it.
    void open() {
        menu_ = engine::createAutoreleased<SceneController>();
        engine::Director::i().runWithScene(menu_->createScene());
        // The director already runs the menu's scene, so the navigator only takes the menu as the
        // bottom of its stack. With the settings screen pushed, the stack holds two.
        Navigator::i()->setRootWithoutDirector(menu_);
        screen_ = SettingsScene::create();
        ASSERT_NE(screen_, nullptr);
        Navigator::i()->push(screen_, Navigator::Animation::None);
        run_.runFrames(2);
        ASSERT_NE(screen_->getPane(), nullptr);
    }
    // A name that isn't found counts as not shown, so false doesn't tell a hidden node from an
    // absent one.
    bool shown(const char* name) {
        engine::Node* node = screen_->findDescendant(name);
        return node && node->isVisible();
    }
    // Reads the file itself and goes around Settings, so a value found here has really been
    // written. The result is empty when the file can't be read or parsed.
    std::optional<engine::ValueMap> settingsOnDisk() {
        auto text = engine::FileUtils::readFile(home_.path() + "settings.plist");
        return text ? engine::plist::parseMap(*text, "settings") : std::nullopt;
    }

    testsupport::TempDir home_;
    std::optional<testsupport::AssetRootScope> root_;
    testsupport::Headless run_;
    gametest::RecordedAlerts alerts_;
    testsupport::LoopbackHttpServer server_;
    SceneController* menu_ = nullptr;
    SettingsScene* screen_ = nullptr;
};

TEST_F(SettingsSceneTest, ShowsTheStoredSwitchesWithAbsentOnesOn) {
    ASSERT_TRUE(
        engine::plist::writeFile(engine::Value(engine::ValueMap{{"music_enabled", engine::Value(false)}}),
                                 home_.path() + "settings.plist"));
    // Drops whatever is loaded, so that the next use reads the file just written. It holds only
    // the music key; the other two switches fall back to on.
    Settings::resetForTests();
    open();
    SettingsPane* pane = screen_->getPane();
    EXPECT_FALSE(pane->isMusicOn());
    EXPECT_TRUE(pane->isFxOn());
    EXPECT_TRUE(pane->isQuestOn());
    // Each switch has a pair of sprites, one for each state, and both are checked, so that neither
    // two nor none can be showing.
    EXPECT_TRUE(shown("sprIndMusicOff"));
    EXPECT_FALSE(shown("sprIndMusicOn"));
    EXPECT_TRUE(shown("sprIndFxOn"));
    EXPECT_FALSE(shown("sprIndFxOff"));
    EXPECT_TRUE(shown("sprIndQuestOn"));
    EXPECT_FALSE(shown("sprIndQuestOff"));
}

TEST_F(SettingsSceneTest, EachFlipIsStoredAtOnceAndSurvivesARestart) {
    open();
    // There is no settings file yet, so all three switches start on and the first tap on each must
    // store false.
    const std::pair<const char*, const char*> switches[] = {
        {"butIndMusic", "music_enabled"}, {"butIndFx", "sound_enabled"}, {"butIndQuest", "quest_enabled"}};
    for (const auto& [button, key] : switches) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(run_.tapNode(button));
        auto disk = settingsOnDisk();
        ASSERT_TRUE(disk);
        // Checked first because at() throws on a missing key.
        ASSERT_TRUE(disk->count(key));
        EXPECT_FALSE(disk->at(key).asBool());
        Settings::resetForTests();  // the next start of the game
        // The default passed is true, so false can only have come from the file.
        EXPECT_FALSE(Settings::i()->getBoolValue(key, true));
    }
    // The second tap on this switch: it was stored off in the loop and now goes back on, which
    // shows that the flip works both ways.
    ASSERT_TRUE(run_.tapNode("butIndMusic"));
    EXPECT_TRUE(settingsOnDisk()->at("music_enabled").asBool());
    EXPECT_TRUE(screen_->getPane()->isMusicOn());
}

TEST_F(SettingsSceneTest, SwitchingEffectsOffStillClicksAndSwitchingThemOnDoesNot) {
    open();
    // The button sound has no channel until it is played, so the channel serves as a record of
    // whether a tap clicked.
    ASSERT_EQ(Sound::i()->getChannel(Sound::FxButton), nullptr);
    ASSERT_TRUE(run_.tapNode("butIndFx"));
    EXPECT_FALSE(Settings::i()->isSoundEnabled());
    EXPECT_NE(Sound::i()->getChannel(Sound::FxButton), nullptr);  // played before it was stored

    Sound::resetForTests();  // forget that play
    ASSERT_TRUE(run_.tapNode("butIndFx"));
    EXPECT_TRUE(Settings::i()->isSoundEnabled());
    EXPECT_EQ(Sound::i()->getChannel(Sound::FxButton), nullptr);  // asked while effects were off
}

TEST_F(SettingsSceneTest, AGuestSeesNoSignOut) {
    open();
    EXPECT_FALSE(shown("logoutBtn"));
    // tapNode reports false for a hidden button, so a guest can't reach the question at all.
    EXPECT_FALSE(run_.tapNode("logoutBtn"));
    EXPECT_TRUE(alerts_.shown.empty());
}

TEST_F(SettingsSceneTest, ConfirmedSignOutSendsTheOldTokenClearsTheProfileAndHidesTheButton) {
    User::i()->setToken("secret-token");
    User::i()->setCoins(40);
    open();
    ASSERT_TRUE(shown("logoutBtn"));

    ASSERT_TRUE(run_.tapNode("logoutBtn"));
    ASSERT_EQ(alerts_.shown.size(), 1u);
    const NativeAlert::Texts& asked = alerts_.shown[0];
    EXPECT_EQ(asked.title, "Frostvale");
    EXPECT_EQ(asked.message, "Are you sure you want to sign out?");
    EXPECT_EQ(asked.first, "Нет");
    EXPECT_EQ(asked.second, "Да");
    EXPECT_EQ(asked.third, "");

    NativeAlert::alertDidDismiss("alert-1", NativeAlert::kDialogNegative);  // "Нет"
    run_.runFrames(2);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(User::i()->getToken(), "secret-token");
    EXPECT_TRUE(shown("logoutBtn"));

    ASSERT_TRUE(run_.tapNode("logoutBtn"));
    NativeAlert::alertDidDismiss("alert-2", NativeAlert::kDialogPositive);  // "Да"
    ASSERT_TRUE(server_.waitForRequests(1));
    EXPECT_EQ(server_.requests()[0].target, "/api/v1/users/logout?token=secret-token") << "the old token";
    EXPECT_EQ(User::i()->getToken(), "");
    EXPECT_EQ(User::i()->getCoins(), 0);
    EXPECT_FALSE(shown("logoutBtn"));  // at once, on the same screen
    EXPECT_EQ(Navigator::i()->top(), screen_);
    EXPECT_FALSE(run_.tapNode("logoutBtn"));
}

TEST_F(SettingsSceneTest, CloseGoesBackToTheMenu) {
    open();
    ASSERT_EQ(Navigator::i()->size(), 2u);
    // The path picks the close button inside this pane, not just the first node of that name.
    ASSERT_TRUE(run_.tapNode("paneSettings/butClose"));
    EXPECT_EQ(Navigator::i()->top(), menu_);
    // The navigator's top changes at once, but the running scene is compared only after the change
    // of screens has settled.
    ASSERT_TRUE(run_.settle());
    EXPECT_EQ(engine::Director::i().getRunningScene()->getChildren().front(), menu_);
}

}  // namespace
