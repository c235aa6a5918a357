// Every screen answers a missing layout alike: one "[EE]" line, and a screen the player can
// leave. An ordinary screen is made empty; the range, which cannot work without its pieces, is
// not made, so the player stays where they were.

#include "game/app/ScreenLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "game/app/ResetForTests.h"
#include "game/screens/main/MainScene.h"
#include "game/screens/settings/SettingsScene.h"
#include "game/shoot/ShootScene.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

namespace {

class ScreenLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(assets_.write("res/csd/none.txt", ""));  // a runtime folder without layouts
        root_.emplace(assets_.path());
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::FileUtils::i().setWritablePath(assets_.path());
        engine::LayoutLoader::i().purgeCache();
        game::resetGameForTests();
    }
    void TearDown() override {
        game::resetGameForTests();
        engine::LayoutLoader::i().purgeCache();
        root_.reset();
    }

    testsupport::TempDir assets_;
    std::optional<testsupport::AssetRootScope> root_;
    testsupport::Headless run_;
};

TEST_F(ScreenLayoutTest, AMissingLayoutIsOneErrorAndAScreenThePlayerCanLeave) {
    const struct {
        const char* name;
        std::function<game::SceneController*()> make;
        bool made;
    } cases[] = {{"settings", [] { return game::SettingsScene::create(); }, true},
                 {"main menu", [] { return game::MainScene::create(); }, true},
                 {"range", [] { return game::ShootScene::create(true); }, false}};
    for (const auto& c : cases) {
        run_.log().clear();
        engine::RefPtr<game::SceneController> screen(c.make());
        EXPECT_EQ(screen != nullptr, c.made) << c.name;
        if (screen) {
            EXPECT_TRUE(screen->getChildren().empty()) << c.name << ": made empty";
        }
        EXPECT_EQ(run_.log().count("[EE]"), 1) << c.name;
    }
}

}  // namespace
