#include "desktop/DialogOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <string>

#include "desktop/OffscreenView.h"
#include "desktop/OverlayRenderer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Color4B;
using engine::Director;

// A white scene drawn through the overlay renderer onto an offscreen surface.
class DialogOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        Director::resetForTests();
        engine::FileUtils::i().setAssetRoot(std::string(FROSTVALE_RES_DIR) + "/..");
        engine::FileUtils::i().setSearchPaths({"res"});
        view_ = desktop::OffscreenView::create("Frostvale", engine::Size(960, 640));
        ASSERT_NE(view_, nullptr);
        renderer_ = std::make_unique<desktop::OverlayRenderer>(view_->sdlRenderer(), overlay_);
        Director& director = Director::i();
        director.setFrameSize(engine::Size(960, 640));
        director.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        director.setRenderer(renderer_.get());
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(Color4B{255, 255, 255, 255}));
        director.runWithScene(scene);
    }
    void TearDown() override {
        // The director holds a plain pointer to renderer_, so it is reset before the fixture's
        // members are destroyed.
        Director::resetForTests();
        engine::FileUtils::i().setSearchPaths({});
        engine::FileUtils::i().setAssetRoot("");
        engine::setLogToStderr(true);
    }

    // Frame pixels are y down; design rectangles y up.
    Color4B pixelAtDesign(float x, float y) {
        // Design (10, 10) reads pixel (10, 630). y must be above 0, since 0 would ask for row 640
        // of rows 0 to 639.
        return view_->sdlRenderer()
            .readPixel(static_cast<int>(x), static_cast<int>(640 - y))
            .value_or(Color4B{1, 2, 3, 4});
    }

    // The order matters: members are destroyed from the last to the first, so the renderer goes
    // before the view and the overlay it was built on.
    desktop::DialogOverlay overlay_;
    std::unique_ptr<desktop::OffscreenView> view_;
    std::unique_ptr<desktop::OverlayRenderer> renderer_;
};

TEST_F(DialogOverlayTest, TheDialogIsDrawnOverTheSceneAndGoesWhenChosen) {
    Director::i().mainLoop(1.0f / 60);
    EXPECT_EQ(pixelAtDesign(10, 10), (Color4B{255, 255, 255, 255}));  // no dialog: the scene alone

    overlay_.push({"Frostvale", "Insufficient funds", {}, 0, 0});
    Director::i().mainLoop(1.0f / 60);
    const Color4B shaded = pixelAtDesign(10, 10);
    EXPECT_LT(shaded.r, 140);  // the scene is dimmed around the panel
    const engine::Rect ok = overlay_.buttonRect(0);
    ASSERT_GT(ok.size.width, 0);
    EXPECT_GT(ok.origin.x, 200);  // one button across the centred panel
    const Color4B button = pixelAtDesign(ok.origin.x + 12, ok.origin.y + 40);
    EXPECT_GT(button.b, button.r + 60);  // the default button's blue

    ASSERT_TRUE(overlay_.confirm());
    Director::i().mainLoop(1.0f / 60);
    EXPECT_EQ(pixelAtDesign(10, 10), (Color4B{255, 255, 255, 255}));
}

// The game's panel, not a flat dark box: the body is the panels' Snow, the title band their
// Glacier blue, the button the screens' dialog button (its face Glacier), the text Night.
TEST_F(DialogOverlayTest, TheDialogWearsTheGamesPanel) {
    overlay_.push({"Frostvale", "Выйти из игры?", {{"Нет", nullptr}, {"Да", nullptr}}, 1, 0});
    Director::i().mainLoop(1.0f / 60);
    const engine::Rect no = overlay_.buttonRect(0), yes = overlay_.buttonRect(1);
    ASSERT_GT(no.size.width, 0);
    auto near = [](Color4B got, Color4B want) {
        return std::abs(got.r - want.r) < 12 && std::abs(got.g - want.g) < 12 &&
               std::abs(got.b - want.b) < 12;
    };
    const Color4B snow{246, 250, 253, 255}, glacier{46, 124, 192, 255};
    // Between the buttons' tops and the panel's band: the body.
    EXPECT_TRUE(near(pixelAtDesign(480, no.maxY() + 8), snow));
    // The face of each button, away from its caption.
    EXPECT_TRUE(near(pixelAtDesign(no.origin.x + 12, no.origin.y + 40), glacier));
    EXPECT_TRUE(near(pixelAtDesign(yes.maxX() - 12, yes.origin.y + 40), glacier));
    // Up from the body to the band: Glacier at the panel's top.
    float y = no.maxY() + 8;
    while (y < 630 && near(pixelAtDesign(300, y), snow)) y += 2;
    EXPECT_TRUE(near(pixelAtDesign(300, y + 6), glacier)) << "no title band above the body";
}

TEST_F(DialogOverlayTest, AButtonIsChosenOnlyWhenPressAndReleaseBothFallOnIt) {
    int yes = 0, no = 0;
    overlay_.push({"Frostvale", "Sign out?", {{"No", [&] { ++no; }}, {"Yes", [&] { ++yes; }}}, 1, 0});
    const engine::Rect first = overlay_.buttonRect(0), second = overlay_.buttonRect(1);
    ASSERT_LT(first.maxX(), second.minX());
    const engine::Vec2 onFirst(first.origin.x + 5, first.origin.y + 5),
        onSecond(second.origin.x + 5, second.origin.y + 5);
    EXPECT_TRUE(overlay_.press(onFirst));
    // The release counts as handled although nothing is chosen; otherwise the game would see the
    // end of a touch that began on the dialog.
    EXPECT_TRUE(overlay_.release(onSecond));  // slid off: nothing
    EXPECT_EQ(yes + no, 0);
    EXPECT_TRUE(overlay_.isShowing());
    EXPECT_TRUE(overlay_.press(onSecond));
    EXPECT_TRUE(overlay_.release(onSecond));
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(overlay_.isShowing());
    EXPECT_FALSE(overlay_.press(onSecond));  // no dialog: the game gets it
}

}  // namespace
