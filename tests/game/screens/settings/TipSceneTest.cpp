// The tip overlay before a training race or shooting practice: which hint it shows, that both
// buttons dismiss it and start the mode, that it blocks the screen below, and the roads that
// start the mode at once.

#include "game/screens/settings/TipScene.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/System.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenBelow.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// The sizes decide what the taps further down hit: centred on the 960 by 640 root, the 400 by 300
// pane covers x 280 to 680 and y 170 to 470. So {100, 100} lies outside the pane, while {480, 320}
// is its centre, which neither button covers.
const char* const kTipLayout = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="TipPane" name="nodePane" size="400,300" anchor="0.5,0.5" hcenter="0" vcenter="0">
      <node class="Label" name="txtTitle" pos="200,260" text="Layout title"/>
      <node class="Label" name="txtValue" pos="200,150" text="Layout text"/>
      <node class="Button" name="butGo" pos="200,40" size="120,40"/>
      <node class="Button" name="butClose" pos="380,280" size="40,40"/>
    </node>
  </node>
</layout>)";

const char* const kTips = R"(<plist version="1.0"><dict>
  <key>track</key><array>
    <dict><key>title</key><string>First</string><key>description</key><string>One</string></dict>
    <dict><key>title</key><string>Second</string><key>description</key><string>Two</string></dict>
    <dict><key>title</key><string></string><key>description</key><string>Only text</string></dict>
  </array>
  <key>shoot</key><array/>
</dict></plist>)";

class TipSceneTest : public ::testing::Test {
protected:
    // Both files must be on disk before the asset root moves to them, and the purge makes the
    // loader read this layout instead of one an earlier test left cached. A failed write ends
    // SetUp; googletest then skips the test body but still runs TearDown.
    void SetUp() override {
        ASSERT_TRUE(assets_.write("res/csd/Tip/TipScene.csb", kTipLayout));
        ASSERT_TRUE(assets_.write("res/data/tips.plist", kTips));
        root_.emplace(assets_.path());
        engine::FileUtils::i().setSearchPaths({"res"});
        engine::LayoutLoader::i().purgeCache();
        Settings::resetForTests();
        below_.run();
        menu_ = below_.scene;
    }
    // The random source is cleared here because the hint test's lambda refers to an element of a
    // local array that is gone by now.
    void TearDown() override {
        engine::sys::setRandom(nullptr);
        Sound::resetForTests();
        Settings::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        root_.reset();
    }

    // Null means that no overlay is among the scene's direct children, which is how the tests
    // recognise a dismissed or refused tip.
    TipScene* shownTip() const {
        for (engine::Node* child : menu_->getChildren()) {
            if (auto* tip = dynamic_cast<TipScene*>(child)) return tip;
        }
        return nullptr;
    }
    std::string label(const char* name) const {
        auto* text = dynamic_cast<engine::Label*>(shownTip()->findDescendant(name));
        return text ? text->getString() : "<none>";
    }
    void showTip(const char* kind) {
        TipScene::showThen(menu_, kind, [this] { ++starts_; });
    }

    testsupport::TempDir home_;
    testsupport::TempDir assets_{false};
    // Optional so that SetUp can write the files before the scope opens; declared after assets_,
    // it is also destroyed before the directory it points to.
    std::optional<testsupport::AssetRootScope> root_;
    testsupport::Headless run_;
    testsupport::ScreenBelow below_;
    engine::Scene* menu_ = nullptr;  // below_'s
    int starts_ = 0;
};

TEST_F(TipSceneTest, EitherButtonRemovesTheOverlayAndStartsTheMode) {
    for (const char* button : {"butGo", "butClose"}) {
        SCOPED_TRACE(button);
        // Without this reset the second button's start would bring the count to 2.
        starts_ = 0;
        showTip("track");
        run_.runFrames(1);
        ASSERT_NE(shownTip(), nullptr);
        EXPECT_EQ(starts_, 0);
        ASSERT_TRUE(run_.tapNode(std::string("nodePane/") + button));
        EXPECT_EQ(starts_, 1);
        EXPECT_EQ(shownTip(), nullptr);
    }
}

TEST_F(TipSceneTest, ShowsHintRModNOfTheKindAndKeepsTheLayoutsTextForAnEmptyOne) {
    struct Case {
        const char* kind;
        uint32_t random;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"track", 4, "Second", "Two"},                // 4 mod 3 = 1
        {"track", 2, "Layout title", "Only text"},    // an empty title keeps the layout's
        {"shoot", 7, "Layout title", "Layout text"},  // an empty list keeps both
        {"missing", 0, "Layout title", "Layout text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.random));
        engine::sys::setRandom([&c] { return c.random; });
        showTip(c.kind);
        ASSERT_NE(shownTip(), nullptr);
        EXPECT_EQ(label("txtTitle"), c.title);
        EXPECT_EQ(label("txtValue"), c.text);
        // Removed by hand, since shownTip() returns the first overlay it meets and the next case
        // would otherwise read this one's texts again.
        shownTip()->removeFromParent();
    }
}

TEST_F(TipSceneTest, TouchesOutsideItsButtonsReachNothingBelow) {
    // This first tap proves that {100, 100} does hit something below. Without it, an unchanged
    // count under the overlay would prove nothing.
    run_.tap({100, 100});
    ASSERT_EQ(below_.clicks, 1);
    showTip("track");
    run_.runFrames(1);
    run_.tap({100, 100});
    run_.tap({480, 320});
    EXPECT_EQ(below_.clicks, 1);
    EXPECT_EQ(starts_, 0);
    ASSERT_TRUE(run_.tapNode("butGo"));
    run_.tap({100, 100});
    EXPECT_EQ(below_.clicks, 2);
}

TEST_F(TipSceneTest, TipsSwitchedOffOrNoLayoutStartTheModeAtOnce) {
    Settings::i()->setQuestEnabled(false);
    showTip("track");
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(shownTip(), nullptr);

    Settings::i()->setQuestEnabled(true);
    engine::FileUtils::i().setAssetRoot(home_.path());  // no layout there
    // A layout still in the cache could be shown although the new root has none.
    engine::LayoutLoader::i().purgeCache();
    showTip("track");
    EXPECT_EQ(starts_, 2);
    EXPECT_EQ(shownTip(), nullptr);
    EXPECT_TRUE(run_.log().contains("[EE] The tip overlay can't be shown; going on without it"));
}

TEST_F(TipSceneTest, ALayoutWithoutItsPaneStartsTheModeAtOnce) {
    // Without its buttons the overlay would swallow every touch for good.
    ASSERT_TRUE(assets_.write("res/csd/Tip/TipScene.csb",
                              R"(<layout><node class="Node" name="root" size="960,640"/></layout>)"));
    engine::LayoutLoader::i().purgeCache();
    showTip("track");
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(shownTip(), nullptr);
    EXPECT_TRUE(run_.log().contains("[EE] csd/Tip/TipScene.csb has no TipPane \"nodePane\""));
    EXPECT_TRUE(run_.log().contains("[EE] The tip overlay can't be shown; going on without it"));
    // The click arrives below, so no invisible overlay was left behind to take the touch.
    run_.tap({100, 100});
    EXPECT_EQ(below_.clicks, 1);
}

}  // namespace
