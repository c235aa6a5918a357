// One frame of a scene of 2,000 quad-drawing nodes: the director's whole frame (per-frame
// updates, actions, the scene-graph visit into a counting renderer, the pool) against the raw
// baseline of the same 2,000 quads handed straight to the renderer in a plain loop.
//
//   bench_scene --benchmark_counters_tabular=true
//
// Targets: Scene/Frame at most 0.25 ms per frame; allocs_per_frame 0 (this program replaces the
// global operator new to count every allocation made during the timed frames).
// The scene: 20 groups of 100 nodes under the scene; every node has a per-frame update that
// turns it a little; every fourth node runs a repeating move (a sequence of two moves); each
// group draws with one of 4 fake textures, so a frame has 2,000 quads and 20 texture switches.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/Allocations.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::AffineTransform;
using engine::Color4B;
using engine::QuadVertex;
using engine::Texture;
using engine::Vec2;

constexpr int kGroups = 20;
constexpr int kPerGroup = 100;
constexpr int kNodes = kGroups * kPerGroup;
constexpr float kStep = 1.0f / 60.0f;

char g_fakeTextures[4];  // only their addresses are used
Texture* fakeTexture(int i) {
    return reinterpret_cast<Texture*>(&g_fakeTextures[i % 4]);
}

/// Counts what a sprite batcher would see: quads and changes of texture between them.
class CountingRenderer : public engine::Renderer {
public:
    long quads = 0, switches = 0, frames = 0;
    float checksum = 0;  // keeps the vertex work observable

    void beginFrame(Color4B) override { last_ = nullptr; }
    void endFrame() override { ++frames; }
    void drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) override {
        ++quads;
        if (texture != last_) ++switches;
        last_ = texture;
        checksum += corners[2].position.x + color.a;
    }
    void drawColorQuad(const Vec2[4], Color4B) override { ++quads; }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}

private:
    Texture* last_ = nullptr;
};

/// A node that draws one textured quad over its content rectangle, as a sprite would.
class QuadNode : public engine::Node {
public:
    Texture* texture = nullptr;
    float spin = 0;

    void update(float dt) override { setRotation(getRotation() + spin * dt); }
    void draw(engine::Renderer& renderer, const AffineTransform& toWorld) override {
        const engine::Size s = getContentSize();
        const QuadVertex v[4] = {{toWorld.apply({0, 0}), {0, 1}},
                                 {toWorld.apply({s.width, 0}), {1, 1}},
                                 {toWorld.apply({s.width, s.height}), {1, 0}},
                                 {toWorld.apply({0, s.height}), {0, 0}}};
        renderer.drawQuad(texture, v, {255, 255, 255, getDisplayedOpacity()});
    }
};

/// The benchmark scene, running in the director with a counting renderer.
struct SceneFixture {
    CountingRenderer renderer;

    SceneFixture() {
        engine::Director::resetForTests();
        engine::Director& d = engine::Director::i();
        d.setFrameSize({1920, 1080});
        d.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        engine::Scene* scene = engine::Scene::create();
        for (int g = 0; g < kGroups; ++g) {
            engine::Node* group = engine::Node::create();
            group->setPosition(static_cast<float>(40 * g), 0);
            scene->addChild(group, g);
            for (int n = 0; n < kPerGroup; ++n) {
                auto* node = engine::createAutoreleased<QuadNode>();
                node->texture = fakeTexture(g);
                node->setContentSize({32, 32});
                node->setAnchorPoint({0.5f, 0.5f});
                node->setPosition(static_cast<float>(n % 10) * 30, static_cast<float>(n / 10) * 60);
                node->spin = static_cast<float>(10 + n % 7);
                group->addChild(node, n % 3);
                node->scheduleUpdate();
                if (n % 4 == 0) {
                    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        engine::MoveBy::create(0.5f, {10, 0}), engine::MoveBy::create(0.5f, {-10, 0}))));
                }
            }
        }
        d.runWithScene(scene);
        d.setRenderer(&renderer);
        for (int i = 0; i < 10; ++i) d.mainLoop(kStep);  // warm: sorted children, grown tables
    }
    ~SceneFixture() {
        engine::Director::i().setRenderer(nullptr);
        engine::Director::resetForTests();
    }
};

void Scene_Frame(benchmark::State& state) {
    if (!bench::allocationCountingWorks()) {
        state.SkipWithError("allocation counting is not active: the replaced operator new was not used");
        return;
    }
    SceneFixture fixture;
    engine::Director& d = engine::Director::i();
    const long quadsBefore = fixture.renderer.quads, switchesBefore = fixture.renderer.switches;
    const long framesBefore = fixture.renderer.frames;
    const long allocationsBefore = bench::allocations();
    for (auto _ : state) d.mainLoop(kStep);
    const long allocations = bench::allocations() - allocationsBefore;
    const double frames = static_cast<double>(fixture.renderer.frames - framesBefore);
    state.counters["quads_per_frame"] = static_cast<double>(fixture.renderer.quads - quadsBefore) / frames;
    state.counters["switches_per_frame"] =
        static_cast<double>(fixture.renderer.switches - switchesBefore) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    benchmark::DoNotOptimize(fixture.renderer.checksum);
}
BENCHMARK(Scene_Frame)->Unit(benchmark::kMicrosecond);

// The visit alone: the drawing step of the frame.
void Scene_Visit(benchmark::State& state) {
    SceneFixture fixture;
    engine::Scene* scene = engine::Director::i().getRunningScene();
    for (auto _ : state) {
        fixture.renderer.beginFrame({});
        scene->visit(fixture.renderer, AffineTransform::identity());
        fixture.renderer.endFrame();
    }
    benchmark::DoNotOptimize(fixture.renderer.checksum);
}
BENCHMARK(Scene_Visit)->Unit(benchmark::kMicrosecond);

// The raw baseline: the same number of quads, vertices already in world space, in a plain loop.
void Raw_QuadLoop(benchmark::State& state) {
    CountingRenderer renderer;
    std::vector<QuadVertex> vertices(static_cast<size_t>(kNodes) * 4);
    for (int i = 0; i < kNodes; ++i) {
        const float x = static_cast<float>(i % 40) * 24, y = static_cast<float>(i / 40) * 12;
        QuadVertex* v = &vertices[static_cast<size_t>(i) * 4];
        v[0] = {{x, y}, {0, 1}};
        v[1] = {{x + 32, y}, {1, 1}};
        v[2] = {{x + 32, y + 32}, {1, 0}};
        v[3] = {{x, y + 32}, {0, 0}};
    }
    engine::Renderer& target = renderer;  // called through the interface, as nodes do
    for (auto _ : state) {
        target.beginFrame({});
        for (int i = 0; i < kNodes; ++i) {
            target.drawQuad(fakeTexture(i / kPerGroup), &vertices[static_cast<size_t>(i) * 4],
                            {255, 255, 255, 255});
        }
        target.endFrame();
    }
    benchmark::DoNotOptimize(renderer.checksum);
}
BENCHMARK(Raw_QuadLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
