#pragma once
// The race's pieces over files of the test's own: a temporary asset root (small layouts of the
// skier, ghost and bonuses, a start marker, tiles made on demand) that is also the writable
// folder of a fresh profile, a real Box2D world without gravity, and the headless runner.
// Every test starts with fresh texture, layout, profile and ghost-manager state.

#include <SDL.h>
#include <SDL_image.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/race/GhostManager.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

namespace racetest {

// A stride of 20 frames (40 at the timeline speed of 0.5) and a pick-up of 10.
inline const char* const kSkierLayout = R"(<layout>
  <node class="TrackActor" name="actor"><node class="Node" name="nodeLegs"/></node>
  <timeline duration="20">
    <animation name="animForw" start="0" end="20"/>
    <track node="nodeLegs" property="scale"><key frame="0" value="1"/><key frame="20" value="2"/></track>
  </timeline>
</layout>)";
inline const char* const kGhostLayout = R"(<layout>
  <node class="Ghost" name="ghost"><node class="Node" name="nodeLegs"/></node>
  <timeline duration="20">
    <animation name="animForw" start="0" end="20"/>
    <track node="nodeLegs" property="scale"><key frame="0" value="1"/><key frame="20" value="2"/></track>
  </timeline>
</layout>)";
inline const char* const kBonusLayout = R"(<layout>
  <node class="TrackBonus" name="bonus"><node class="Node" name="nodeCoin"/></node>
  <timeline duration="10">
    <animation name="anim" start="0" end="10"/>
    <track node="nodeCoin" property="opacity"><key frame="0" value="255"/><key frame="10" value="0"/></track>
  </timeline>
</layout>)";
// A bonus layout whose root is of another kind: the map skips it.
inline const char* const kPlainLayout = R"(<layout><node class="Node" name="notABonus"/></layout>)";

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        headless_ = std::make_unique<testsupport::Headless>();
        engine::TextureCache::resetForTests();
        engine::SpriteFrameCache::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        assets_.emplace(dir_.path());
        game::User::resetForTests();
        game::GhostManager::resetForTests();
        write("csd/Track/TrackActor0.csb", kSkierLayout);
        write("csd/Track/Ghost.csb", kGhostLayout);
        write("csd/Track/Bonus/TrackBonus2.csb", kBonusLayout);
        write("csd/Track/Bonus/TrackBonus5.csb", kPlainLayout);
        writePng("img/Track/start.png", 8, 8);
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    }

    void TearDown() override {
        game::GhostManager::resetForTests();
        scene_.reset();
        headless_.reset();  // drops the scene and its nodes
        engine::AutoreleasePool::i().drain();
        world_.reset();
        engine::LayoutLoader::i().purgeCache();
        engine::TextureCache::resetForTests();
        game::User::resetForTests();
        assets_.reset();
    }

    testsupport::Headless& run() { return *headless_; }
    engine::LogCapture& log() { return headless_->log(); }
    b2World* world() { return world_.get(); }

    void write(const std::string& name, const std::string& text) { ASSERT_TRUE(dir_.write(name, text)); }

    /// Writes a w x h PNG of one colour under the asset root (any name, with or without extension).
    void writePng(const std::string& name, int w, int h, SDL_Color color = {255, 255, 255, 255}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, dir_.file(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    /// A running scene to put widgets in.
    engine::Scene* scene() {
        if (!scene_) {
            scene_ = engine::Scene::create();
            engine::Director::i().runWithScene(scene_.get());
        }
        return scene_.get();
    }

    /// One fixed physics step, as the race scene makes it.
    void step() { world_->Step(1.0f / 60.0f, 10, 10); }

    /// Log lines that contain text.
    int linesWith(const std::string& text) { return log().count(text); }

    testsupport::TempDir dir_;  // the asset root and the writable folder
    std::unique_ptr<testsupport::Headless> headless_;
    std::optional<testsupport::AssetRootScope> assets_;
    std::unique_ptr<b2World> world_;
    engine::RefPtr<engine::Scene> scene_;
};

}  // namespace racetest
