// The pause overlay: which action each button reports, that it blocks everything below it, that
// a press with no owner callback only clicks, and its destruct lines.

#include "game/race/PauseScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/race/PausePane.h"
#include "game/state/Sound.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenBelow.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// The pane is 400 by 400 in the middle of a 960 by 640 root, so it covers x 280 to 680 and y 120
// to 520 in world space. The taps at fixed points below rely on these numbers.
const char* const kPauseLayout = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="PausePane" name="nodePane" size="400,400" anchor="0.5,0.5" hcenter="0" vcenter="0">
      <node class="Button" name="butClose" pos="380,380" size="40,40"/>
      <node class="Button" name="butRestart" pos="200,300" size="160,40"/>
      <node class="Button" name="butResume" pos="200,200" size="160,40"/>
      <node class="Button" name="butQuit" pos="200,100" size="160,40"/>
    </node>
  </node>
</layout>)";

class PauseSceneTest : public ::testing::Test {
protected:
    // The purge makes the loader read this test's file instead of a layout cached earlier. The
    // scene pointer is taken only after the screen below has run.
    void SetUp() override {
        ASSERT_TRUE(assets_.write("res/csd/Track/PauseScene.csb", kPauseLayout));
        root_.emplace(assets_.path());
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::LayoutLoader::i().purgeCache();
        below_.run();
        race_ = below_.scene;
    }
    void TearDown() override {
        Sound::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        root_.reset();
    }

    // An overlay over the race whose reported actions go into actions_ and which removes itself,
    // as the owners do.
    PauseScene* showOverlay(bool withCallback = true) {
        // The create gives null when the layout has no pane; passing that on lets the caller's
        // ASSERT_TRUE stop the test.
        PauseScene* pause = PauseScene::create();
        if (!pause) return nullptr;
        if (withCallback) {
            pause->onAction = [this](Overlay* sender, OverlayAction action) {
                // The action is recorded before the removal, so a test can still read it once the
                // overlay is gone.
                actions_.push_back(action);
                sender->removeFromParent();
            };
        }
        race_->addChild(pause, 100);
        run_.runFrames(1);
        return pause;
    }
    // Works from the node's own size, so a test taps a button by name and not by coordinates. The
    // overlay must be on the scene first, since the name is searched below the race scene.
    engine::Vec2 centreOf(const char* name) {
        engine::Node* node = race_->findDescendant(name);
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // Looks through the direct children by type instead of keeping the overlay's pointer, which
    // may dangle after the callback has removed it.
    bool overlayShown() const {
        for (engine::Node* child : race_->getChildren()) {
            if (dynamic_cast<PauseScene*>(child)) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives everything
    // that may still read from it or write to it.
    testsupport::TempDir assets_;  // also the writable folder (the sound reads the settings)
    std::optional<testsupport::AssetRootScope> root_;
    testsupport::Headless run_;
    testsupport::ScreenBelow below_;
    engine::Scene* race_ = nullptr;  // below_'s
    std::vector<OverlayAction> actions_;
};

// Each turn needs a new overlay, because the callback removed the last one. The close and resume
// buttons share one action, and the click count at the end covers all four taps.
TEST_F(PauseSceneTest, EachButtonReportsItsActionAndTheOwnerRemovesTheOverlay) {
    const struct {
        const char* button;
        OverlayAction action;
    } cases[] = {{"butClose", OverlayAction::Resume},
                 {"butRestart", OverlayAction::Restart},
                 {"butResume", OverlayAction::Resume},
                 {"butQuit", OverlayAction::Quit}};
    for (const auto& c : cases) {
        actions_.clear();
        ASSERT_TRUE(showOverlay()) << c.button;
        run_.tap(centreOf(c.button));
        ASSERT_EQ(actions_.size(), 1u) << c.button;
        EXPECT_EQ(actions_[0], c.action) << c.button;
        EXPECT_FALSE(overlayShown()) << c.button;
    }
    EXPECT_EQ(below_.clicks, 0);
}

TEST_F(PauseSceneTest, ATapBesideTheButtonsReachesNothingBelow) {
    ASSERT_TRUE(showOverlay());
    run_.tap(engine::Vec2(20, 20));         // outside the pane
    // World (480, 370) is (200, 250) in the pane, between the resume button at y 200 and the
    // restart button at y 300.
    run_.tap(engine::Vec2(480, 320 + 50));  // inside the pane, between two buttons
    EXPECT_EQ(below_.clicks, 0);
    EXPECT_TRUE(actions_.empty());
    EXPECT_TRUE(overlayShown());
}

// The removal is in the callback, so without one nothing takes the overlay away.
TEST_F(PauseSceneTest, WithoutACallbackAPressOnlyClicksAndTheOverlayStays) {
    ASSERT_TRUE(showOverlay(false));
    run_.tap(centreOf("butQuit"));
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(below_.clicks, 0);
}

TEST_F(PauseSceneTest, TheOverlayAndItsPaneWriteTheirDestructLines) {
    ASSERT_TRUE(showOverlay());
    run_.tap(centreOf("butResume"));
    run_.runFrames(1);  // the removed overlay goes with the frame's pool
    // A count of 0 would mean that something still holds the overlay.
    EXPECT_EQ(run_.log().count("~PauseScene DESTRUCT"), 1);
    EXPECT_EQ(run_.log().count("~PausePane DESTRUCT"), 1);
}

TEST_F(PauseSceneTest, ALayoutWithoutThePaneGivesNoOverlay) {
    ASSERT_TRUE(assets_.write("res/csd/Track/PauseScene.csb",
                              R"(<layout><node class="Node" name="root" size="960,640"/></layout>)"));
    // Without this purge a copy of the full layout cached earlier could be used in place of the
    // rewritten file.
    engine::LayoutLoader::i().purgeCache();
    EXPECT_EQ(PauseScene::create(), nullptr);
    EXPECT_TRUE(run_.log().contains("[EE] csd/Track/PauseScene.csb has no PausePane \"nodePane\""));
}

}  // namespace
