// Property lists: reading and writing a ~1 MB document through engine::plist against the bare
// pugixml parse and save of the same text, in one run.
//
//   bench_plist --benchmark_counters_tabular=true
//
// Plist/Load and Plist/Write run ours and the bare parse/save alternately in every iteration and
// report both mean times and their ratio (ours / pugixml) as counters; the target is a ratio of at
// most 2.5. Ours reads into Values and writes from them; the bare side only builds or prints its
// document tree. The single-sided benchmarks below give bytes per second of each path alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/Plist.h"
#include "engine/base/Value.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using Clock = std::chrono::steady_clock;

// A profile-shaped document: many records of strings (Latin and Cyrillic, some needing
// escapes), integers, reals, booleans and small arrays.
Value makeDocument() {
    ValueMap root;
    ValueVector records;
    for (int i = 0; i < 1900; ++i) {
        ValueMap r;
        r["id"] = Value(int64_t{1'000'000'000'000} + i);
        r["name"] = Value("Игрок " + std::to_string(i));
        r["title"] = Value("Track <" + std::to_string(i % 17) + "> & \"friends\"");
        r["best"] = Value(61.25 + i * 0.001);
        r["speed"] = Value(0.1f * static_cast<float>(i % 50));
        r["unlocked"] = Value(i % 3 == 0);
        r["coins"] = Value(i * 7 - 500);
        ValueVector laps;
        for (int k = 0; k < 4; ++k) laps.emplace_back(20.5 + k + i * 0.01);
        r["laps"] = Value(std::move(laps));
        records.emplace_back(std::move(r));
    }
    root["records"] = Value(std::move(records));
    root["version"] = Value(3);
    root["owner"] = Value("Снегирь");
    return Value(std::move(root));
}

struct Fixture {
    Value value = makeDocument();
    std::string text = engine::plist::serialize(value);
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool bareParse(const std::string& text, pugi::xml_document& doc) {
    return static_cast<bool>(
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

std::string bareSave(const pugi::xml_document& doc) {
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.out);
}

void setRatioCounters(benchmark::State& state, double oursMs, double bareMs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(fixture().text.size());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["pugixml_ms"] = bareMs / n;
    state.counters["ratio"] = oursMs / bareMs;
}

// Time spent building a result and, apart, dropping it again.
struct BuildTimes {
    double kept = 0;
    double freed = 0;
    double total() const { return kept + freed; }

    /// Times make() and then the destruction of what it returned; returns whether ok(result).
    template <class Make, class Ok>
    bool add(Make make, Ok ok) {
        auto start = Clock::now();
        auto result = std::make_unique<decltype(make())>(make());
        benchmark::DoNotOptimize(result.get());
        kept += msSince(start);
        const bool good = ok(*result);
        start = Clock::now();
        result.reset();
        freed += msSince(start);
        return good;
    }
};

// One iteration of the bare side: pugixml's parse of the same text and the drop of its document.
void addBareParse(BuildTimes& bare, benchmark::State& state) {
    const std::string& text = fixture().text;
    auto parse = [&text] {
        auto doc = std::make_unique<pugi::xml_document>();
        bareParse(text, *doc);
        return doc;
    };
    if (!bare.add(parse, [](const auto& doc) { return static_cast<bool>(doc->first_child()); }))
        state.SkipWithError("pugixml parse failed");
}

void setBuildCounters(benchmark::State& state, const BuildTimes& ours, const BuildTimes& bare) {
    setRatioCounters(state, ours.total(), bare.total());
    state.counters["ours_kept_ms"] = ours.kept / static_cast<double>(state.iterations());
    state.counters["ratio_kept"] = ours.kept / bare.kept;
}

// Loading includes dropping the result again (our value tree, pugixml's document): both are
// part of what a load costs the program. The counters ending in _kept leave that out.
void PlistLoad(benchmark::State& state) {
    const std::string& text = fixture().text;
    BuildTimes ours, bare;
    for (auto _ : state) {
        if (!ours.add([&text] { return engine::plist::parseMap(text, "bench"); },
                      [](const auto& map) { return map.has_value(); }))
            state.SkipWithError("our parse failed");
        addBareParse(bare, state);
    }
    setBuildCounters(state, ours, bare);
}
// The machine's load swings; with --benchmark_repetitions the minimum is the steadiest figure.
double smallest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(PlistLoad)->Name("Plist/Load")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

// Builds a fresh tree equal to v the way any reader must: inserting every key into a new map,
// every element into a new vector (of its exact size), copying every string.
Value rebuild(const Value& v) {
    switch (v.getType()) {
        case Value::Type::Map: {
            Value out(ValueMap{});
            ValueMap& map = out.asValueMap();
            for (const auto& [key, child] : v.asValueMap()) map.try_emplace(key, rebuild(child));
            return out;
        }
        case Value::Type::Vector: {
            ValueVector vec;
            vec.reserve(v.asValueVector().size());
            for (const Value& child : v.asValueVector()) vec.push_back(rebuild(child));
            return Value(std::move(vec));
        }
        default:
            return v;
    }
}

// The floor under Plist/Load: building the same value tree with no text at all (and dropping
// it), against the same bare parse. Plist/Load comes to about this plus scanning the text.
void ValueBuild(benchmark::State& state) {
    const Value& value = fixture().value;
    BuildTimes ours, bare;
    for (auto _ : state) {
        ours.add([&value] { return rebuild(value); }, [](const Value&) { return true; });
        addBareParse(bare, state);
    }
    setBuildCounters(state, ours, bare);
}
BENCHMARK(ValueBuild)
    ->Name("Value/buildTree")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", smallest);

void PlistWrite(benchmark::State& state) {
    const Value& value = fixture().value;
    pugi::xml_document doc;
    bareParse(fixture().text, doc);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::string text = engine::plist::serialize(value);
        benchmark::DoNotOptimize(text);
        ours += msSince(start);

        start = Clock::now();
        std::string bareText = bareSave(doc);
        benchmark::DoNotOptimize(bareText);
        bare += msSince(start);
    }
    setRatioCounters(state, ours, bare);
}
BENCHMARK(PlistWrite)->Name("Plist/Write")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

void OursParse(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        auto map = engine::plist::parseMap(text, "bench");
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(OursParse)->Name("Plist/parseMap")->Unit(benchmark::kMillisecond);

void BareParse(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(bareParse(text, doc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BareParse)->Name("Pugixml/load_buffer")->Unit(benchmark::kMillisecond);

void OursSerialize(benchmark::State& state) {
    const Value& value = fixture().value;
    for (auto _ : state) {
        std::string text = engine::plist::serialize(value);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().text.size()));
}
BENCHMARK(OursSerialize)->Name("Plist/serialize")->Unit(benchmark::kMillisecond);

void BareSave(benchmark::State& state) {
    pugi::xml_document doc;
    bareParse(fixture().text, doc);
    for (auto _ : state) {
        std::string text = bareSave(doc);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().text.size()));
}
BENCHMARK(BareSave)->Name("Pugixml/save")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
