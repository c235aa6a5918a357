// The whole game, headless, up to its first screen: what a player sees after the launch.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/Picture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

namespace {

// Counts pixels of the picture that are not the clear colour (black).
int drawnPixels(SDL_Surface* picture) {
    // RGBA32 fixes the byte order, so p[0], p[1] and p[2] below are red, green and blue whatever
    // format the picture came in. The converted copy belongs to this function; the caller keeps
    // its own surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    // A failed conversion gives -1, which cannot pass a "more than" expectation the way a
    // plausible count could.
    if (!rgba) return -1;
    int count = 0;
    const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
    // Every fourth pixel in both directions is enough to tell a filled screen: 960 x 640 gives 240
    // x 160 = 38400 samples, the total the menu test compares with.
    for (int y = 0; y < rgba->h; y += 4) {
        for (int x = 0; x < rgba->w; x += 4) {
            // Rows are stepped by pitch, the row's length in bytes, which may be larger than w *
            // 4.
            const Uint8* p = pixels + y * rgba->pitch + x * 4;
            // One channel above 16 is enough: (17, 0, 0) counts as drawn, (16, 16, 16) still as
            // black.
            if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++count;
        }
    }
    SDL_FreeSurface(rgba);
    return count;
}

class FirstScreenTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { start(false); }

    // Hides the fixture's start(options), hence the qualified call inside. Calling it again in a
    // test replaces the running game with a fresh one on the same home folder.
    void start(bool drawEveryFrame) {
        sim::Driver::Options options;
        options.drawEveryFrame = drawEveryFrame;
        FlowFixture::start(options);
    }
};

TEST_F(FirstScreenTest, TheMainMenuIsDrawnWithItsButtons) {
    const std::string picture = home_.file("first.png");
    // Settings are opened and closed again before the shot and the dump, so both show the menu as
    // the player returns to it. Any failing line gives its number instead of 0 and ends the test
    // with the driver's error.
    ASSERT_EQ(runScript("frames 30\n"
                        "expect-log Analytics initialized\n"
                        "tap butSettings\n"
                        "frames 30\n"
                        "expect-log ----------> push : <SettingsScene\n"
                        "tap paneSettings/butClose\n"
                        "frames 30\n"
                        "shot " +
                        picture +
                        "\n"
                        "dump\n"),
              0)
        << driver_->error();

    const std::string tree = out_.str();
    EXPECT_NE(tree.find("MainScene"), std::string::npos) << tree;
    // The quotes are part of the searched text, so a longer name that merely contains one of these
    // does not match.
    for (const char* name :
         {"\"butSingleGame\"", "\"butTraining\"", "\"butCompetitions\"", "\"butSettings\""}) {
        EXPECT_NE(tree.find(name), std::string::npos) << name;
    }
    EXPECT_NE(tree.find("text=\"Тренировка\""), std::string::npos) << tree;

    // Fatal on null, because the size checks below dereference the surface.
    SDL_Surface* shot = IMG_Load(picture.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 960);
    EXPECT_EQ(shot->h, 640);
    // The menu's background fills the screen: nearly every sampled pixel is drawn.
    EXPECT_GT(drawnPixels(shot), 240 * 160 * 9 / 10);
    SDL_FreeSurface(shot);
}

// Frames run through the null renderer; the picture a shot draws on request is the one that
// drawing every frame leaves, pixel for pixel, since drawing changes nothing in the game.
TEST_F(FirstScreenTest, FramesDrawNoPixelsAndAShotOnRequestEqualsDrawingEveryFrame) {
    // Left open at "shot " so that both runs share every step and differ only in the file name
    // appended.
    const std::string script = "frames 30\ntap nodeCenter/butTraining\nframes 7\nshot ";
    ASSERT_EQ(runScript(script + home_.file("on-request.png")), 0) << driver_->error();
    // Has to be asked before start(true), which replaces the game this renderer belongs to.
    EXPECT_FALSE(engine::Director::i().getRenderer()->drawsPixels());
    // The first picture survives the restart: it lies in home_, which the fixture keeps for the
    // whole test.
    start(true);
    ASSERT_EQ(runScript(script + home_.file("every-frame.png")), 0) << driver_->error();
    EXPECT_TRUE(engine::Director::i().getRenderer()->drawsPixels());

    const auto onRequest = testsupport::Picture::load(home_.file("on-request.png"));
    const auto everyFrame = testsupport::Picture::load(home_.file("every-frame.png"));
    ASSERT_TRUE(onRequest && everyFrame);
    // Two black pictures would also be equal, so the first must be at least nine tenths drawn:
    // more than 552960 of 614400 pixels.
    EXPECT_GT(onRequest->pixelsOtherThan(engine::Color4B{0, 0, 0, 255}, 16), 960 * 640 * 9 / 10);
    EXPECT_EQ(onRequest->differingPixels(*everyFrame), 0);
}

TEST_F(FirstScreenTest, AShotBeforeAnyFrameFailsAndWritesNoPicture) {
    // The game is launched but SetUp runs no frame. The status is the failing line's number, here
    // 1 for the only line.
    EXPECT_EQ(runScript("shot " + home_.file("none.png")), 1);
    EXPECT_NE(driver_->error().find("no frame has run yet"), std::string::npos) << driver_->error();
    EXPECT_FALSE(engine::FileUtils::isFileExist(home_.file("none.png")));
}

TEST_F(FirstScreenTest, TheGameWritesIntoTheGivenHomeAndADefaultHomeIsRemovedAfterwards) {
    EXPECT_EQ(driver_->home(), home_.path());
    EXPECT_EQ(engine::FileUtils::i().writablePath(), home_.path());
    // Only one driver may exist at a time, so the fixture's goes before the test builds its own.
    // From here on driver_ is null.
    driver_.reset();

    // Declared outside the block so that the path can still be checked once the driver is gone.
    std::string temporary;
    {
        // With options.home left unset the driver picks a folder of its own, which is the case
        // under test.
        sim::Driver::Options options;
        options.echoLog = false;
        sim::Driver fresh(options);
        ASSERT_TRUE(fresh.ready()) << fresh.error();
        ASSERT_TRUE(fresh.launch()) << fresh.error();
        temporary = fresh.home();
        EXPECT_NE(temporary, home_.path());
        EXPECT_TRUE(engine::FileUtils::isDirectoryExist(temporary));
        ASSERT_TRUE(fresh.execute("frames 2"));
    }
    // Checked after the closing brace because it is the end of fresh that removes the folder.
    EXPECT_FALSE(engine::FileUtils::isDirectoryExist(temporary));
}

TEST_F(FirstScreenTest, AMissingButtonOfTheMenuFailsTheScript) {
    EXPECT_EQ(runScript("frames 2\n"
                        "tap nodeBottom/butTraining\n"),
              2);
    EXPECT_NE(driver_->error().find("line 2: tap nodeBottom/butTraining: no node"), std::string::npos)
        << driver_->error();
}

}  // namespace
