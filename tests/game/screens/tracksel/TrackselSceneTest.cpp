// The track selection over its shipped layouts with a catalogue of its own: the kind of each
// card, the level an unavailable card asks for, and only the card in front taking touches.

#include "game/screens/tracksel/TrackselScene.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/tracksel/TrackselItem.h"
#include "game/state/OwnRuns.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

const std::string kRes = FROSTVALE_RES_DIR;

engine::Value track(int levelMin, int cost) {
    return engine::Value(engine::ValueMap{{"level_min", engine::Value(levelMin)},
                                          {"cost", engine::Value(cost)},
                                          {"coins", engine::Value(7)},
                                          {"icon", engine::Value("img/Tracksel/track0.png")},
                                          {"icon_unav", engine::Value("img/Tracksel/track0_unav.png")},
                                          {"id_server", engine::Value("9")}});
}

class TrackselSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::LayoutLoader::i().purgeCache();
        Navigator::resetForTests();
        User::resetForTests();
        OwnRuns::resetForTests();
        Sound::resetForTests();
        // A player at level 2 (stored zero-based).
        ASSERT_TRUE(home_.write("user.plist", R"(<plist version="1.0"><dict><key>characters</key><dict>
            <key>0</key><dict><key>level</key><integer>1</integer></dict></dict></dict></plist>)"));
    }
    void TearDown() override {
        Navigator::resetForTests();
        engine::Director::resetForTests();
        Sound::resetForTests();
        User::resetForTests();
        OwnRuns::resetForTests();
        root_.reset();
    }
    TrackselScene* open() {
        auto* screen = TrackselScene::create(catalogue_);
        Navigator::i()->setRoot(screen, Navigator::Animation::None);
        run_.runFrames(2);
        return screen;
    }

    testsupport::TempDir home_;
    std::optional<testsupport::AssetRootScope> root_;
    testsupport::Headless run_;
    // Free, free at a negative price, above the player's level, for sale.
    engine::ValueVector catalogue_{track(0, 0), track(1, -5), track(3, 10), track(2, 10)};
};

TEST_F(TrackselSceneTest, EachCardIsOfItsKind) {
    TrackselScene* screen = open();
    EXPECT_NE(dynamic_cast<TrackselOpened*>(screen->cardAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TrackselOpened*>(screen->cardAt(1)), nullptr) << "a negative price is free";
    auto* unav = dynamic_cast<TrackselUnav*>(screen->cardAt(2));
    ASSERT_NE(unav, nullptr);
    EXPECT_EQ(nodeText(unav->getChildByName("txtLevel")), "Level 4");
    EXPECT_NE(dynamic_cast<TrackselClosed*>(screen->cardAt(3)), nullptr);
    EXPECT_EQ(nodeText(screen->cardAt(0)->getChildByName("txtCoins")), "7 M");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->cardAt(i)->getTag(), i);
}

TEST_F(TrackselSceneTest, OnlyTheCardInFrontTakesTouches) {
    TrackselScene* screen = open();
    for (int front : {0, 3}) {
        screen->getPageView()->setCurrentPageIndex(front);
        run_.runFrames(1);
        for (int i : {0, 1, 3}) {
            engine::ui::Button* go = screen->cardAt(i)->getButGo();
            ASSERT_NE(go, nullptr) << i;
            EXPECT_EQ(go->isTouchEnabled(), i == front) << "page " << i << ", front " << front;
            EXPECT_EQ(screen->cardAt(i)->getParent()->getLocalZOrder(), i == front ? 5 : 4);
        }
        EXPECT_EQ(screen->cardAt(front)->getButGo()->getOpacity(), 255);
        EXPECT_FLOAT_EQ(screen->cardAt(front)->getScale(), 1);
    }
}

}  // namespace
