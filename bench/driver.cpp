// The headless driver at the game's main menu: how long scripts of frames take, as flow tests
// run them.
//
//   bench_driver --benchmark_counters_tabular=true
//
// Driver_MainMenu10k      a 10,000-frame script ("frames 10000") at the main menu, frames
//                         through the null renderer (the driver's default).
// Driver_MainMenuShot     600 frames, then a shot drawn on request: a flow test that takes one
//                         picture.
// Driver_MainMenuDrawAll  the same 600 frames and shot with every frame drawn by the software
//                         renderer (the --draw-every-frame option): the cost before frames went
//                         through the null renderer.
// Driver_AutopilotRace    a whole training race from the main menu: the autopilot skis the
//                         course, the scripted player shoots the three stages, until the race
//                         overlay shows the place (docs/driver.md "Playing a race").
// One iteration is the whole script on a fresh game; the launch and its first two frames are
// outside the timing (manual time). Counter "ms_per_frame" is the script's time per frame,
// "frames_per_budget" how many such frames fit in the 16.7 ms of one frame at 60 fps.
// The driver makes (and removes) its own temporary writable folder: nothing is set up that a
// flow test does not set up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/Director.h"
#include "tools/sim/Driver.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

void runScript(benchmark::State& state, int frames, bool shot, bool drawEveryFrame) {
    double totalSeconds = 0;
    for (auto _ : state) {
        sim::Driver::Options options;
        options.echoLog = false;
        options.drawEveryFrame = drawEveryFrame;
        sim::Driver driver(options);
        if (!driver.ready() || !driver.launch() || !driver.execute("frames 2")) {
            state.SkipWithError(("the game did not start: " + driver.error()).c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        bool ok = driver.execute("frames " + std::to_string(frames));
        if (ok && shot) ok = driver.execute("shot " + driver.home() + "menu.png");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(driver.error().c_str());
            return;
        }
        if (engine::Director::i().getTotalFrames() < static_cast<unsigned>(frames) + 2) {
            state.SkipWithError("the frames did not run");
            return;
        }
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
    }
    const double msPerFrame = totalSeconds * 1000 / (static_cast<double>(state.iterations()) * frames);
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["frames_per_budget"] = kBudgetMs / msPerFrame;
}

// The whole-race script of docs/driver.md, the three stages written out.
constexpr const char* kRaceScript =
    "tap nodeCenter/butTraining\nframes 20\ntap butClose\nframes 200\nautopilot on\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodePane/txtPlaceVal 7200\n";

void Driver_AutopilotRace(benchmark::State& state) {
    double totalSeconds = 0;
    long totalFrames = 0;
    for (auto _ : state) {
        sim::Driver::Options options;
        options.echoLog = false;
        sim::Driver driver(options);
        if (!driver.ready() || !driver.launch() || !driver.execute("frames 30")) {
            state.SkipWithError(("the game did not start: " + driver.error()).c_str());
            return;
        }
        const int before = driver.frames();
        std::istringstream script(kRaceScript);
        const auto start = std::chrono::steady_clock::now();
        const int failed = driver.runScript(script);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failed != 0) {
            state.SkipWithError(driver.error().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        totalFrames += driver.frames() - before;
    }
    const double msPerFrame = totalSeconds * 1000 / static_cast<double>(totalFrames);
    state.counters["frames"] = static_cast<double>(totalFrames) / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["frames_per_budget"] = kBudgetMs / msPerFrame;
}

void Driver_MainMenu10k(benchmark::State& state) {
    runScript(state, 10'000, false, false);
}
void Driver_MainMenuShot(benchmark::State& state) {
    runScript(state, 600, true, false);
}
void Driver_MainMenuDrawAll(benchmark::State& state) {
    runScript(state, 600, true, true);
}

BENCHMARK(Driver_MainMenu10k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Driver_MainMenuShot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Driver_AutopilotRace)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Driver_MainMenuDrawAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
