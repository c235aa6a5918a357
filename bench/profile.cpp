// The profile's costs on the main thread: a burst of saves (what a sign-in merge or a race's
// end does) and loading a large profile at start, against the property-list reading beneath it.
//
// Burst: the timed region is only the main thread's part (100 setters, each taking its copy
// and scheduling the write); the wait for the worker and the check that the last state is on
// disk run outside it. Load: User::i() on a profile of 50 characters and 100 tracks, each
// with a 2,000-sample ghost, against reading the same file with the engine's property-list
// reader and against parsing its XML alone. Loading defers the ghosts, so two more figures
// belong with it: the first read of one ghost (what starting a race pays), and one save of
// the large profile until it is on disk, with every ghost still deferred (written back as
// loaded) and with every ghost read (written from its samples).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/IoQueue.h"
#include "game/state/User.h"

using namespace game;

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

struct ProfileShape {
    int characters;
    int tracks;
    int ghosts;  // tracks with a ghost
    int samples;
};

constexpr ProfileShape kTypical{5, 20, 2, 2000};
constexpr ProfileShape kLarge{50, 100, 100, 2000};

std::string makeFolder() {
    char pattern[] = "/tmp/frostvale-bench-profile-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return pattern;
}

// A catalogue of as many characters as the profile has, so every seeded read finds a value.
void writeAssets(const std::string& assets, int characters) {
    std::filesystem::create_directories(assets + "res/data");
    ValueVector list;
    for (int c = 0; c < characters; ++c) {
        ValueMap e;
        e["name"] = Value("Skier " + std::to_string(c));
        for (const char* key :
             {"level", "endur", "breath", "speed", "endur_count", "breath_count", "speed_count"})
            e[key] = Value(c % 4);
        for (const char* key : {"endurMax", "breathMax", "speedMax"}) e[key] = Value(20);
        e["moral"] = Value(0.5f);
        e["cost"] = Value(100 * c);
        list.emplace_back(std::move(e));
    }
    if (!engine::plist::writeFile(Value(ValueMap{{"list", Value(std::move(list))}}),
                                  assets + "res/data/characters.plist"))
        std::abort();
}

GhostPath makeGhost(int samples, int seed) {
    GhostPath path;
    path.points.reserve(static_cast<size_t>(samples));
    for (int s = 0; s < samples; ++s) {
        const float f = static_cast<float>(s);
        path.points.emplace_back(f * 0.003f - 1.5f + static_cast<float>(seed), 100.0f + f * 1.37f,
                                 200.0f + f * 2.11f, static_cast<float>(s % 100) / 100.0f);
    }
    return path;
}

// Fills a fresh profile of the given shape through the profile's own calls and waits until it
// is on disk.
void buildProfile(const ProfileShape& shape) {
    User& u = *User::i();
    u.setToken("bench-token");
    u.setCoins(500);
    for (int c = 0; c < shape.characters; ++c) {
        u.setCharParams(c, 3, 4, 5, 0.5f, 100 * c, c % 10, 1);
        u.setCharBought(c, true);
        u.selectChar(c);
        (void)u.getCharName();
        (void)u.getEndurMax();
        (void)u.getBreathMax();
        (void)u.getSpeedMax();
        (void)u.getEndurCount();
        (void)u.getBreathCount();
        (void)u.getSpeedCount();
        u.setCharStyleBought(1, true);
    }
    u.selectChar(0);
    for (int t = 0; t < shape.tracks; ++t) u.setTrackBought(t, true);
    for (int g = 0; g < shape.ghosts; ++g) u.setGhostPath(g + 1, makeGhost(shape.samples, g));
    engine::IoQueue::i().waitIdle();
}

class ProfileFolder {
public:
    explicit ProfileFolder(const ProfileShape& shape) : root_(makeFolder()) {
        engine::setLogToStderr(false);
        engine::FileUtils::i().setWritablePath(root_ + "/writable/");
        std::filesystem::create_directories(root_ + "/writable/");
        engine::FileUtils::i().setAssetRoot(root_ + "/assets/");
        writeAssets(root_ + "/assets/", shape.characters);
        User::resetForTests();
        buildProfile(shape);
    }
    ~ProfileFolder() {
        User::resetForTests();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string profilePath() const { return root_ + "/writable/user.plist"; }

private:
    std::string root_;
};

void burst(benchmark::State& state, const ProfileShape& shape) {
    ProfileFolder folder(shape);
    User& u = *User::i();
    int coins = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) u.setCoins(++coins);
        state.PauseTiming();
        engine::IoQueue::i().waitIdle();
        state.ResumeTiming();
    }
    // Checked once at the end: parsing the large file on this thread between the bursts would
    // leave its allocator busy with the freed document and distort the next burst.
    const ValueMap disk = engine::plist::readMapFile(folder.profilePath());
    if (User::getIntValue(disk, "coins", -1) != coins) state.SkipWithError("the last save is not on disk");
}

void BM_Burst100SavesTypicalProfile(benchmark::State& state) {
    burst(state, kTypical);
}
BENCHMARK(BM_Burst100SavesTypicalProfile)->Unit(benchmark::kMillisecond)->Iterations(20);

// The large profile's ghosts make every write on the worker take seconds; the main thread's
// part does not grow with them.
void BM_Burst100SavesLargeProfile(benchmark::State& state) {
    burst(state, kLarge);
}
BENCHMARK(BM_Burst100SavesLargeProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

// One folder with the large profile for the three load measurements.
ProfileFolder& largeFolder() {
    static ProfileFolder folder(kLarge);
    return folder;
}

void BM_LoadLargeProfile(benchmark::State& state) {
    largeFolder();
    for (auto _ : state) {
        state.PauseTiming();
        User::resetForTests();  // dropping the previous profile is not part of loading
        state.ResumeTiming();
        benchmark::DoNotOptimize(User::i());
    }
    if (User::i()->getGhostPath(100).size() != static_cast<size_t>(kLarge.samples))
        state.SkipWithError("the profile did not load its ghosts");
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first getGhostPath() of a deferred ghost: its 2,000 samples read from the loaded text.
void BM_ReadDeferredGhost(benchmark::State& state) {
    largeFolder();
    int track = 0;
    for (auto _ : state) {
        state.PauseTiming();
        User::resetForTests();
        User& u = *User::i();
        track = track % kLarge.ghosts + 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(u.getGhostPath(track));
    }
    if (User::i()->getGhostPath(1).size() != static_cast<size_t>(kLarge.samples))
        state.SkipWithError("the ghost did not read");
}
BENCHMARK(BM_ReadDeferredGhost)->Unit(benchmark::kMillisecond)->Iterations(5);

// One save of the freshly loaded large profile, timed until the worker has written it (the
// flush to disk included). readGhosts: every ghost read first, so none is written as loaded.
void saveLargeProfile(benchmark::State& state, bool readGhosts) {
    largeFolder();
    User::resetForTests();
    User& u = *User::i();
    if (readGhosts) {
        for (int g = 1; g <= kLarge.ghosts; ++g) benchmark::DoNotOptimize(u.getGhostPath(g));
    }
    int coins = u.getCoins();
    for (auto _ : state) {
        u.setCoins(++coins);
        engine::IoQueue::i().waitIdle();
    }
    User::resetForTests();  // the next benchmark loads what this one wrote
    if (User::i()->getGhostPath(kLarge.ghosts).size() != static_cast<size_t>(kLarge.samples))
        state.SkipWithError("the saved profile lost a ghost");
}

void BM_SaveLargeProfileGhostsDeferred(benchmark::State& state) {
    saveLargeProfile(state, false);
}
BENCHMARK(BM_SaveLargeProfileGhostsDeferred)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLargeProfileGhostsRead(benchmark::State& state) {
    saveLargeProfile(state, true);
}
BENCHMARK(BM_SaveLargeProfileGhostsRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the engine's property-list reader on the same file (what loading is built on).
void BM_LoadLargeProfileReadMapFileBaseline(benchmark::State& state) {
    const std::string path = largeFolder().profilePath();
    for (auto _ : state) benchmark::DoNotOptimize(engine::plist::readMapFile(path));
}
BENCHMARK(BM_LoadLargeProfileReadMapFileBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

// Floor: reading the file and parsing its XML, without building any value.
void BM_LoadLargeProfileXmlParseFloor(benchmark::State& state) {
    const std::string path = largeFolder().profilePath();
    for (auto _ : state) {
        const std::optional<std::string> text = engine::FileUtils::readFile(path);
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text->data(), text->size()));
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadLargeProfileXmlParseFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
