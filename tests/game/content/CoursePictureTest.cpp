// The courses' tiles as the race shows them, read back pixel by pixel: on every course the
// groomed trail is clearly darker than the loose snow beside it, so that the way reads from
// above. The trail is sampled along the route (the centre line), the snow just outside the
// banks, beyond their crest and before the wood; medians, so a tree's crown or a chevron
// here and there does not move them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "game/race/CourseRecord.h"
#include "tests/support/Headless.h"

namespace {

using engine::Vec2;
using game::CourseRecord;

const std::string kRes = FROSTVALE_RES_DIR;

/// Reads the brightness (0 to 255, Rec. 601 weights) of course points from its tiles.
class CourseTiles {
public:
    explicit CourseTiles(const CourseRecord& course) : course_(course) {}
    ~CourseTiles() { engine::TextureCache::i().removeAllTextures(); }

    std::optional<double> brightness(Vec2 p) {
        const int col = static_cast<int>(std::floor(p.x / CourseRecord::kTileSize));
        const int fromBottom = static_cast<int>(std::floor(p.y / CourseRecord::kTileSize));
        if (col < 0 || col >= course_.columns || fromBottom < 0 || fromBottom >= course_.rows)
            return std::nullopt;
        const int k = col + (course_.rows - 1 - fromBottom) * course_.columns;
        engine::Texture* tile = engine::TextureCache::i().addImage(CourseRecord::tileFile(course_.path, k));
        if (!tile) return std::nullopt;
        const SDL_Surface* s = tile->getSurface();
        const int x = std::clamp(static_cast<int>(p.x - col * CourseRecord::kTileSize), 0, s->w - 1);
        const int y =
            std::clamp(s->h - 1 - static_cast<int>(p.y - fromBottom * CourseRecord::kTileSize), 0, s->h - 1);
        const auto* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
    }

private:
    const CourseRecord& course_;
};

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::vector<CourseRecord> shippedCourses() {
    std::vector<CourseRecord> out;
    auto text = engine::FileUtils::readFile(kRes + "/data/tracks.plist");
    if (!text) return out;
    engine::ValueMap root = engine::plist::parseMap(*text, "tracks.plist").value_or(engine::ValueMap());
    for (const engine::Value& track : root["list"].asValueVector()) {
        auto map = track.asValueMap().find("map");
        if (map == track.asValueMap().end()) continue;
        std::string error;
        auto course = CourseRecord::read(map->second.asValueMap(), &error);
        EXPECT_TRUE(course) << error;
        if (course) out.push_back(std::move(*course));
    }
    return out;
}

TEST(CoursePicture, TheTrailIsClearlyDarkerThanTheSnowBesideIt) {
    testsupport::Headless run;
    const std::string oldRoot = engine::FileUtils::i().assetRoot();
    const std::vector<std::string> oldPaths = engine::FileUtils::i().searchPaths();
    engine::FileUtils::i().setAssetRoot(kRes + "/");
    engine::FileUtils::i().setSearchPaths({});
    const std::vector<CourseRecord> courses = shippedCourses();
    ASSERT_GE(courses.size(), 5u);
    for (size_t t = 0; t < courses.size(); ++t) {
        CourseTiles tiles(courses[t]);
        std::vector<double> trail, snow;
        for (Vec2 p : courses[t].route) {
            if (auto b = tiles.brightness(p)) trail.push_back(*b);
        }
        // 45 units outside every border (the trail lies to the right of each): past the bank's
        // crest, short of where the wood may begin.
        for (const std::vector<Vec2>& line : courses[t].borders) {
            for (size_t i = 1; i + 1 < line.size(); i += 3) {
                Vec2 along = line[i + 1] - line[i - 1];
                if (along.length() < 1) continue;
                if (auto b = tiles.brightness(line[i] + Vec2(-along.y, along.x) / along.length() * 45))
                    snow.push_back(*b);
            }
        }
        ASSERT_GE(trail.size(), 20u) << "track " << t;
        ASSERT_GE(snow.size(), 40u) << "track " << t;
        const double trailLevel = median(trail), snowLevel = median(snow);
        EXPECT_GE(snowLevel - trailLevel, 20)
            << "track " << t << ": trail " << trailLevel << ", snow " << snowLevel;
        std::printf("[ picture ] track %zu: trail %.0f, snow %.0f\n", t, trailLevel, snowLevel);
    }
    EXPECT_EQ(run.log().count("[EE]"), 0);
    engine::FileUtils::i().setAssetRoot(oldRoot);
    engine::FileUtils::i().setSearchPaths(oldPaths);
}

}  // namespace
