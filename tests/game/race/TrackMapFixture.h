#pragma once
// A small course for the map's tests and the streaming test: a grid of 320 × 320 tiles written
// as PNG files without an extension under "tiles/" ("tiles/map_<k>"), and a map record over it
// with one border polyline, a route, a shooting place and a finish line.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/MainQueue.h"
#include "engine/render/TextureCache.h"
#include "game/race/TrackMap.h"
#include "tests/game/race/RaceFixture.h"

namespace racetest {

class TrackMapFixture : public RaceFixture {
protected:
    /// The record of a course of cols × rows tiles (written when missing), centred at
    /// (960, 800), start marker at (500, 400).
    engine::ValueMap record(int cols, int rows) {
        using engine::Value;
        using engine::ValueVector;
        for (int k = 0; k < cols * rows; ++k) {
            const std::string name = "tiles/map_" + std::to_string(k);
            if (std::filesystem::exists(dir_.file(name))) continue;
            writePng(name, 320, 320,
                     SDL_Color{static_cast<Uint8>(k * 37), static_cast<Uint8>(k * 91), static_cast<Uint8>(k),
                               255});
        }
        const float w = 320.0f * cols, h = 320.0f * rows;
        auto pointText = [](float x, float y) {
            return Value("{" + std::to_string(x) + ", " + std::to_string(y) + "}");
        };
        engine::ValueMap r;
        r["path"] = Value("tiles/");
        r["tiles_size"] = Value("{" + std::to_string(cols) + ", " + std::to_string(rows) + "}");
        r["start_sprite"] = Value("{500, 400}");
        r["borders"] = Value(
            ValueVector{Value(ValueVector{pointText(40, 40), pointText(w - 40, 40), pointText(w - 40, h - 40),
                                          pointText(40, h - 40), pointText(40, 40)})});
        r["margin_top"] = Value(0);
        r["margin_right"] = Value(0);
        r["center"] = Value("{960, 800}");
        r["shoot_places"] = Value(ValueVector{Value("{1200, 900}")});
        r["route"] = Value(ValueVector{Value("{960, 800}"), Value("{1500, 800}")});
        r["finish_line"] = Value("{{900, 700}, {100, 20}}");
        return r;
    }

    /// A map configured with the record and added to the running scene.
    game::TrackMap* makeMap(const engine::ValueMap& r, int ghostKey = 0) {
        game::TrackMapReader::registerReader();
        game::TrackMap* map = game::TrackMap::create();
        configure(map, r, ghostKey);
        return map;
    }

    void configure(game::TrackMap* map, const engine::ValueMap& r, int ghostKey = 0) {
        std::string fault;
        const std::optional<game::CourseRecord> course = game::CourseRecord::read(r, &fault);
        ASSERT_TRUE(course) << fault;
        map->configure(ghostKey, *course, world());
        scene()->addChild(map);
    }

    /// Lets every background load end: the worker decodes, the main queue hands them over.
    void finishLoads() {
        ASSERT_TRUE(engine::TextureCache::i().waitForAsyncDecodes(std::chrono::seconds(20)));
        engine::MainQueue::i().drain();
    }

    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

}  // namespace racetest
