/*
 * Puts the loading overlay over a scene with one button and taps the button's place: the click
 * count tells whether the overlay let the touch through. The fixture writes the overlay's layout
 * itself, with a spinner of known speed, so the animation can be checked by its angle. An overlay
 * takes effect once show gives it a parent, and hide lifts it again; the last test covers both
 * calls without a parent.
 */
#include "game/app/LoadingOvl.h"

#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

// The spinner makes one full turn in 30 frames, 12 degrees a frame, and the animation's name is
// the one the overlay has to find and loop.
const char* const kOverlayLayout = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="Node" name="nodeSpinner" pos="480,320" size="10,10"/>
  </node>
  <timeline duration="30">
    <animation name="animLoop" start="0" end="30"/>
    <track node="nodeSpinner" property="rotation">
      <key frame="0" value="0"/>
      <key frame="30" value="360"/>
    </track>
  </timeline>
</layout>)";

class LoadingOvlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(assets.write("res/csd/LoadingOvl.csb", kOverlayLayout));
        engine::FileUtils::i().setAssetRoot(assets.path());
        engine::FileUtils::i().setSearchPaths({"res"});
        // The loader keeps layouts it has read; without the purge a layout cached from another
        // asset root could be used instead of the one just written.
        engine::LayoutLoader::i().purgeCache();
        scene = engine::Scene::create();
        button = engine::ui::Button::create();
        button->setContentSize(engine::Size(200, 100));
        button->setPosition(480, 320);
        button->addClickEventListener([this](engine::Ref*) { ++clicks; });
        scene->addChild(button);
        engine::Director::i().runWithScene(scene);
    }
    // The search paths belong to the shared FileUtils and would otherwise point later tests at
    // this folder layout.
    void TearDown() override { engine::FileUtils::i().setSearchPaths({}); }

    testsupport::TempDir assets{false};
    testsupport::Headless run;
    engine::Scene* scene = nullptr;
    engine::ui::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(LoadingOvlTest, SwallowsTouchesUntilHidden) {
    // Proves that the tap reaches the button at all; without it, an unchanged count under the
    // overlay would mean nothing.
    run.tap({480, 320});
    ASSERT_EQ(clicks, 1);

    LoadingOvl* overlay = LoadingOvl::create();
    ASSERT_NE(overlay, nullptr);
    overlay->show(scene);
    run.tap({480, 320});
    EXPECT_EQ(clicks, 1);

    overlay->hide();
    run.tap({480, 320});
    // Two, not three: the tap made under the overlay was swallowed for good, not kept for later.
    EXPECT_EQ(clicks, 2);
}

TEST_F(LoadingOvlTest, ShowPlaysTheAnimationLoopedAndDimsTheScreen) {
    LoadingOvl* overlay = LoadingOvl::create();
    overlay->show(scene);
    engine::Node* spinner = overlay->findDescendant("nodeSpinner");
    ASSERT_NE(spinner, nullptr);
    run.runFrames(15);
    // 15 of 30 frames is half a turn.
    EXPECT_NEAR(spinner->getRotation(), 180, 1);
    run.runFrames(30);  // past the end: looped, not stuck at the last frame
    // 45 frames in all are one loop and 15 frames, so 180 degrees again. The tolerance of 13
    // allows for one frame, 12 degrees, lost at the wrap; a spinner stuck at the end would be 180
    // off.
    EXPECT_NEAR(spinner->getRotation(), 180, 13);
    // The dimming colour layer sits under the layout.
    const auto& children = overlay->getChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.front()->getLocalZOrder(), -1);
    EXPECT_EQ(children.front()->getOpacity(), 127);
}

TEST_F(LoadingOvlTest, ShowWithoutANodeLeavesItUnattachedAndHideIsHarmless) {
    // No parent will hold this overlay, so the test keeps its own reference to it.
    engine::RefPtr<LoadingOvl> overlay(LoadingOvl::create());
    overlay->show(nullptr);
    EXPECT_EQ(overlay->getParent(), nullptr);
    overlay->hide();
    run.tap({480, 320});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
