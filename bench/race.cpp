// A race frame of the course's pieces without drawing, over simulated laps: the director's
// whole frame (main-thread queue with the tile loads' completions, the scheduler with the
// skier's update, the world step and the map scroll, the ghost's replay and recording, the
// actions, the pool) with a null renderer; against a bare Box2D step of the same world.
//
//   bench_race --benchmark_counters_tabular=true
//
// The course: 16 × 12 tiles of 320 × 320 (PNG files of one colour each, written to a temporary
// folder), an oval trail between two border polylines of 100 segments each (200 in all), the
// character layouts and data of res/. An autopilot steers the skier round the oval at full push
// (its controls' part: direction and push, set before the skier's update, as the race's touch
// input is); the race's part steps the world, copies the body to the node and scrolls the map,
// after the skier's update. A first lap is recorded and replayed as the ghost of every lap.
//
// Race_Lap runs laps two ways side by side, alternating: tiles streamed by the texture cache's
// background loader (the game's way), and the same lap with every tile texture in the cache all
// the time (loaded before the start, and again between frames once the map has dropped one).
// Counters: p50, p99 and max frame time (budget: p99 at most 0.25 ms; streamed p99 at most 1.10 ×
// preloaded), the main thread's allocations in frames in which no tile entered or left the view
// and no load was asked for or arrived (target 0; this program counts every operator new of the
// main thread), the peak tile sprites and texture entries. Race_Restarts: 30 restarts at
// different points of a lap, each back to the start through the map's reset (a jump), and the
// peaks over them. Box2D_BareStep: the world step alone, as the raw baseline.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Allocations.h"
#include "bench/support/FrameMeter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GeometryText.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/platform/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/race/BodyNodes.h"
#include "game/race/Ghost.h"
#include "game/race/GhostManager.h"
#include "game/race/PhysicsScale.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/state/Database.h"
#include "game/state/User.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;
using game::TrackMap;

constexpr int kCols = 16, kRows = 12;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kTwoPi = 6.28318530717958647692f;
const Vec2 kOval(kCols * 160.0f, kRows * 160.0f);  // the centre of the course
constexpr float kOuterA = 2300, kOuterB = 1650, kInnerA = 1500, kInnerB = 850;
constexpr float kLineA = 1900, kLineB = 1250;  // the trail's middle
constexpr int kSegments = 100;                 // per border
constexpr int kMaxLapFrames = 6000;

Vec2 onEllipse(float a, float b, float t) {
    return Vec2(kOval.x + a * std::cos(t), kOval.y + b * std::sin(t));
}

Value pointText(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "{%.1f, %.1f}", p.x, p.y);
    return Value(text);
}

// A course to ski: its map record, the route the autopilot follows round it once, and its tiles.
struct Course {
    ValueMap record;
    std::vector<Vec2> route;
    std::string tilePrefix;  // as in the record's "path"
    int tiles = 0;
    int ghostKey = 0;
    bool recorded = false;  // its first lap is stored as its ghost
};

// The oval: its tiles in a temporary folder (removed at exit), 200 border segments, a route of
// 100 points along the trail's middle.
class OvalFolder {
public:
    OvalFolder() {
        char pattern[] = "/tmp/frostvale-bench-race-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = std::string(pattern) + "/";
        std::filesystem::create_directories(dir_ + "tiles");
        for (int k = 0; k < kCols * kRows; ++k) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 320, 320, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 230, 240, static_cast<Uint8>(200 + k % 50), 255));
            IMG_SavePNG(s, (dir_ + "tiles/map_" + std::to_string(k)).c_str());
            SDL_FreeSurface(s);
        }
    }
    ~OvalFolder() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

Course makeOval() {
    Course c;
    c.tilePrefix = "tiles/";
    c.tiles = kCols * kRows;
    c.ghostKey = 1;
    ValueMap& r = c.record;
    r["path"] = Value(c.tilePrefix);
    r["tiles_size"] = Value("{16, 12}");
    r["start_sprite"] = pointText(onEllipse(kLineA, kLineB, 0));
    ValueVector outer, inner;
    for (int n = 0; n <= kSegments; ++n) {
        const float t = kTwoPi * static_cast<float>(n) / kSegments;
        outer.push_back(pointText(onEllipse(kOuterA, kOuterB, t)));
        inner.push_back(pointText(onEllipse(kInnerA, kInnerB, t)));
        if (n > 0) c.route.push_back(onEllipse(kLineA, kLineB, t));
    }
    r["borders"] = Value(ValueVector{Value(outer), Value(inner)});
    r["center"] = pointText(onEllipse(kLineA, kLineB, 0));
    r["margin_top"] = Value(0);
    r["margin_right"] = Value(0);
    r["shoot_places"] = Value(ValueVector{pointText(onEllipse(kLineA, kLineB, 3.14f))});
    ValueVector route;
    for (Vec2 p : c.route) route.push_back(pointText(p));
    r["route"] = Value(route);
    r["finish_line"] = Value("{{4300, 1900}, {320, 40}}");
    return c;
}

// The first shipped course, as the catalogue gives it (res/data/tracks.plist, tiles under res/).
Course makeShipped() {
    Course c;
    c.ghostKey = 2;
    const ValueVector* list = game::Database::i()->trackList();
    if (!list || list->empty()) return c;
    c.record = list->front().asValueMap().count("map") ? list->front().asValueMap().at("map").asValueMap()
                                                       : ValueMap();
    c.route = game::CourseRecord::read(c.record, nullptr).value_or(game::CourseRecord()).route;
    c.tilePrefix = c.record.count("path") ? c.record.at("path").asString() : "";
    const auto size =
        engine::sizeFromString(c.record.count("tiles_size") ? c.record.at("tiles_size").asString() : "");
    if (size) c.tiles = static_cast<int>(size->width) * static_cast<int>(size->height);
    return c;
}

// Files: the game's asset root (res/ through the search path "res") and the oval's folder.
OvalFolder& ovalFolder() {
    static OvalFolder folder;
    static const bool set = [] {
        engine::FileUtils& files = engine::FileUtils::i();
        files.setAssetRoot(FROSTVALE_RES_DIR "/..");
        files.setSearchPaths({"res", folder.dir()});
        files.setWritablePath(folder.dir());
        return true;
    }();
    (void)set;
    return folder;
}

Course& oval() {
    static Course c = (ovalFolder(), makeOval());
    return c;
}

Course& shipped() {
    static Course c = (ovalFolder(), makeShipped());
    return c;
}

// The controls' part of a frame: full push toward the next point of the route that is more than
// a little way ahead; a lap is done when the route has been passed once round.
class Pilot : public engine::Node {
public:
    static constexpr float kReach = 240;
    game::TrackActor* actor = nullptr;
    const std::vector<Vec2>* route = nullptr;
    size_t next = 0;
    size_t passed = 0;

    void onEnter() override {
        engine::Node::onEnter();
        scheduleUpdate();
    }
    void update(float) override {
        const Vec2 at = actor->getPosition();
        while (at.distance((*route)[next]) < kReach && passed <= route->size()) {
            next = (next + 1) % route->size();
            ++passed;
        }
        const Vec2 d = (*route)[next] - at;
        actor->direction = d / std::max(d.length(), 1.0f);
        actor->pushAmount = 1;
    }
    bool lapDone() const { return passed >= route->size(); }
};

// The race's part of a frame, after the skier's update: the world step, bodies to nodes, the
// map scroll.
class Stepper : public engine::Node {
public:
    b2World* world = nullptr;
    TrackMap* map = nullptr;
    void onEnter() override {
        engine::Node::onEnter();
        scheduleUpdate();
    }
    // One step of the race's frame in its written order (TrackScene::update at 60 frames a
    // second): the skier, the world, the copy to the nodes, the ghost, the map.
    void update(float) override {
        map->getActor()->update(kStep);
        world->Step(kStep, 10, 10);
        game::copyBodiesToNodes(*world);
        game::GhostManager::i()->advance(kStep);
        map->setViewPointCenter(map->getActor()->getPosition());
    }
};

// Frames run back to back here, 1/60 s of the game in a few microseconds. On a device the main
// thread waits for the display for the rest of each 16.7 ms, and the loader decodes meanwhile.
// So between frames, untimed, the main thread sleeps: the rest of the frame's interval in the
// frames that follow a change of the view (when a line of tiles is asked for), 1 ms in the
// others (a lap of full intervals would take half a minute). The rule depends on the lap only,
// not on how its tiles are loaded, so that the laps compared side by side idle alike (waiting
// here for the loader instead gave the streamed lap long sleeps, and colder frames after them,
// that the preloaded lap never had). Nothing here hands the loader work or wakes it: it gets
// its loads from the frames, as in the game. A frame that follows a sleep starts with colder
// caches, as on a device.
constexpr int kLoadingFrames = 4;  // frames of full interval after each change of the view

void idleUntilNextFrame(double frameSeconds, bool afterViewChange) {
    constexpr std::chrono::milliseconds kSleep(1);
    const std::chrono::duration<double> interval(kStep - frameSeconds);
    if (afterViewChange && interval > kSleep) {
        std::this_thread::sleep_for(interval);
    } else {
        std::this_thread::sleep_for(kSleep);
    }
}

struct LapFigures {
    std::vector<double> frameSeconds;
    long quietAllocations = 0;  // in frames without a view change or texture arrival
    int quietFrames = 0;
    int changeFrames = 0;  // frames in which a tile entered or left the view
    size_t peakSprites = 0, peakTextures = 0;
};

// One race scene's worth of the pieces: world, map with skier and ghost, the ghost manager.
class Race {
public:
    Race(const Course& course, bool preload) : course_(course), preload_(preload) {
        engine::Director& director = engine::Director::i();
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
        scene_ = engine::Scene::create();
        map_ = TrackMap::create();
        if (preload) keepEveryTileLoaded();
        map_->configure(course.ghostKey,
                        game::CourseRecord::read(course.record, nullptr).value_or(game::CourseRecord()),
                        world_.get());
        pilot_ = engine::createAutoreleased<Pilot>();
        pilot_->actor = map_->getActor();
        pilot_->route = &course.route;
        auto* stepper = engine::createAutoreleased<Stepper>();
        stepper->world = world_.get();
        stepper->map = map_;
        scene_->addChild(pilot_);  // its update comes before the skier's
        scene_->addChild(map_);
        scene_->addChild(stepper);
        director.runWithScene(scene_.get());
        director.mainLoop(kStep);  // the scene enters
        game::GhostManager::i()->prepare(map_->getGhost(), map_->getActor());
        map_->getGhost()->reset();
        game::GhostManager::i()->run();
    }
    ~Race() {
        game::GhostManager::i()->stop();
        game::GhostManager::i()->prepare(nullptr, nullptr);
        engine::Director::i().replaceScene(engine::Scene::create());
        engine::Director::i().mainLoop(kStep);
        scene_.reset();
        engine::AutoreleasePool::i().drain();
        engine::TextureCache::i().waitForAsyncDecodes(std::chrono::seconds(10));
        engine::Director::i().mainLoop(kStep);  // late loads find the map gone
    }

    TrackMap* map() const { return map_; }

    /// A fresh start, as the race scene makes it: the skier back at the centre (a jump of the
    /// view), the recording emptied and the ghost at its start; the autopilot from the route's start.
    void restart() {
        map_->reset();
        game::GhostManager::i()->reset();
        pilot_->next = 0;
    }

    // Frames until the skier has gone once round the course (or maxFrames).
    LapFigures lap(int maxFrames = kMaxLapFrames, bool paced = true) {
        LapFigures f;
        f.frameSeconds.reserve(static_cast<size_t>(maxFrames));
        pilot_->passed = 0;
        int sinceChange = kLoadingFrames;
        for (int n = 0; n < maxFrames && !pilot_->lapDone(); ++n) {
            const auto range = viewRange();
            const size_t pending = engine::TextureCache::i().getPendingAsyncCount();
            const bench::FrameCost cost = bench::measureFrame([] { engine::Director::i().mainLoop(kStep); });
            f.frameSeconds.push_back(cost.seconds);
            const bool viewChanged = viewRange() != range;
            const bool arrival = engine::TextureCache::i().getPendingAsyncCount() != pending;
            if (viewChanged) ++f.changeFrames;
            if (!viewChanged && !arrival) {
                ++f.quietFrames;
                f.quietAllocations += cost.allocations;
            }
            sinceChange = viewChanged ? 0 : sinceChange + 1;
            if (paced) {
                idleUntilNextFrame(cost.seconds, sinceChange < kLoadingFrames);
            } else {
                engine::TextureCache::i().waitForAsyncDecodes(std::chrono::milliseconds(16));
            }
            if (preload_) keepEveryTileLoaded();
            f.peakSprites = std::max(f.peakSprites, map_->getTileSpriteCount());
            f.peakTextures = std::max(f.peakTextures, map_->getTileTextureCount());
        }
        return f;
    }

private:
    // The map drops textures 200 frames after they left its margin; a preloaded lap has them
    // all the time (loaded again between frames, untimed). The tiles are looked up only when the
    // cache's count has changed: looking all of them up between every two frames kept the
    // lookups the frames make warm in the processor's caches, which nothing did for the
    // streamed lap.
    void keepEveryTileLoaded() {
        engine::TextureCache& cache = engine::TextureCache::i();
        if (preloadedCount_ > 0 && cache.getTextureCount() == preloadedCount_) return;
        for (int k = 0; k < course_.tiles; ++k) {
            const std::string file = course_.tilePrefix + "map_" + std::to_string(k);
            if (!cache.getTextureForKey(file)) cache.addImage(file);
        }
        preloadedCount_ = cache.getTextureCount();
    }

    std::array<int, 4> viewRange() const {
        const Vec2 p = map_->getPosition();
        return {map_->getImin(p), map_->getImax(p), map_->getJmin(p), map_->getJmax(p)};
    }

    const Course& course_;
    bool preload_;
    size_t preloadedCount_ = 0;  // textures in the cache once every tile is
    Pilot* pilot_ = nullptr;     // held by the scene
    std::unique_ptr<b2World> world_;
    engine::RefPtr<engine::Scene> scene_;
    TrackMap* map_ = nullptr;  // held by the scene
};

bool setUp(benchmark::State& state, Course& course) {
    if (ovalFolder().dir().empty()) {
        state.SkipWithError("cannot make the course's temporary folder");
        return false;
    }
    if (course.route.empty() || course.tiles == 0) {
        state.SkipWithError("the course has no route or no tiles");
        return false;
    }
    if (!bench::allocationCountingWorks()) {
        state.SkipWithError("allocation counting is not active");
        return false;
    }
    engine::setLogToStderr(false);
    engine::Director::i().setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FixedHeight);
    engine::Director::i().setFrameSize(engine::Size(960, 640));
    if (!course.recorded) {
        game::User::i()->setGhostPath(course.ghostKey, game::GhostPath());
        Race race(course, false);  // the first lap becomes every later lap's ghost
        race.lap();
        game::User::i()->setGhostPath(course.ghostKey, game::GhostManager::i()->getRecording());
        course.recorded = true;
    }
    return true;
}

void lapsSideBySide(benchmark::State& state, Course& course) {
    if (!setUp(state, course)) return;
    LapFigures streamed, preloaded;
    auto add = [](LapFigures& into, const LapFigures& f) {
        into.frameSeconds.insert(into.frameSeconds.end(), f.frameSeconds.begin(), f.frameSeconds.end());
        into.quietAllocations += f.quietAllocations;
        into.quietFrames += f.quietFrames;
        into.changeFrames += f.changeFrames;
        into.peakSprites = std::max(into.peakSprites, f.peakSprites);
        into.peakTextures = std::max(into.peakTextures, f.peakTextures);
    };
    bool streamFirst = true;
    for (auto _ : state) {
        for (bool preload : {!streamFirst, streamFirst}) {
            Race race(course, preload);
            add(preload ? preloaded : streamed, race.lap());
        }
        streamFirst = !streamFirst;
    }
    const double p99s = bench::percentile(streamed.frameSeconds, 0.99),
                 p99p = bench::percentile(preloaded.frameSeconds, 0.99);
    state.counters["p99_streamed_us"] = p99s * 1e6;
    state.counters["p99_preloaded_us"] = p99p * 1e6;
    state.counters["p99_ratio"] = p99p > 0 ? p99s / p99p : 0;
    state.counters["p50_streamed_us"] = bench::percentile(streamed.frameSeconds, 0.5) * 1e6;
    state.counters["max_streamed_us"] = bench::percentile(streamed.frameSeconds, 1.0) * 1e6;
    state.counters["max_preloaded_us"] = bench::percentile(preloaded.frameSeconds, 1.0) * 1e6;
    state.counters["lap_frames"] = static_cast<double>(streamed.frameSeconds.size()) /
                                   static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["quiet_allocs"] =
        static_cast<double>(streamed.quietAllocations + preloaded.quietAllocations);
    state.counters["quiet_frames"] = static_cast<double>(streamed.quietFrames + preloaded.quietFrames);
    state.counters["view_change_frames"] = static_cast<double>(streamed.changeFrames);
    state.counters["peak_sprites"] =
        static_cast<double>(std::max(streamed.peakSprites, preloaded.peakSprites));
    state.counters["peak_textures"] =
        static_cast<double>(std::max(streamed.peakTextures, preloaded.peakTextures));
}

void Race_Lap(benchmark::State& state) {
    lapsSideBySide(state, oval());
}
BENCHMARK(Race_Lap)->Iterations(8)->Unit(benchmark::kMillisecond);

// The same on the first shipped course: its own tiles (palette PNGs), borders and route.
void Race_CourseLap(benchmark::State& state) {
    lapsSideBySide(state, shipped());
}
BENCHMARK(Race_CourseLap)->Iterations(8)->Unit(benchmark::kMillisecond);

void Race_Restarts(benchmark::State& state) {
    if (!setUp(state, oval())) return;
    size_t peakSprites = 0, peakTextures = 0, lastSprites = 0;
    for (auto _ : state) {
        Race race(oval(), false);
        const int lapFrames = static_cast<int>(race.lap(kMaxLapFrames, false).frameSeconds.size());
        for (int r = 1; r <= 30; ++r) {
            race.restart();
            LapFigures f = race.lap(lapFrames * r / 31, false);
            peakSprites = std::max(peakSprites, f.peakSprites);
            peakTextures = std::max(peakTextures, f.peakTextures);
        }
        lastSprites = race.map()->getTileSpriteCount();
    }
    state.counters["peak_sprites"] = static_cast<double>(peakSprites);
    state.counters["peak_textures"] = static_cast<double>(peakTextures);
    state.counters["sprites_at_end"] = static_cast<double>(lastSprites);
    state.counters["grid_tiles"] = kCols * kRows;
}
BENCHMARK(Race_Restarts)->Iterations(1)->Unit(benchmark::kMillisecond);

// The world step alone: the same borders and a skier body moving along the trail.
void Box2D_BareStep(benchmark::State& state) {
    if (!setUp(state, oval())) return;
    b2World world(b2Vec2(0, 0));
    for (auto [a, b] : {std::pair{kOuterA, kOuterB}, std::pair{kInnerA, kInnerB}}) {
        b2BodyDef def;
        b2Body* border = world.CreateBody(&def);
        for (int n = 0; n < kSegments; ++n) {
            b2EdgeShape edge;
            edge.SetTwoSided(game::toMetres(onEllipse(a, b, kTwoPi * n / kSegments)),
                             game::toMetres(onEllipse(a, b, kTwoPi * (n + 1) / kSegments)));
            b2FixtureDef fixture;
            fixture.shape = &edge;
            border->CreateFixture(&fixture);
        }
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = game::toMetres(onEllipse(kLineA, kLineB, 0));
    b2Body* skier = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(game::TrackActor::kBoxHalfWidth, game::TrackActor::kBoxHalfHeight);
    skier->CreateFixture(&box, 1.0f);
    b2CircleShape bumper;
    bumper.m_radius = game::TrackActor::kBumperRadius;
    skier->CreateFixture(&bumper, 0.0f);
    float t = 0;
    for (auto _ : state) {
        t += 0.002f;
        const Vec2 ahead = onEllipse(kLineA, kLineB, t + 0.35f) - game::toLayout(skier->GetPosition());
        skier->SetLinearVelocity(game::toMetres(ahead / std::max(ahead.length(), 1.0f) * 400.0f));
        world.Step(kStep, 10, 10);
    }
}
BENCHMARK(Box2D_BareStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
