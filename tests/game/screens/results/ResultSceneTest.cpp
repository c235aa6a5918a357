// The race result overlay: the pane's texts, the coin count-up, the tags' actions and the
// touches it keeps from the race below.

#include "game/screens/results/ResultScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/NodeText.h"
#include "game/screens/results/ResultPane.h"
#include "game/state/Sound.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenBelow.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// Puts the race result overlay over a running scene, sets values on its pane or taps its buttons,
// and compares texts, coin counts and reported actions. SetUp finds the shipped assets from this
// path, and the overlay needs them in place before it is created. Actions arrive through onResult
// and collect in actions_; the callback leaves the overlay where it is, so one overlay serves a
// whole test.
const std::string kRes = FROSTVALE_RES_DIR;

// Over the shipped layout "csd/Result/ResultScene.csb".
class ResultSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::LayoutLoader::i().purgeCache();
        below_.run();
        race_ = below_.scene;
        overlay_ = ResultScene::create();
        ASSERT_NE(overlay_, nullptr);
        overlay_->onAction = [this](game::Overlay*, game::OverlayAction action) {
            actions_.push_back(action);
        };
        race_->addChild(overlay_, 10);
        pane_ = overlay_->getPane();
        run_.runFrames(1);
    }
    void TearDown() override {
        Sound::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        assets_.reset();
    }
    std::string text(const char* name) const { return nodeText(pane_->findDescendant(name)); }
    void tapChild(const char* name) {
        engine::Node* node = pane_->findDescendant(name);
        ASSERT_NE(node, nullptr) << name;
        const engine::Size size = node->getContentSize();
        run_.tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }

    testsupport::TempDir home_;  // the writable folder (the sound reads the settings)
    testsupport::Headless run_;
    std::optional<testsupport::AssetRootScope> assets_;
    testsupport::ScreenBelow below_;
    engine::Scene* race_ = nullptr;  // below_'s
    ResultScene* overlay_ = nullptr;
    ResultPane* pane_ = nullptr;
    std::vector<OverlayAction> actions_;
};

TEST_F(ResultSceneTest, ThePaneShowsTimeHitsNameAndPlace) {
    pane_->setDuration(3725LL * 1'000'000'000 + 999'000'000);  // hours dropped, seconds truncated
    EXPECT_EQ(text("txtTimeVal"), "2:05");
    pane_->setShoot({5, 3, 4});
    EXPECT_EQ(text("txtShootVal"), "5/3/4");
    pane_->setShoot({0});
    EXPECT_EQ(text("txtShootVal"), "0");
    // The slash stands only between values, and an empty list clears the label instead of keeping
    // the previous text.
    pane_->setShoot({});
    EXPECT_EQ(text("txtShootVal"), "");
    pane_->setUserName("Лыжница");
    EXPECT_EQ(text("txtName"), "Лыжница");
    pane_->setPlace(12);
    EXPECT_EQ(text("txtPlaceVal"), "12");
    pane_->setRBVisibility(false);
    EXPECT_FALSE(pane_->getRatingButton()->isVisible());
}

TEST_F(ResultSceneTest, TheCoinsCountUpInAboutASecondAndEndExactly) {
    const std::string before = text("txtCoinsVal");
    pane_->setCoins(0, 0);
    run_.runFor(0.5);
    EXPECT_EQ(text("txtCoinsVal"), before) << "a target of 0 leaves the layout's text";
    pane_->setCoins(30, 0);
    std::vector<int> shown;
    for (int frame = 0; frame < 72; ++frame) {  // 1.2 s
        run_.runFrames(1);
        shown.push_back(pane_->getCoinsShown());
    }
    // The count may pause between frames but must never fall.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 30);
    EXPECT_EQ(text("txtCoinsVal"), "30");
    const std::set<int> values(shown.begin(), shown.end());
    EXPECT_GE(values.size(), 10u) << "counted up, not jumped";
    // Index 59 is the sixtieth frame, one second in; 6 more frames are allowed for the start and
    // for rounding, 1.1 s in all.
    EXPECT_EQ(shown[59 + 6], 30) << "done about a second after it began";
}

TEST_F(ResultSceneTest, ButtonsBecomeActionsAndNothingBelowIsTouched) {
    const struct {
        const char* button;
        OverlayAction action;
    } cases[] = {{"butRating", OverlayAction::Rating},
                 {"butRestart", OverlayAction::Restart},
                 {"butQuit", OverlayAction::Quit},
                 {"butClose", OverlayAction::Quit}};
    for (const auto& c : cases) {
        actions_.clear();
        tapChild(c.button);
        ASSERT_EQ(actions_.size(), 1u) << c.button;
        EXPECT_EQ(actions_[0], c.action) << c.button;
    }
    run_.tap(engine::Vec2(10, 10));
    EXPECT_EQ(below_.clicks, 0);
}

}  // namespace
