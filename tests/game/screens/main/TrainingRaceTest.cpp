// The main menu's training race: which tracks are eligible and which one is picked, and what
// happens when none is or the tips file lacks the training's key.

#include "game/screens/main/TrainingRace.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "game/app/Navigator.h"
#include "game/state/Database.h"
#include "game/state/Settings.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// Checks how a track is chosen for a training race and what keeps one from starting. The first
// test calls pickTrainingTrack directly with lists built here, a predicate for bought tracks and a
// fixed draw, so each result can be worked out by hand. The others point the asset root at a
// temporary folder, write the plist under test there and read the outcome from return values, the
// log and the navigator.
engine::Value track(int levelMin, int cost) {
    engine::ValueMap t;
    t["level_min"] = engine::Value(levelMin);
    t["cost"] = engine::Value(cost);
    return engine::Value(t);
}

TEST(TrainingRaceTest, OnlyFreeOrBoughtTracksAtTheLevelAreEligibleAndTheDrawPicksAmongThem) {
    const engine::ValueVector list{track(0, 0), track(1, 150), track(3, 0), track(1, 0), track(0, 200)};
    const auto bought = [](int i) { return i == 4; };
    std::set<size_t> picked;
    // At level 1, track 1 is neither free nor bought and track 2 needs level 3, which leaves 0, 3
    // and 4. Twelve draws pass through each remainder of 3 four times.
    for (uint32_t r = 0; r < 12; ++r) picked.insert(*pickTrainingTrack(list, 1, bought, r));
    EXPECT_EQ(picked, (std::set<size_t>{0, 3, 4}));
    // r mod k, in list order.
    EXPECT_EQ(pickTrainingTrack(list, 1, bought, 0), 0u);
    EXPECT_EQ(pickTrainingTrack(list, 1, bought, 1), 3u);
    // 5 mod 3 is 2, the third eligible track. The result is its index in the full list, 4, not its
    // place among the eligible.
    EXPECT_EQ(pickTrainingTrack(list, 1, bought, 5), 4u);
    EXPECT_EQ(pickTrainingTrack(
                  list, 3, [](int) { return false; }, 0xFFFFFFFFu),
              0u);  // 3 eligible: 0, 2, 3
    // 0xFFFFFFFE mod 3 is 2, so the third of 0, 2 and 3 is taken.
    EXPECT_EQ(pickTrainingTrack(
                  list, 3, [](int) { return false; }, 0xFFFFFFFEu),
              3u);
    // Only track 0 is eligible here, as track 4 would have to be bought.
    EXPECT_FALSE(pickTrainingTrack(
                     list, 0, [](int) { return false; }, 7) == std::nullopt);
    // With nothing eligible there is no k to divide by, so the result must be empty.
    EXPECT_EQ(pickTrainingTrack({track(2, 0)}, 1, bought, 0), std::nullopt);
    EXPECT_EQ(pickTrainingTrack({}, 1, bought, 0), std::nullopt);
}

class TrainingFromTheMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace(dir_.path());
        engine::FileUtils::i().setSearchPaths({"res"});
        Settings::resetForTests();
        User::resetForTests();
        Database::i()->resetForTests();
        Navigator::resetForTests();
    }
    void TearDown() override {
        Navigator::resetForTests();
        Database::i()->resetForTests();
        Settings::resetForTests();
        User::resetForTests();
        root_.reset();
    }
    testsupport::TempDir dir_;
    // Optional, so that it can start with the folder's path in SetUp and end in TearDown while the
    // folder still exists.
    std::optional<testsupport::AssetRootScope> root_;
    engine::LogCapture log_;
};

TEST_F(TrainingFromTheMenuTest, ATipsFileWithoutTheKeyIsAnErrorAndTheMenuStays) {
    ASSERT_TRUE(dir_.write("res/data/tips.plist",
                           "<plist version=\"1.0\"><dict><key>shoot</key><array/></dict></plist>"));
    EXPECT_FALSE(tipsHaveKind("track"));
    EXPECT_TRUE(
        log_.contains("[EE] Internal data format error: tips.plist don't contains key at path \"/track\"."));
    // The array is empty: the key's presence decides, not its content.
    EXPECT_TRUE(tipsHaveKind("shoot"));
    Settings::i()->setQuestEnabled(false);  // no tip is shown: the file is not looked at
    EXPECT_TRUE(tipsHaveKind("track"));
}

TEST_F(TrainingFromTheMenuTest, NoEligibleTrackIsAnErrorAndPushesNothing) {
    // This test writes no tips file; with quests off tipsHaveKind passes without one.
    Settings::i()->setQuestEnabled(false);
    ASSERT_TRUE(
        dir_.write("res/data/tracks.plist",
                   "<plist version=\"1.0\"><dict><key>list</key><array><dict><key>level_min</key>"
                   "<integer>9</integer><key>cost</key><integer>0</integer></dict></array></dict></plist>"));
    engine::Node* menu = engine::Node::create();
    startTrainingFrom(menu);
    EXPECT_TRUE(log_.contains("[EE] No track is open for a training race at level 1"));
    EXPECT_EQ(Navigator::i()->size(), 0u);
}

}  // namespace
