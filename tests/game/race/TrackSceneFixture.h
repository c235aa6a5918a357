#pragma once
// A race on a small course of the test's own, with the game's shipped layouts: the asset root
// holds "res" (a link to the build's runtime folder, read-only) and "fixture" (the course's
// tiles), both search paths. The profile lives in a temporary writable folder. The course is a
// rectangular loop skied anticlockwise from the top-left corner: down the left side (across the
// start/finish line at y = 700), right along the bottom (the range at (1000, 400), coin
// bonuses at (1250, 400) and (1450, 400)), up the right side and left along the top.
//
//   (400,1200) <------------- (1600,1200)
//       |                          ^
//   start (400, 800)               |
//   line y = 700                   |
//       v                          |
//   (400, 400) --range--coins--> (1600, 400)

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/MainQueue.h"
#include "engine/base/System.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodePath.h"
#include "game/app/Navigator.h"
#include "game/app/ResetForTests.h"
#include "game/app/SceneController.h"
#include "game/race/GhostManager.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/server/RequestBase.h"
#include "game/server/RequestClient.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

namespace racetest {

/// The screen under the race (the main menu or the track selection).
class BelowRace : public game::SceneController {
public:
    static BelowRace* create() { return engine::createAutoreleased<BelowRace>(); }
    const char* className() const override { return "BelowRace"; }
};

class TrackSceneFixture : public ::testing::Test {
protected:
    static constexpr int kCols = 7, kRows = 5;

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directory_symlink(FROSTVALE_RES_DIR, root_.file("res"));
        fs::create_directories(root_.file("fixture/tiles"));
        // One tile of the course's tile size, linked as every other.
        SDL_Surface* tile = SDL_CreateRGBSurfaceWithFormat(0, 320, 320, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(tile);
        SDL_FillRect(tile, nullptr, SDL_MapRGBA(tile->format, 230, 240, 250, 255));
        ASSERT_EQ(IMG_SavePNG(tile, root_.file("fixture/tiles/map_0").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(tile);
        for (int k = 1; k < kCols * kRows; ++k) {
            fs::create_symlink(root_.file("fixture/tiles/map_0"),
                               root_.file("fixture/tiles/map_" + std::to_string(k)));
        }
        assets_.emplace(root_.path());
        engine::FileUtils::i().setSearchPaths({"res", "fixture"});
        engine::FileUtils::i().setWritablePath(home_.path());
        resetGame();
        ASSERT_TRUE(game::RequestBase::setServerRoot(server_.baseUrl()));
        engine::sys::setRandom([] { return 0u; });
        below_ = BelowRace::create();
        engine::Director::i().runWithScene(below_->createScene());
        game::Navigator::i()->setRootWithoutDirector(below_);
    }

    void TearDown() override {
        server_.releaseHeld();
        resetGame();
        (void)game::RequestBase::setServerRoot("");
        engine::sys::setRandom(nullptr);
        engine::MainQueue::i().drain();
        assets_.reset();
    }

    static void resetGame() {
        game::resetGameForTests();
        engine::TextureCache::resetForTests();
        engine::SpriteFrameCache::resetForTests();
        engine::LayoutLoader::i().purgeCache();
    }

    static engine::Value point(float x, float y) {
        return engine::Value("{" + std::to_string(x) + ", " + std::to_string(y) + "}");
    }
    static engine::Value polyline(std::initializer_list<engine::Vec2> points) {
        engine::ValueVector list;
        for (engine::Vec2 p : points) list.push_back(point(p.x, p.y));
        return engine::Value(list);
    }
    static engine::Value bonus(float x, float y) {
        engine::ValueMap b;
        b["type"] = engine::Value(2);
        b["position"] = point(x, y);
        b["radius"] = engine::Value(20);
        b["value"] = engine::Value(1);
        return engine::Value(b);
    }

    /// The course's map record.
    static engine::ValueMap mapRecord() {
        engine::ValueMap r;
        r["path"] = engine::Value("tiles/");
        r["tiles_size"] = engine::Value("{7, 5}");
        r["start_sprite"] = point(400, 700);
        r["borders"] = engine::Value(
            engine::ValueVector{polyline({{200, 200}, {1800, 200}, {1800, 1400}, {200, 1400}, {200, 200}}),
                                polyline({{600, 600}, {1400, 600}, {1400, 1000}, {600, 1000}, {600, 600}})});
        r["bonuses"] = engine::Value(engine::ValueVector{bonus(1250, 400), bonus(1450, 400)});
        r["margin_top"] = engine::Value(0);
        r["margin_right"] = engine::Value(0);
        r["center"] = point(400, 800);
        r["shoot_places"] = engine::Value(engine::ValueVector{point(1000, 400)});
        r["route"] = polyline({{400, 1200},
                               {400, 800},
                               {400, 400},
                               {800, 400},
                               {1200, 400},
                               {1600, 400},
                               {1600, 800},
                               {1600, 1200},
                               {1200, 1200},
                               {800, 1200}});
        r["finish_line"] = engine::Value("{{300, 690}, {200, 20}}");
        return r;
    }

    /// A track record over the course: server id "7" (text), reward 12.
    static engine::ValueMap trackRecord() {
        engine::ValueMap t;
        t["map"] = engine::Value(mapRecord());
        t["id_server"] = engine::Value("7");
        t["coins"] = engine::Value(12);
        t["level_min"] = engine::Value(0);
        t["cost"] = engine::Value(0);
        return t;
    }

    /// Pushes a race as the menus do and lets the transition end. nullptr when it fails.
    game::TrackScene* openRace(bool training = false, int competitionId = -1,
                               const engine::ValueMap& track = trackRecord()) {
        game::TrackScene* race = game::TrackScene::create(training, track, competitionId);
        if (!race) return nullptr;
        game::Navigator::i()->push(race, game::Navigator::Animation::CrossFade);
        EXPECT_TRUE(run_.settle());
        race_ = race;
        return race;
    }

    /// Runs frames until the countdown has said go.
    void waitForGo() {
        for (int i = 0; i < 300 && game::Game::i()->state == game::Game::Wait; ++i) run_.runFrames(1);
        ASSERT_EQ(game::Game::i()->state, game::Game::Play);
    }

    game::TrackActor* skier() const { return race_->getMap()->getActor(); }
    engine::Vec2 skierAt() const { return skier()->getPosition(); }

    /// Steers with the joystick's handler, at full push (a knob offset of 60; less with a
    /// smaller one), straight to the point; stops steering (push 0) once within 30 units.
    /// False after maxFrames.
    bool skiTo(engine::Vec2 target, int maxFrames = 600, float knob = 60) {
        for (int i = 0; i < maxFrames; ++i) {
            if (race_->getParent() == nullptr || !race_->isRunning()) return false;
            const engine::Vec2 d = target - skierAt();
            const float length = d.length();
            if (length < 30) {
                race_->onJoystick(race_->getJoystick(), engine::Vec2(0, 0));
                return true;
            }
            race_->onJoystick(race_->getJoystick(), d * (knob / length));
            run_.runFrames(1);
        }
        return false;
    }

    /// The node of the shown scene found by name path, or nullptr.
    engine::Node* shown(const std::string& path) const {
        return engine::findByNamePath(engine::shownScene(), path).node;
    }
    /// Taps a node of the shown scene; fails the test when it is not there.
    void tap(const std::string& path) {
        engine::Node* node = shown(path);
        ASSERT_NE(node, nullptr) << path;
        const engine::Size size = node->getContentSize();
        run_.tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }

    testsupport::LoopbackHttpServer server_;  // the game's servers
    testsupport::TempDir home_;
    testsupport::TempDir root_{false};
    testsupport::Headless run_;
    std::optional<testsupport::AssetRootScope> assets_;
    BelowRace* below_ = nullptr;
    game::TrackScene* race_ = nullptr;
};

}  // namespace racetest
