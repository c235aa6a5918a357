// Drawing: 2,000 sprites in 4 textures (500 of each, added texture by texture), every one
// rotated, scaled and translucent, on a 960 x 640 offscreen software surface.
//
//   bench_render --benchmark_counters_tabular=true
//
// Render/SceneGraph     the scene graph visited into SdlRenderer (transforms, batching, one
//                       SDL_RenderGeometry call per texture run) and rasterised by SDL.
// Render/BareGeometry   the same quads, vertices computed beforehand, drawn by a bare loop of
//                       one SDL_RenderGeometry call per quad on the same SDL renderer.
// Render/BareBatched    the same, one SDL_RenderGeometry call per texture (the floor).
// Render/SceneVsBare    both of the first two alternately in one loop; counter "ratio" is
//                       scene time / bare-loop time.
// Render/NullFrame      a whole Director frame with the NullRenderer: 2,000 per-frame updates
//                       (each sprite turns and pulses), the visit and the batch counting; no
//                       pixels.
// Render/CpuFrame       the same frame into SdlRenderer with rasterisation off: the vertex
//                       and batch building of a real frame without SDL's rasteriser.
// Counter "allocs" is operator-new calls per frame in steady state (should be 0).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/support/Allocations.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr int kSprites = 2000;
constexpr int kTextures = 4;
constexpr int kFrameW = 960, kFrameH = 640;
constexpr int kSpriteSize = 32;

// A sprite that turns and pulses every frame, so that every transform is recomputed.
class SpinSprite : public Sprite {
public:
    float speed = 90;
    void update(float dt) override {
        setRotation(getRotation() + speed * dt);
        setScale(0.75f + 0.5f * std::fabs(std::sin(getRotation() * 0.01f)));
    }
};

Texture* makeTexture(int k) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
    const Uint8 shades[kTextures][3] = {{230, 60, 60}, {60, 200, 80}, {70, 90, 230}, {240, 220, 80}};
    for (int y = 0; y < kSpriteSize; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kSpriteSize; ++x) {
            row[4 * x] = shades[k][0], row[4 * x + 1] = shades[k][1], row[4 * x + 2] = shades[k][2];
            row[4 * x + 3] = static_cast<Uint8>(128 + 127 * x / kSpriteSize);  // an alpha ramp
        }
    }
    return Texture::createWithSurface(s, "bench texture " + std::to_string(k));
}

// The shared stage: the director set to a 960 x 640 frame and design, four textures and a
// running scene of 2,000 sprites.
struct Stage {
    std::vector<RefPtr<Texture>> textures;
    RefPtr<Scene> scene;
    std::vector<SpinSprite*> sprites;

    Stage() {
        Director::resetForTests();
        Director& director = Director::i();
        director.setFrameSize(Size(kFrameW, kFrameH));
        director.setDesignResolutionSize(kFrameW, kFrameH, ResolutionPolicy::FixedHeight);
        for (int k = 0; k < kTextures; ++k) textures.emplace_back(makeTexture(k));
        scene = Scene::create();
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int n = 0; n < kSprites; ++n) {
            auto* sprite = createAutoreleased<SpinSprite>();
            sprite->setTexture(textures[n * kTextures / kSprites].get());
            sprite->setPosition(next() * kFrameW, next() * kFrameH);
            sprite->setRotation(next() * 360);
            sprite->setScale(0.75f + next());
            sprite->setOpacity(static_cast<uint8_t>(128 + next() * 120));
            sprite->speed = 30 + next() * 120;
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director.runWithScene(scene.get());
        for (SpinSprite* sprite : sprites) sprite->scheduleUpdate();
        AutoreleasePool::i().drain();
    }
    ~Stage() {
        Director::i().setRenderer(nullptr);
        sprites.clear();
        scene.reset();
        Director::resetForTests();
    }
};

void drawScene(SdlRenderer& renderer, Scene& scene) {
    renderer.beginFrame(Color4B{20, 20, 30, 255});
    scene.visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

// The quads of the scene as SDL vertices in frame pixels, computed once, per texture.
struct BareQuads {
    std::vector<SDL_Texture*> textures;             // one per texture
    std::vector<std::vector<SDL_Vertex>> vertices;  // per texture, 4 per quad
    std::vector<std::vector<int>> indices;          // per texture, 6 per quad
    std::vector<std::pair<int, size_t>> quadOrder;  // (texture, first vertex) in drawing order

    BareQuads(SDL_Renderer* sdl, const Stage& stage) {
        AffineTransform toFrame = Director::i().getDesignToFrameTransform();
        for (const auto& texture : stage.textures) {
            SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, texture->getSurface());
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(t);
        }
        vertices.resize(textures.size());
        indices.resize(textures.size());
        for (size_t n = 0; n < stage.sprites.size(); ++n) {
            const SpinSprite* sprite = stage.sprites[n];
            int k = static_cast<int>(n * kTextures / kSprites);
            AffineTransform t = toFrame.after(sprite->getNodeToParentTransform());
            Size s = sprite->getContentSize();
            const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
            const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            SDL_Color c{255, 255, 255, sprite->getDisplayedOpacity()};
            auto& v = vertices[static_cast<size_t>(k)];
            int base = static_cast<int>(v.size());
            quadOrder.emplace_back(k, v.size());
            for (int i = 0; i < 4; ++i) {
                Vec2 p = t.apply(corners[i]);
                v.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, uv[i]});
            }
            indices[static_cast<size_t>(k)].insert(indices[static_cast<size_t>(k)].end(),
                                                   {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    ~BareQuads() {
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    }

    void drawPerQuad(SDL_Renderer* sdl) const {
        static const int quadIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawColor(sdl, 20, 20, 30, 255);
        SDL_RenderClear(sdl);
        for (const auto& [k, first] : quadOrder) {
            SDL_RenderGeometry(sdl, textures[static_cast<size_t>(k)],
                               &vertices[static_cast<size_t>(k)][first], 4, quadIndices, 6);
        }
        SDL_RenderFlush(sdl);
    }
    void drawBatched(SDL_Renderer* sdl) const {
        SDL_SetRenderDrawColor(sdl, 20, 20, 30, 255);
        SDL_RenderClear(sdl);
        for (size_t k = 0; k < textures.size(); ++k) {
            SDL_RenderGeometry(sdl, textures[k], vertices[k].data(), static_cast<int>(vertices[k].size()),
                               indices[k].data(), static_cast<int>(indices[k].size()));
        }
        SDL_RenderFlush(sdl);
    }
};

void setAllocs(benchmark::State& state, long before) {
    state.counters["allocs"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
}

void Render_SceneGraph(benchmark::State& state) {
    Stage stage;
    auto renderer = SdlRenderer::createOffscreen(kFrameW, kFrameH);
    drawScene(*renderer, *stage.scene);  // uploads and buffer growth happen here, not below
    bench::countAllocationsOfThisThread();
    long before = bench::allocations();
    for (auto _ : state) drawScene(*renderer, *stage.scene);
    setAllocs(state, before);
    state.counters["batches"] = renderer->getStats().batches;
    state.counters["quads"] = renderer->getStats().quads;
}
BENCHMARK(Render_SceneGraph)->Unit(benchmark::kMillisecond);

void Render_BareGeometry(benchmark::State& state) {
    Stage stage;
    auto renderer = SdlRenderer::createOffscreen(kFrameW, kFrameH);
    BareQuads bare(renderer->getSdlRenderer(), stage);
    bare.drawPerQuad(renderer->getSdlRenderer());
    for (auto _ : state) bare.drawPerQuad(renderer->getSdlRenderer());
}
BENCHMARK(Render_BareGeometry)->Unit(benchmark::kMillisecond);

void Render_BareBatched(benchmark::State& state) {
    Stage stage;
    auto renderer = SdlRenderer::createOffscreen(kFrameW, kFrameH);
    BareQuads bare(renderer->getSdlRenderer(), stage);
    bare.drawBatched(renderer->getSdlRenderer());
    for (auto _ : state) bare.drawBatched(renderer->getSdlRenderer());
}
BENCHMARK(Render_BareBatched)->Unit(benchmark::kMillisecond);

void Render_SceneVsBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Stage stage;
    auto renderer = SdlRenderer::createOffscreen(kFrameW, kFrameH);
    BareQuads bare(renderer->getSdlRenderer(), stage);
    drawScene(*renderer, *stage.scene);
    bare.drawPerQuad(renderer->getSdlRenderer());
    Clock::duration scene{}, loop{}, batched{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        drawScene(*renderer, *stage.scene);
        auto t1 = Clock::now();
        bare.drawPerQuad(renderer->getSdlRenderer());
        auto t2 = Clock::now();
        bare.drawBatched(renderer->getSdlRenderer());
        auto t3 = Clock::now();
        scene += t1 - t0, loop += t2 - t1, batched += t3 - t2;
    }
    auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["scene_ms"] = ms(scene);
    state.counters["bare_ms"] = ms(loop);
    state.counters["batched_ms"] = ms(batched);
    state.counters["ratio"] = ms(scene) / ms(loop);
    state.counters["ratio_batched"] = ms(scene) / ms(batched);
}
BENCHMARK(Render_SceneVsBare)->Unit(benchmark::kMillisecond);

void runDirectorFrames(benchmark::State& state, Renderer& renderer) {
    Stage stage;
    Director::i().setRenderer(&renderer);
    Director::i().mainLoop(1.0f / 60);
    bench::countAllocationsOfThisThread();
    long before = bench::allocations();
    for (auto _ : state) Director::i().mainLoop(1.0f / 60);
    setAllocs(state, before);
    state.counters["batches"] = renderer.getStats().batches;
    state.counters["quads"] = renderer.getStats().quads;
}

void Render_NullFrame(benchmark::State& state) {
    NullRenderer renderer;
    runDirectorFrames(state, renderer);
}
BENCHMARK(Render_NullFrame)->Unit(benchmark::kMicrosecond);

void Render_CpuFrame(benchmark::State& state) {
    auto renderer = SdlRenderer::createOffscreen(kFrameW, kFrameH);
    renderer->setRasterizationEnabled(false);
    runDirectorFrames(state, *renderer);
}
BENCHMARK(Render_CpuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
