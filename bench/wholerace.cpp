// A whole training race, as a player gets it from the main menu, skied by the headless driver's
// autopilot (tools/sim, docs/driver.md) with frames through the null renderer: the CPU time of
// every frame, and the memory over restarts.
//
//   bench_wholerace --benchmark_counters_tabular=true
//
// WholeRace_TrainingFrames   one training race from the menu (the tip, the countdown, three laps,
//                       three series by the driver's range player, the result): the thread CPU
//                       time of each frame, as percentiles (ms) of the frames on the track
//                       ("track_*") and at the ranges ("range_*"), and of all ("all_*").
//                       paced:1 gives the texture loader the time a real frame gives it (see
//                       giveTheLoaderItsFrame); paced:0 runs frames back to back, as the
//                       flow tests do. Also: "start_max", the longest of the race's first ten
//                       frames (from the one that builds it, when the tip's button is
//                       pressed); "decodes", the image files decoded from the menu to the
//                       result; "cpu_s", the process's CPU time over the whole run on all its
//                       threads (the main thread, the texture loader, the wrong-way checker).
// WholeRace_Restarts         the race's result overlay's restart, 30 times: a whole race each time,
//                       paced; the resident set size (MB) after the first race and after the
//                       last, the growth between them, and the largest seen during the races
//                       (sampled every 60 frames).
// Box2D_BareCourseStep  the baseline beneath a race frame: Box2D alone stepping the course's
//                       world as the race scene makes it (the shipped course 0's border chains,
//                       one skier body of a box and a circle) at 1/60 s with 10 and 10
//                       iterations, the skier pushed along; per step.
// The budget of a frame at 60 fps is 16.7 ms; the race's aim is a p99 of at most 0.5 ms.
// Nothing is set up that the game does not set up: the driver makes its own temporary
// writable folder and plays through real touches.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/FrameMeter.h"
#include "engine/base/Plist.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodePath.h"
#include "game/app/Navigator.h"
#include "game/race/CourseRecord.h"
#include "game/race/TrackScene.h"
#include "game/state/Game.h"
#include "tools/sim/Driver.h"

namespace {

// From the menu through the tip to a running race with the autopilot on.
const char* const kToTheRace =
    "frames 30\n"
    "tap nodeCenter/butTraining\n"
    "frames 20\n"
    "tap butClose\n"
    "autopilot on\n";
// Three laps, each with its stage, to the result.
const char* const kThreeLaps =
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodePane/txtPlaceVal 7200\n";

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// What a frame of 16.7 ms gives the texture loader on a device: the decodes asked for so far
// end before the next frame (waited for outside the measured time). Without it the driver runs
// frames some thirty times faster than the loader's thread can decode the tiles coming into
// view, and the map then decodes them itself on the main thread.
void giveTheLoaderItsFrame() {
    (void)engine::TextureCache::i().waitForAsyncDecodes(std::chrono::milliseconds(500));
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool onTheTrack() {
    auto* race = dynamic_cast<game::TrackScene*>(game::Navigator::i()->top());
    return race && game::Game::i()->part == game::Game::Track;
}

bool run(sim::Driver& driver, const std::string& script, benchmark::State& state) {
    std::istringstream in(script);
    if (driver.runScript(in) == 0) return true;
    state.SkipWithError(driver.error().c_str());
    return false;
}

// A driver that keeps the game's log to itself, with the game launched; nullptr (and the
// benchmark skipped with the driver's reason) when it cannot start.
std::unique_ptr<sim::Driver> launchQuietly(benchmark::State& state) {
    sim::Driver::Options options;
    options.echoLog = false;
    auto driver = std::make_unique<sim::Driver>(options);
    if (driver->ready() && driver->launch()) return driver;
    state.SkipWithError(driver->error().c_str());
    return nullptr;
}

void WholeRace_TrainingFrames(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    std::vector<double> track, range;
    double startMax = 0, cpu = 0;
    size_t decodes = 0;
    for (auto _ : state) {
        track.clear();
        range.clear();
        const double cpuBefore = processCpuSeconds();
        std::unique_ptr<sim::Driver> driver = launchQuietly(state);
        if (!driver) return;
        const size_t decodesBefore = engine::TextureCache::i().getDecodeCount();
        int raceFrames = 0;  // frames since the race was built
        startMax = 0;
        driver->setFrameMeter([&](double seconds) {
            const bool racing = onTheTrack();
            (racing ? track : range).push_back(seconds * 1000);
            if (racing || raceFrames > 0) {
                if (raceFrames++ < 10) startMax = std::max(startMax, seconds * 1000);
            }
            if (paced) giveTheLoaderItsFrame();
        });
        if (!run(*driver, std::string(kToTheRace) + kThreeLaps, state)) return;
        decodes = engine::TextureCache::i().getDecodeCount() - decodesBefore;
        cpu = processCpuSeconds() - cpuBefore;
        if (game::Game::i()->state != game::Game::Finish) {
            state.SkipWithError("the race did not finish");
            return;
        }
    }
    std::vector<double> all = track;
    all.insert(all.end(), range.begin(), range.end());
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["track_p50"] = bench::percentile(track, 0.50);
    state.counters["track_p99"] = bench::percentile(track, 0.99);
    state.counters["track_max"] = bench::percentile(track, 1.0);
    state.counters["range_p99"] = bench::percentile(range, 0.99);
    state.counters["all_p50"] = bench::percentile(all, 0.50);
    state.counters["all_p99"] = bench::percentile(all, 0.99);
    state.counters["all_max"] = bench::percentile(all, 1.0);
    state.counters["start_max"] = startMax;
    state.counters["decodes"] = static_cast<double>(decodes);
    state.counters["cpu_s"] = cpu;
}

void WholeRace_Restarts(benchmark::State& state) {
    constexpr int kRestarts = 30;
    for (auto _ : state) {
        std::unique_ptr<sim::Driver> driver = launchQuietly(state);
        if (!driver) return;
        if (!run(*driver, std::string(kToTheRace) + kThreeLaps, state)) return;
        const double first = residentMegabytes();
        double largest = first, last = first;
        for (int i = 0; i < kRestarts; ++i) {
            if (!run(*driver, std::string("tap nodePane/butRestart\n") + kThreeLaps, state)) return;
            last = residentMegabytes();
            largest = std::max(largest, last);
        }
        state.counters["rss_first_mb"] = first;
        state.counters["rss_last_mb"] = last;
        state.counters["rss_max_mb"] = largest;
        state.counters["rss_growth_mb"] = last - first;
    }
}

// The shipped course 0's borders, read from the built catalogue.
std::vector<std::vector<b2Vec2>> courseBorders() {
    const engine::ValueMap tracks = engine::plist::readMapFile(FROSTVALE_RES_DIR "/data/tracks.plist");
    std::vector<std::vector<b2Vec2>> borders;
    auto list = tracks.find("list");
    if (list == tracks.end() || list->second.asValueVector().empty()) return borders;
    const engine::ValueMap& map = list->second.asValueVector()[0].asValueMap().at("map").asValueMap();
    const std::optional<game::CourseRecord> course = game::CourseRecord::read(map, nullptr);
    if (!course) return borders;
    for (const std::vector<engine::Vec2>& line : course->borders) {
        std::vector<b2Vec2>& points = borders.emplace_back();
        for (engine::Vec2 p : line) points.emplace_back(p.x / 32, p.y / 32);
    }
    return borders;
}

void Box2D_BareCourseStep(benchmark::State& state) {
    b2World world(b2Vec2(0, 0));
    size_t segments = 0;
    for (const std::vector<b2Vec2>& line : courseBorders()) {
        if (line.size() < 2) continue;
        b2BodyDef def;
        b2Body* body = world.CreateBody(&def);
        b2ChainShape chain;
        chain.CreateChain(line.data(), static_cast<int>(line.size()), line.front(), line.back());
        body->CreateFixture(&chain, 0);
        segments += line.size() - 1;
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(760.0f / 32, 1300.0f / 32);
    b2Body* skier = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.234375f, 0.46875f);
    skier->CreateFixture(&box, 1);
    b2CircleShape circle;
    circle.m_radius = 1.25f;
    skier->CreateFixture(&circle, 0);
    int frame = 0;
    for (auto _ : state) {
        // Up the first straight and back, as a skier would go and come.
        skier->ApplyForceToCenter(b2Vec2(0, (frame++ / 120) % 2 ? -6.25f : 6.25f), true);
        world.Step(1.0f / 60, 10, 10);
        benchmark::DoNotOptimize(skier->GetPosition());
    }
    state.counters["border_segments"] = static_cast<double>(segments);
}

BENCHMARK(WholeRace_TrainingFrames)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("paced")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeRace_Restarts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Box2D_BareCourseStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
