// Ghost paths: the JSON text of a 2,000-sample ghost (about five minutes of racing at seven
// samples a second) written and read back by GhostPath, against a bare RapidJSON parse of the
// same text, and the dictionary form the profile stores.
//
//   bench_ghost --benchmark_counters_tabular=true
//
// Ghost/ReadJson includes the bare parse plus the reading of every sample, so its distance to
// Ghost/BareParse is what GhostPath itself costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "game/race/GhostPath.h"
#include "rapidjson/document.h"

using namespace game;

namespace {

constexpr int kSamples = 2000;

GhostPath makeGhost() {
    GhostPath path;
    path.points.reserve(kSamples);
    for (int n = 0; n < kSamples; ++n) {
        const float t = static_cast<float>(n) / 7.0f;
        path.points.emplace_back(std::sin(t) * 3.1f, 1200.0f * std::cos(t / 40.0f), -35.5f * t,
                                 0.5f + 0.5f * std::sin(t * 3.0f));
    }
    return path;
}

void setBytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Ghost_WriteJson(benchmark::State& state) {
    const GhostPath ghost = makeGhost();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ghost.asJsonString();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state, bytes);
}
BENCHMARK(Ghost_WriteJson)->Unit(benchmark::kMicrosecond);

void Ghost_BareParse(benchmark::State& state) {
    const std::string text = makeGhost().asJsonString();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.Size());
    }
    setBytes(state, text.size());
}
BENCHMARK(Ghost_BareParse)->Unit(benchmark::kMicrosecond);

void Ghost_ReadJson(benchmark::State& state) {
    const std::string text = makeGhost().asJsonString();
    for (auto _ : state) {
        auto ghost = GhostPath::fromJsonString(text);
        benchmark::DoNotOptimize(ghost->points.data());
    }
    setBytes(state, text.size());
}
BENCHMARK(Ghost_ReadJson)->Unit(benchmark::kMicrosecond);

void Ghost_DictionaryRoundTrip(benchmark::State& state) {
    const GhostPath ghost = makeGhost();
    for (auto _ : state) {
        GhostPath back = GhostPath::create(ghost.asValueVector());
        benchmark::DoNotOptimize(back.points.data());
    }
}
BENCHMARK(Ghost_DictionaryRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
