// Touch dispatch: one touch (down, then up) through 200 one-by-one listeners on 200 nodes of
// the running scene, as the frame's input step delivers it (TouchInput → EventDispatcher).
//
//   bench_touch --benchmark_counters_tabular=true
//
// The touch lands on the node drawn lowest, so its down is offered to all 200 listeners before
// the last one claims it; its up goes to that claimer alone. The argument is the number of plain
// child nodes under each listening node (0: a flat scene of 200 nodes; 3: 800 nodes, like a
// screen of buttons with their images and titles). Target: under 20 µs per touch.
// The counter allocs_per_touch counts calls of operator new per touch once warm; it must be 0.
// Touch/Baseline is the floor beneath the dispatcher: the same 200 handlers called through
// std::function in a plain loop, once for the down and once for the claimer's up.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/support/Allocations.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInput.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kListeners = 200;
constexpr float kCellWidth = 4;

// Listener i claims touches whose x falls in its own strip of the screen.
bool inStrip(int i, engine::Touch* touch) {
    float x = touch->getLocation().x;
    return x >= static_cast<float>(i) * kCellWidth && x < static_cast<float>(i + 1) * kCellWidth;
}

void buildScene(int plainChildren, int& claims) {
    engine::Director::resetForTests();
    engine::Director& director = engine::Director::i();
    director.setFrameSize({960, 640});
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    for (int i = 0; i < kListeners; ++i) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        for (int k = 0; k < plainChildren; ++k) node->addChild(engine::Node::create());
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [i](engine::Touch* t, engine::TouchEvent*) { return inStrip(i, t); };
        listener->onTouchEnded = [&claims](engine::Touch*, engine::TouchEvent*) { ++claims; };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    }
    engine::AutoreleasePool::i().drain();
}

void TouchDispatch(benchmark::State& state) {
    int claims = 0;
    buildScene(static_cast<int>(state.range(0)), claims);
    engine::EventDispatcher& dispatcher = engine::Director::i().getEventDispatcher();
    engine::TouchInput& input = engine::TouchInput::i();
    auto touch = [&] {
        input.touchBegan(0, {1, 100});  // node 0's strip: the node drawn lowest
        input.dispatchPending(dispatcher);
        input.touchEnded(0, {1, 100});
        input.dispatchPending(dispatcher);
    };
    for (int i = 0; i < 10; ++i) touch();  // warm: scratch space and caches at their size
    bench::countAllocationsOfThisThread();
    long before = bench::allocations();
    claims = 0;
    for (auto _ : state) touch();
    long allocations = bench::allocations() - before;
    if (claims != static_cast<int>(state.iterations()))
        state.SkipWithError("the touch did not reach its claimer");
    state.counters["allocs_per_touch"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["nodes"] = static_cast<double>(kListeners * (1 + state.range(0)));
    engine::Director::resetForTests();
}
BENCHMARK(TouchDispatch)->Name("Touch/DownUp200")->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void TouchBaseline(benchmark::State& state) {
    std::vector<std::function<bool(engine::Touch*)>> handlers;
    for (int i = 0; i < kListeners; ++i)
        handlers.emplace_back([i](engine::Touch* t) { return inStrip(i, t); });
    engine::Touch touch(0, {1, 100});
    int claims = 0;
    for (auto _ : state) {
        int claimer = -1;
        for (int i = kListeners - 1; i >= 0 && claimer < 0; --i) {
            if (handlers[static_cast<size_t>(i)](&touch)) claimer = i;
        }
        benchmark::DoNotOptimize(claimer);
        if (claimer >= 0 && handlers[static_cast<size_t>(claimer)](&touch)) ++claims;
    }
    benchmark::DoNotOptimize(claims);
}
BENCHMARK(TouchBaseline)->Name("Touch/Baseline")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
