#include "desktop/PlatformScope.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/OffscreenView.h"
#include "engine/audio/System.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/FontCache.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::audio::Result;
using engine::audio::System;

// Sound open, a font open, a view with a running scene, SDL's video up: the scope closes them
// all, and a sound player that outlives it (as the game's singleton does) reaches nothing.
TEST(PlatformScopeTest, ClosingShutsSoundFontsAndVideoOnceAndLeavesNothingForLaterOwners) {
    engine::setLogToStderr(false);
    Director::resetForTests();
    engine::FileUtils::i().setAssetRoot(std::string(FROSTVALE_RES_DIR) + "/..");
    engine::FileUtils::i().setSearchPaths({"res"});
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();

    auto lateOwner = std::make_unique<std::unique_ptr<System>>();
    ASSERT_EQ(System::create(*lateOwner), Result::Ok);
    ASSERT_EQ((*lateOwner)->init(8), Result::Ok);
    ASSERT_NE(engine::FontCache::i().getFont("", 20), nullptr);
    Director::i().setView(desktop::OffscreenView::create("Frostvale", engine::Size(64, 64)));
    Director::i().runWithScene(engine::Scene::create());
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    {
        desktop::PlatformScope platform;
        platform.close();
        EXPECT_TRUE(platform.isClosed());
        EXPECT_EQ(Director::i().getView(), nullptr);
        EXPECT_EQ(Director::i().getRunningScene(), nullptr);
        EXPECT_EQ(engine::FontCache::i().getOpenFontCount(), 0u);
        EXPECT_EQ(TTF_WasInit(), 0);
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);  // the device is closed
        EXPECT_EQ(SDL_WasInit(0), 0u);
        // The owner that lives on finds its system released: no call reaches the library.
        int playing = -1;
        EXPECT_EQ((*lateOwner)->getChannelsPlaying(playing), Result::InvalidHandle);
        EXPECT_EQ(System::releaseAll(), 0);
    }  // the destructor's close does nothing more
    EXPECT_EQ(SDL_WasInit(0), 0u);
    lateOwner.reset();  // what an owner destroyed at exit does: nothing starts again
    EXPECT_EQ(SDL_WasInit(0), 0u);

    Director::resetForTests();
    engine::FileUtils::i().setSearchPaths({});
    engine::FileUtils::i().setAssetRoot("");
    engine::setLogToStderr(true);
}

}  // namespace
