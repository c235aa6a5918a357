// One frame of the shooting range without drawing: the shipped range layout in the director,
// the sight swinging and steered every frame through the joystick's real touches, the breath
// gauge lighting and putting out its bulbs, the sight's world stepped and copied to its node
// (Director::mainLoop with no renderer). Against the raw baseline beneath it: the same Box2D
// world (one circle body) pulled and stepped in a plain loop.
//
//   bench_range --benchmark_counters_tabular=true
//
// Targets: Range/Frame p99 at most 0.1 ms; allocs_per_frame 0 (this program replaces the global
// operator new and counts every allocation the main thread makes inside the timed frames). The
// breath button is pressed again, outside the timing, whenever the gauge has gone out: a press
// trains the breath and writes the profile, an event and not a frame's work. No shot is fired
// (a shot logs its lines and starts its sounds).

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/support/Allocations.h"
#include "bench/support/FrameMeter.h"
#include "desktop/TempFolder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/event/TouchInput.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/Joystick.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootScene.h"
#include "game/state/Game.h"
#include "game/state/User.h"

namespace {

using engine::Vec2;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kStickTouch = 1;
constexpr int kButtonTouch = 0;
const std::string kRes = FROSTVALE_RES_DIR;

/// The practice range on the director, as the main menu opens it, with a finger on the knob.
struct RangeFixture {
    std::string home;
    engine::RefPtr<game::ShootScene> range;
    Vec2 grab;
    bool ok = false;
    int holds = 0;

    RangeFixture() {
        engine::Director::resetForTests();
        engine::Director& d = engine::Director::i();
        d.setFrameSize({960, 640});
        d.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
        engine::FileUtils& files = engine::FileUtils::i();
        home = desktop::makeTempFolder("frostvale-bench-range").value_or("");
        files.setWritablePath(home);
        files.setAssetRoot(kRes.substr(0, kRes.rfind('/') + 1));
        files.setSearchPaths({"res"});
        range = game::ShootScene::create(true);
        if (!range || !range->getJoystick() || !range->getJoystick()->knob()) return;
        d.runWithScene(range->createScene());
        // Warm: every key of the wind flag's looping animation shown once (its image looked up).
        for (int i = 0; i < 120; ++i) d.mainLoop(kStep);
        grab = range->getJoystick()->convertToWorldSpace(range->getJoystick()->knob()->getPosition());
        engine::TouchInput::i().touchBegan(kStickTouch, grab);
        ok = true;
    }
    ~RangeFixture() {
        engine::TouchInput::i().reset();
        range = nullptr;
        engine::Director::resetForTests();
        game::User::resetForTests();
        game::Game::resetForTests();
        engine::FileUtils::i().setWritablePath("");
        if (!home.empty()) desktop::removeFolder(home);
    }

    /// Presses the breath button when the gauge has gone out (two untimed frames).
    void breatheWhenReady() {
        game::ShootFireCtrl* ctrl = range->getFireCtrl();
        if (ctrl->isBreathLocked() || ctrl->breath()->direction() != 0) return;
        const Vec2 button = ctrl->convertToWorldSpace(ctrl->breathCentre());
        engine::TouchInput::i().touchBegan(kButtonTouch, button);
        engine::Director::i().mainLoop(kStep);
        engine::TouchInput::i().touchEnded(kButtonTouch, button);
        engine::Director::i().mainLoop(kStep);
        ++holds;
    }
};

void Range_Frame(benchmark::State& state) {
    if (!bench::allocationCountingWorks()) {
        state.SkipWithError("allocation counting is not active: the replaced operator new was not used");
        return;
    }
    RangeFixture fixture;
    if (!fixture.ok) {
        state.SkipWithError("the range did not load (is res/ built?)");
        return;
    }
    engine::Director& d = engine::Director::i();
    std::vector<double> micros;
    micros.reserve(2'000'000);
    long allocations = 0;
    long frames = 0;
    float angle = 0;
    const Vec2 sightBefore = fixture.range->getGun()->getPosition();
    for (auto _ : state) {
        if (frames % 60 == 0) {
            state.PauseTiming();
            fixture.breatheWhenReady();
            state.ResumeTiming();
        }
        // The finger circles the knob's whole reach, once every two seconds.
        angle += 3.14159265f * kStep;
        const Vec2 finger = fixture.grab + Vec2(std::cos(angle), std::sin(angle)) * 80.0f;
        const bench::FrameCost cost = bench::measureFrame([&] {
            engine::TouchInput::i().touchMoved(kStickTouch, finger);
            d.mainLoop(kStep);
        });
        allocations += cost.allocations;
        if (micros.size() < micros.capacity()) micros.push_back(cost.seconds * 1e6);
        ++frames;
    }
    if (fixture.range->getGun()->getPosition() == sightBefore || fixture.holds == 0) {
        state.SkipWithError("the sight did not move or the breath was never held: no range frame ran");
        return;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["holds"] = fixture.holds;
    state.counters["p50_us"] = bench::percentile(micros, 0.50);
    state.counters["p99_us"] = bench::percentile(micros, 0.99);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(Range_Frame)->Unit(benchmark::kMicrosecond)->Iterations(60 * 60 * 5);

// The raw baseline: the sight's world alone, one circle body pulled towards a jittering point
// and stepped with 10 and 10 iterations, in a plain loop.
void Range_BareStep(benchmark::State& state) {
    bench::countAllocationsOfThisThread();
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(15, 10);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.40625f;
    body->CreateFixture(&circle, 0.5f);
    b2MassData mass;
    body->GetMassData(&mass);
    mass.mass = 0.25f;
    body->SetMassData(&mass);
    std::vector<double> micros;
    micros.reserve(2'000'000);
    long allocations = 0;
    long frames = 0;
    float t = 0;
    for (auto _ : state) {
        const bench::FrameCost cost = bench::measureFrame([&] {
            t += kStep;
            const b2Vec2 pull(15 + 0.2f * std::cos(7 * t), 10 + 0.2f * std::sin(5 * t));
            body->ApplyForce(pull - body->GetPosition(), body->GetWorldCenter(), true);
            body->SetTransform(body->GetPosition() + b2Vec2(0.01f * std::cos(t), 0), 0);
            world.Step(kStep, 10, 10);
        });
        allocations += cost.allocations;
        if (micros.size() < micros.capacity()) micros.push_back(cost.seconds * 1e6);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["p50_us"] = bench::percentile(micros, 0.50);
    state.counters["p99_us"] = bench::percentile(micros, 0.99);
    benchmark::DoNotOptimize(body->GetPosition());
}
BENCHMARK(Range_BareStep)->Unit(benchmark::kMicrosecond)->Iterations(60 * 60 * 5);

}  // namespace

BENCHMARK_MAIN();
