#pragma once
// Layout files written into a temporary asset root, over the headless runner: PNG fixtures made
// with SDL2_image, the DejaVu font as the default font, fresh texture, font and parse caches
// for every test, and gestures made of touch reports, one frame each. The base of the widget,
// race and range fixtures.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

namespace layouttest {

class LayoutFixture : public ::testing::Test {
protected:
    void SetUp() override { setUpWith(testsupport::Headless::Options{}); }

    void setUpWith(const testsupport::Headless::Options& options) {
        headless_ = std::make_unique<testsupport::Headless>(options);
        engine::TextureCache::resetForTests();
        engine::FontCache::resetForTests();
        engine::LayoutLoader::i().purgeCache();
        assetRoot_.emplace(dir_.path());
        for (const char* dirName : {FROSTVALE_RES_DIR "/fonts/", "/usr/share/fonts/truetype/dejavu/"}) {
            std::string font = std::string(dirName) + "DejaVuSans.ttf";
            if (!std::filesystem::exists(font)) continue;
            std::filesystem::create_directories(dir_.file("fonts"));
            std::filesystem::copy_file(font, dir_.file("fonts/DejaVuSans.ttf"),
                                       std::filesystem::copy_options::overwrite_existing);
            break;
        }
        ASSERT_TRUE(std::filesystem::exists(dir_.file("fonts/DejaVuSans.ttf"))) << "no DejaVuSans.ttf";
    }

    void TearDown() override {
        headless_.reset();  // drops the scene and its nodes
        engine::AutoreleasePool::i().drain();
        engine::LayoutLoader::i().purgeCache();
        engine::TextureCache::resetForTests();
        engine::FontCache::resetForTests();
        assetRoot_.reset();
    }

    testsupport::Headless& run() { return *headless_; }
    engine::LogCapture& log() { return headless_->log(); }

    /// Writes a file under the asset root.
    void write(const std::string& name, const std::string& text) { ASSERT_TRUE(dir_.write(name, text)); }

    /// Writes a w x h PNG of one colour under the asset root.
    void writePng(const std::string& name, int w, int h, SDL_Color color = {255, 255, 255, 255}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, dir_.file(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    /// The tree of a layout file (autoreleased: add it to a scene or hold it past the frame).
    engine::Node* load(const std::string& name) { return engine::LayoutLoader::i().createNode(name); }

    /// Touch `id` goes down / moves / goes up at a design point; one frame delivers it.
    void down(engine::Vec2 p, int id = 0) {
        run().touchDown(p, id);
        run().runFrames(1);
    }
    void move(engine::Vec2 p, int id = 0) {
        run().touchMove(p, id);
        run().runFrames(1);
    }
    void up(engine::Vec2 p, int id = 0) {
        run().touchUp(p, id);
        run().runFrames(1);
    }
    /// Down and up, a frame each.
    void tap(engine::Vec2 p, int id = 0) { run().tap(p, id); }

    /// A running scene to put loaded trees in.
    engine::Scene* scene() {
        if (!scene_) {
            scene_ = engine::Scene::create();
            engine::Director::i().runWithScene(scene_);
        }
        return scene_;
    }

    /// Log lines that contain text, joined (for messages).
    std::string linesWith(const std::string& text) {
        std::string out;
        for (const std::string& line : log().lines()) {
            if (line.find(text) != std::string::npos) out += line + "\n";
        }
        return out;
    }

    testsupport::TempDir dir_;  // the asset root, and the writable folder of the code under test
    std::unique_ptr<testsupport::Headless> headless_;
    engine::Scene* scene_ = nullptr;
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

}  // namespace layouttest
