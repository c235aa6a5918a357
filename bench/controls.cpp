// The keyboard and gamepad controls during a race: what they add to a frame.
//
//   bench_controls --benchmark_counters_tabular=true
//
// Controls_RaceTouch  600 frames of a training race steered by the driver's autopilot through
//                     the joystick's touches: the controls hear nothing and look at nothing.
// Controls_RaceKeys   the same 600 frames steered with the arrow keys: every frame the controls
//                     find the screen and its joystick and move their finger.
// One iteration is the whole stretch on a fresh game, from the end of the countdown; the launch,
// the menu, the tip and the countdown are outside the timing (manual time). "us_per_frame" is
// the stretch's time per frame; the difference between the two is the controls' share.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tools/sim/Driver.h"

namespace {

void raceStretch(benchmark::State& state, const char* autopilot) {
    constexpr int kFrames = 600;
    double totalSeconds = 0;
    for (auto _ : state) {
        sim::Driver::Options options;
        options.echoLog = false;
        sim::Driver driver(options);
        const bool started = driver.ready() && driver.launch() && driver.execute("frames 30") &&
                             driver.tap("nodeCenter/butTraining") && driver.execute("frames 20") &&
                             driver.tap("butClose") && driver.execute("frames 230") &&
                             driver.execute(std::string("autopilot ") + autopilot);
        if (!started) {
            state.SkipWithError(("the race did not start: " + driver.error()).c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = driver.execute("frames " + std::to_string(kFrames));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(driver.error().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
    }
    state.counters["us_per_frame"] = totalSeconds * 1e6 / (static_cast<double>(state.iterations()) * kFrames);
}

void Controls_RaceTouch(benchmark::State& state) {
    raceStretch(state, "on");
}
void Controls_RaceKeys(benchmark::State& state) {
    raceStretch(state, "keys");
}

BENCHMARK(Controls_RaceTouch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Controls_RaceKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
