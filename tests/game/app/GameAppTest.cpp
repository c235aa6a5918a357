/*
 * Launches the real GameApp against a headless platform and temporary folders, then checks what it
 * leaves in the process-wide singletons: User, Settings, Navigator, Director, FileUtils and the
 * log. Since those singletons outlive a test, the fixture resets them around each one, and a test
 * that changes further shared state, such as the writable path or the alert presenter, puts it
 * back itself. Saves finish on IoQueue, so the save test first waits for the queue and then runs
 * frames before it looks at the alerts.
 */
#include "game/app/GameApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/platform/Director.h"
#include "engine/platform/IoQueue.h"
#include "engine/platform/View.h"
#include "game/app/NativeAlert.h"
#include "game/app/Navigator.h"
#include "game/screens/main/MainScene.h"
#include "game/state/SaveFailures.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/game/app/RecordedAlerts.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// Members are destroyed in reverse order, so the headless run goes first and the two folders it
// worked in go after it.
class GameAppTest : public ::testing::Test {
protected:
    // The singletons are dropped before the test body, so the first use of each inside the test
    // builds it anew instead of reusing one from an earlier test.
    void SetUp() override {
        engine::FileUtils::i().setAssetRoot(assets.path());
        User::resetForTests();
        Settings::resetForTests();
        Navigator::resetForTests();
    }
    // Runs while the fixture's members are still alive, so the screens and singletons are dropped
    // before the headless run and the folders go.
    void TearDown() override {
        Navigator::resetForTests();
        User::resetForTests();
        Sound::resetForTests();
    }

    testsupport::TempDir home;
    testsupport::TempDir assets{false};
    testsupport::Headless run;
};

// Saves killed before their rename leave temporary files; the next start clears them away.
TEST_F(GameAppTest, LaunchRemovesWhatInterruptedSavesLeft) {
    // One leftover for each of the two saved files, with different endings, so the clean-up cannot
    // pass by matching one exact name.
    const std::vector<std::string> stale = {"user.plist.tmp.99999999.0", "settings.plist.tmp.99999999.5"};
    for (const std::string& name : stale) ASSERT_TRUE(home.write(name, "half a file"));
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    // The returned object is not used. The call makes sure the settings exist, as SetUp dropped
    // them, before the settings.plist leftover is looked for.
    Settings::i();
    for (const std::string& name : stale)
        EXPECT_FALSE(engine::FileUtils::isFileExist(home.file(name))) << name;
    EXPECT_TRUE(run.log().contains("[II] Removed 1 temporary file of interrupted saves of " +
                                   home.file("user.plist")));
}

TEST_F(GameAppTest, AFolderThatCannotBeWrittenIsToldAtTheStart) {
    EXPECT_EQ(GameApp::startProblems(), "");
    ASSERT_TRUE(home.write("a-file", "not a folder"));
    // A regular file stands where a parent folder is needed, so creating the path fails whatever
    // rights the test runs with.
    engine::FileUtils::i().setWritablePath(home.file("a-file/frostvale"));  // cannot be made
    // Both objects are dropped after the path changes, so nothing built under the good folder
    // answers for the bad one.
    User::resetForTests();
    Settings::resetForTests();
    // The path was set without a trailing slash but is expected with one in the message.
    EXPECT_EQ(GameApp::startProblems(), "Игра не может записывать в папку " + home.file("a-file/frostvale/") +
                                            ": прогресс и настройки не сохранятся.");
    // FileUtils is shared by the whole process, so later code must not inherit the unusable
    // folder.
    engine::FileUtils::i().setWritablePath(home.path());
}

// A full disk, or a folder that stops taking files, after the start: the first failed save of
// the run is told in the alert; later ones are only logged.
TEST_F(GameAppTest, AFailedSaveIsToldToThePlayerOncePerRun) {
    gametest::RecordedAlerts alerts;
    // The reset comes before the presenter is installed, and SaveFailures is reset too, because a
    // failure already told in this process would keep the alert from appearing.
    NativeAlert::resetForTests();
    SaveFailures::resetForTests();
    NativeAlert::setPresenter(&alerts);
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    Settings::i()->setMusicEnabled(true);
    User::i()->save();
    // waitIdle lets the queued saves end; the frames after it let the main loop act on their
    // results.
    engine::IoQueue::i().waitIdle();
    run.runFrames(2);
    EXPECT_TRUE(alerts.shown.empty()) << "saves that land tell nothing";

    // Folders in the way of both files: their saves cannot be renamed into place.
    for (const char* file : {"settings.plist", "user.plist"}) {
        // The file must go first, since a folder cannot be created over it. The inner folder keeps
        // the new one from being empty, so a rename cannot replace it.
        std::filesystem::remove(home.file(file));
        std::filesystem::create_directories(home.file(file) + "/in-the-way");
    }
    Settings::i()->setMusicEnabled(false);
    User::i()->save();
    engine::IoQueue::i().waitIdle();
    run.runFrames(2);
    // Two files failed to save, yet one alert is expected.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Frostvale");
    EXPECT_EQ(alerts.shown[0].message, GameApp::kSaveFailedText);
    EXPECT_EQ(run.log().count("[EE] Can't write " + home.file("settings.plist")), 1);

    Settings::i()->setQuestEnabled(false);
    run.runFrames(2);
    EXPECT_EQ(alerts.shown.size(), 1u) << "told once per run";
    // The presenter is a local of this test, so NativeAlert must let go of it before it is
    // destroyed.
    NativeAlert::resetForTests();
    SaveFailures::resetForTests();
}

TEST_F(GameAppTest, LaunchSetsUpTheViewAndStartsOnTheMainMenu) {
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    engine::Director& director = engine::Director::i();
    ASSERT_NE(director.getView(), nullptr);
    EXPECT_EQ(director.getView()->getTitle(), "Frostvale");
    EXPECT_EQ(director.getDesignResolutionSize(), engine::Size(960, 640));
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
    EXPECT_FLOAT_EQ(director.getContentScaleFactor(), 1.0f);
    const auto& paths = engine::FileUtils::i().searchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), "res/");
    ASSERT_EQ(Navigator::i()->size(), 1u);
    EXPECT_NE(dynamic_cast<MainScene*>(Navigator::i()->bottom()), nullptr);
    EXPECT_TRUE(run.log().contains("[II] FMOD created and initialized successfully"));
    EXPECT_EQ(GameApp::get(), &app);
    EXPECT_EQ(app.getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(app.getGLContextAttrs().stencilBits, 8);
}

// The inner scope ends the first GameApp before the second is made. User is deliberately not reset
// between the launches, so the second one meets the token and name set here.
TEST_F(GameAppTest, AGuestIsNamedPlayerAndASignedInNameIsKept) {
    {
        GameApp app;
        ASSERT_TRUE(run.launch(app));
        EXPECT_EQ(User::i()->getNameFull(), "Игрок");
    }
    User::i()->setToken("t0ken");
    User::i()->setNameFull("Anna");
    Navigator::resetForTests();
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    EXPECT_EQ(User::i()->getNameFull(), "Anna");
}

TEST_F(GameAppTest, BackgroundRunsTheHandlerThenStopsFramesAndForegroundRestarts) {
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    // Starts as false, so a true value afterwards proves that the handler ran and found the loop
    // still going.
    bool wasAnimatingInHandler = false;
    int calls = 0;
    app.backgroundHandler = [&] {
        ++calls;
        wasAnimatingInHandler = engine::Director::i().isAnimating();
    };
    app.applicationDidEnterBackground();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wasAnimatingInHandler);  // the handler runs before the loop stops
    EXPECT_FALSE(engine::Director::i().isAnimating());
    // The frame counter is compared across five requested frames: equal values mean that none was
    // counted in the background.
    unsigned frames = engine::Director::i().getTotalFrames();
    run.runFrames(5);
    EXPECT_EQ(engine::Director::i().getTotalFrames(), frames);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::i().isAnimating());
    EXPECT_EQ(calls, 1);  // coming back calls nothing of the race
}

TEST_F(GameAppTest, SignedInPlayerPassesTheGateAtOnce) {
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    User::i()->setToken("t0ken");
    bool authorized = false, cancelled = false;
    app.checkAuthAndExecute([&] { authorized = true; }, [&] { cancelled = true; });
    EXPECT_TRUE(authorized);  // before checkAuthAndExecute returned
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Navigator::i()->size(), 1u);  // no screen shown
}

// The token is set so that the empty action is the sole reason to refuse. With NDEBUG neither
// callback runs and no screen opens; otherwise the process must die with the expected text, which
// the death test observes in a child process.
TEST_F(GameAppTest, AnEmptyActionAtTheGateIsRefused) {
    GameApp app;
    ASSERT_TRUE(run.launch(app));
    User::i()->setToken("t0ken");
#ifdef NDEBUG
    bool cancelled = false;
    app.checkAuthAndExecute(nullptr, [&] { cancelled = true; });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Navigator::i()->size(), 1u);
#else
    // Debug builds stop at the caller's mistake.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(app.checkAuthAndExecute(nullptr, nullptr), "onAuthorized is empty");
#endif
}

}  // namespace
