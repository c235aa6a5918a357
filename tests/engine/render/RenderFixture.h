#pragma once
// A picture-taking test bench: a headless director with a 960 x 640 fixed-height design, an
// offscreen SdlRenderer of the frame's size as its renderer, and a temporary asset root with
// the default font in it and PNG fixtures written on request. Fresh texture, font and
// sprite-frame caches for every test.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

namespace rendertest {

inline bool near(engine::Color4B a, engine::Color4B b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(engine::Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

/// Where the build put the DejaVu font; the system's package as a fallback.
inline std::string findFont(const std::string& name) {
    for (std::string dir :
         {std::string(FROSTVALE_RES_DIR) + "/fonts/", std::string("/usr/share/fonts/truetype/dejavu/")}) {
        if (std::filesystem::exists(dir + name)) return dir + name;
    }
    return {};
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kFrameW = 480, kFrameH = 320;  // half the design size: scale 0.5

    void SetUp() override { setUpWith(engine::Size(kFrameW, kFrameH)); }

    void setUpWith(engine::Size frame) {
        testsupport::Headless::Options options;
        options.frame = frame;
        headless_ = std::make_unique<testsupport::Headless>(options);
        engine::TextureCache::resetForTests();
        engine::FontCache::resetForTests();
        engine::SpriteFrameCache::resetForTests();
        assetRoot_.emplace(dir_.path());
        std::string font = findFont("DejaVuSans.ttf");
        ASSERT_FALSE(font.empty()) << "no DejaVuSans.ttf in res/fonts or the system";
        std::filesystem::create_directories(dir_.file("fonts"));
        std::filesystem::copy_file(font, dir_.file("fonts/DejaVuSans.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
        renderer_ = engine::SdlRenderer::createOffscreen(static_cast<int>(frame.width),
                                                         static_cast<int>(frame.height));
        ASSERT_TRUE(renderer_);
        engine::Director::i().setRenderer(renderer_.get());
        engine::Director::i().setClearColor(engine::Color4B{0, 0, 0, 255});
    }

    void TearDown() override {
        engine::Director::i().setRenderer(nullptr);
        headless_.reset();  // drops the scene and its nodes
        scene_ = nullptr;
        engine::AutoreleasePool::i().drain();
        engine::TextureCache::resetForTests();
        engine::FontCache::resetForTests();
        engine::SpriteFrameCache::resetForTests();
        renderer_.reset();
        assetRoot_.reset();
    }

    /// Writes a w x h PNG under the asset root, every pixel of the colour.
    void writePng(const std::string& name, int w, int h, engine::Color4B color) {
        writePng(name, w, h, [color](int, int) { return color; });
    }

    /// Writes a w x h PNG whose pixel (x, y) (y down) is paint(x, y).
    template <class Paint>
    void writePng(const std::string& name, int w, int h, Paint paint) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = paint(x, y);
                row[4 * x] = c.r, row[4 * x + 1] = c.g, row[4 * x + 2] = c.b, row[4 * x + 3] = c.a;
            }
        }
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, dir_.file(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    /// A running scene to put nodes in.
    engine::Scene* scene() {
        if (!scene_) {
            scene_ = engine::Scene::create();
            engine::Director::i().runWithScene(scene_);
        }
        return scene_;
    }

    void frame(int n = 1) { headless_->runFrames(n); }

    /// The pixel of the picture under a design-space point (y up).
    engine::Color4B at(float designX, float designY) {
        engine::Vec2 p = engine::Director::i().getDesignToFrameTransform().apply({designX, designY});
        auto px = renderer_->readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_TRUE(px.has_value()) << "outside the picture: " << designX << "," << designY;
        return px.value_or(engine::Color4B{});
    }

    /// How many pixels of a design-space rectangle differ from the colour.
    int countNot(engine::Color4B background, engine::Rect designRect, int step = 2) {
        int n = 0;
        for (float y = designRect.minY() + 1; y < designRect.maxY(); y += step) {
            for (float x = designRect.minX() + 1; x < designRect.maxX(); x += step)
                n += !near(at(x, y), background, 8);
        }
        return n;
    }

    testsupport::LogCapture& log() { return headless_->log(); }

    testsupport::TempDir dir_{false};
    std::unique_ptr<testsupport::Headless> headless_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    engine::Scene* scene_ = nullptr;
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

}  // namespace rendertest
