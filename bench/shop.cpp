// The track selection, the character screen and the store, opened from the main menu through
// the headless driver on the shipped content, as a player opens them: the frame that builds a
// screen (the click's frame: the screen made, its layout and cards loaded, the cross-fade
// begun), and the frames of a swipe through a carousel (the finger dragged across the cards,
// then the page turning while every card is placed each frame).
//
//   bench_shop --benchmark_counters_tabular=true
//
// Shop_FirstOpenFrame/<screen>  the same click in a fresh game: the screen's first open of
//                          the run, after the menu has warmed the screens up.
// Shop_OpenFrame/<screen>  one iteration: the click's frame, timed; then untimed, the screen
//                          settles and is left again. Counters: "build_ms" the median frame,
//                          "build_ms_max" the slowest, against the 8 ms the screens are held to.
// Shop_WarmupFrames        the main menu's first 12 frames in a fresh game, while it parses the
//                          screens' layouts: "frame_ms_p50" and "frame_ms_max".
// Shop_SwipeFrames/<screen>  one iteration: a swipe to the next card and back, every frame
//                          timed (the drag, 16 frames, and the turns, 40 frames). Counters:
//                          "frame_ms_p99" and "frame_ms_max" against 2 ms.
// The player is signed in (the gate opens at once), at level 3, with coins: each kind of card
// is on show. Frames go through the null renderer (the driver's default): drawing is the
// renderer's business, measured in bench_render.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/FrameMeter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "tools/sim/Driver.h"

namespace {

const char* const kProfile = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>character</key><integer>0</integer>
<key>characters</key><dict><key>0</key><dict><key>level</key><integer>2</integer></dict></dict>
<key>coins</key><integer>420</integer><key>token</key><string>bench</string>
</dict></plist>)";

struct Screen {
    const char* button;  ///< on the main menu
    const char* back;    ///< on the screen
};
const Screen kScreens[] = {
    {"nodeCenter/butSingleGame", "butBack"},
    {"nodeBottom/butCharacter", "nodePane/butClose"},
    {"nodeBottom/butStore", "butBack"},
};

/// A signed-in player's game at the main menu, on a home folder of its own, the menu's warm-up
/// done.
struct Game {
    std::filesystem::path home;
    std::unique_ptr<sim::Driver> driver;

    explicit Game(benchmark::State& state) {
        char folder[] = "/tmp/frostvale-bench-shop-XXXXXX";
        if (!mkdtemp(folder)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        home = folder;
        std::ofstream(home / "user.plist") << kProfile;
        sim::Driver::Options options;
        options.echoLog = false;
        options.home = home.string();
        driver = std::make_unique<sim::Driver>(options);
        if (!driver->ready() || !driver->launch() || !run("frames 30")) {
            state.SkipWithError(("the game did not start: " + driver->error()).c_str());
            driver.reset();
            return;
        }
        // A player is at the menu for longer than its warm-up's background decodes take.
        (void)engine::TextureCache::i().waitForAsyncDecodes(std::chrono::seconds(5));
        (void)run("frames 2");
    }
    ~Game() {
        driver.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    /// Runs the script's lines in order; false (the driver's error) at the first that fails.
    bool run(const std::string& script) {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            if (!driver->execute(line)) return false;
        }
        return true;
    }

    /// The centre of the node at path in design space, as a finger would touch it.
    std::string at(const std::string& path) const {
        engine::Node* node = driver->findNode(path);
        if (!node) return "0 0";
        const engine::Size size = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
};

void Shop_OpenFrame(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    Game game(state);
    if (!game.driver) return;
    std::vector<double> frames;
    for (auto _ : state) {
        const std::string where = game.at(screen.button);
        if (!game.run("down 0 " + where + "\nframes 1\nup 0 " + where)) {
            state.SkipWithError(game.driver->error().c_str());
            return;
        }
        const double seconds = bench::measureFrame([&] { game.driver->runFrames(1); }).seconds;
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000);
        if (!game.run(std::string("frames 30\ntap ") + screen.back + "\nframes 30")) {
            state.SkipWithError(game.driver->error().c_str());
            return;
        }
    }
    state.counters["build_ms"] = bench::percentile(frames, 0.5);
    state.counters["build_ms_max"] = bench::percentile(frames, 1);
}

// The first open of a run: a fresh game each iteration, at the menu until its warm-up and
// background decodes are done (as they are long before a player's first click), then the click.
void Shop_FirstOpenFrame(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    std::vector<double> frames;
    for (auto _ : state) {
        Game game(state);
        if (!game.driver) return;
        const std::string where = game.at(screen.button);
        if (!game.run("frames 30\ndown 0 " + where + "\nframes 1\nup 0 " + where)) {
            state.SkipWithError(game.driver->error().c_str());
            return;
        }
        const double seconds = bench::measureFrame([&] { game.driver->runFrames(1); }).seconds;
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000);
    }
    state.counters["build_ms"] = bench::percentile(frames, 0.5);
    state.counters["build_ms_max"] = bench::percentile(frames, 1);
}

// The menu's frames while it warms the screens up (one layout file parsed a frame, then the
// pictures handed to the background loader): a fresh game each iteration, its first 12 frames
// after the launch's, each timed.
void Shop_WarmupFrames(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        sim::Driver::Options options;
        options.echoLog = false;
        sim::Driver driver(options);
        if (!driver.ready() || !driver.launch() || !driver.execute("frames 2")) {
            state.SkipWithError(driver.error().c_str());
            return;
        }
        double total = 0;
        for (int i = 0; i < 12; ++i) {
            const double ms = bench::measureFrame([&] { driver.runFrames(1); }).seconds * 1000;
            frames.push_back(ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000);
    }
    state.counters["frame_ms_p50"] = bench::percentile(frames, 0.5);
    state.counters["frame_ms_max"] = bench::percentile(frames, 1);
}

void Shop_SwipeFrames(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    Game game(state);
    if (!game.driver || !game.run(std::string("tap ") + screen.button + "\nframes 40")) {
        if (game.driver) state.SkipWithError(game.driver->error().c_str());
        return;
    }
    std::vector<double> frames;
    auto timedFrames = [&](int n) {
        for (int i = 0; i < n; ++i)
            frames.push_back(bench::measureFrame([&] { game.driver->runFrames(1); }).seconds * 1000);
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int direction : {-1, 1}) {  // to the next card, then back
            float x = 480;
            if (!game.driver->execute("down 1 480 300")) break;
            for (int step = 0; step < 8; ++step) {
                x += direction * 20.0f;
                (void)game.driver->execute("move 1 " + std::to_string(x) + " 300");
                timedFrames(1);
            }
            (void)game.driver->execute("up 1 " + std::to_string(x) + " 300");
            timedFrames(20);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["frame_ms_p99"] = bench::percentile(frames, 0.99);
    state.counters["frame_ms_max"] = bench::percentile(frames, 1);
}

}  // namespace

BENCHMARK(Shop_OpenFrame)->DenseRange(0, 2)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(Shop_FirstOpenFrame)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Shop_WarmupFrames)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(Shop_SwipeFrames)->Arg(0)->Arg(2)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
