// The courses as built into res/: the map record of every track of res/data/tracks.plist and
// its tiles. For every course: the race's own course check (CourseRecord) takes the record, which
// writes every key; the trail lies to the right of every border chain
// (Box2D's chains hold bodies on their right side only); the route runs inside the trail with
// room for the skier's bumper; every range lies within 50 units of the route, on a lane narrow
// enough that every skier passes within 50 units of it; the finish line crosses the route
// where it runs up or down, across the whole trail; the start lies on the route before the
// line and far enough from the grid's corner that the first scroll fills the view; every tile
// exists, is a 320 x 320 PNG and loads by its name without an extension. Then the skier's
// physics at full push, steered along the route, skis every course: laps of 25-60 s, a
// three-lap race with its stages of 2-5 minutes, never against the course.
// Sections: helpers, records, tiles, skiing.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/ImageHeader.h"
#include "engine/base/Plist.h"
#include "engine/render/TextureCache.h"
#include "game/race/CourseRecord.h"
#include "game/race/TrackActor.h"
#include "tests/support/Headless.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// Helpers

const std::string kRes = FROSTVALE_RES_DIR;

struct Course {
    size_t index = 0;
    std::string where;
    game::CourseRecord record;
    // Short names for what the checks below read most.
    std::vector<std::vector<Vec2>> borders;
    std::vector<Vec2> route;
    std::vector<Vec2> places;
    Vec2 center, startSprite;
    engine::Rect finish;
    int columns = 0, rows = 0;
};

/// Every track of the built catalogue with its course read by the game's own check (the one a
/// race runs before it starts); failures name what is wrong.
std::vector<Course> courses() {
    std::vector<Course> out;
    auto text = engine::FileUtils::readFile(kRes + "/data/tracks.plist");
    if (!text) {
        ADD_FAILURE() << "res/data/tracks.plist is missing";
        return out;
    }
    ValueMap root = engine::plist::parseMap(*text, "tracks.plist").value_or(ValueMap());
    const ValueVector& list = root["list"].asValueVector();
    for (size_t i = 0; i < list.size(); ++i) {
        Course c;
        c.index = i;
        c.where = "track " + std::to_string(i);
        const ValueMap& track = list[i].asValueMap();
        auto map = track.find("map");
        if (map == track.end() || map->second.getType() != Value::Type::Map) {
            ADD_FAILURE() << c.where << " has no map record";
            continue;
        }
        std::string fault;
        std::optional<game::CourseRecord> record = game::CourseRecord::read(map->second.asValueMap(), &fault);
        if (!record) {
            ADD_FAILURE() << c.where << ": the race refuses its map record: " << fault;
            continue;
        }
        // Every key written, none left to its default.
        for (const char* key :
             {game::CourseRecord::kPath, game::CourseRecord::kStartSprite, game::CourseRecord::kBonuses,
              game::CourseRecord::kMarginTop, game::CourseRecord::kMarginRight}) {
            EXPECT_EQ(map->second.asValueMap().count(key), 1u) << c.where << " lacks \"" << key << "\"";
        }
        c.record = std::move(*record);
        c.borders = c.record.borders;
        c.route = c.record.route;
        c.places = c.record.shootPlaces;
        c.columns = c.record.columns;
        c.rows = c.record.rows;
        c.center = c.record.center;
        c.startSprite = c.record.startSprite;
        c.finish = c.record.finishLine;
        out.push_back(std::move(c));
    }
    return out;
}

float midX(const engine::Rect& r) {
    return r.origin.x + r.size.width / 2;
}
float midY(const engine::Rect& r) {
    return r.origin.y + r.size.height / 2;
}
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return p.distance(a + ab * t);
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c),
          d4 = cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

/// Inside the trail: inside an odd number of the border loops (each chain closes on itself).
bool onTrail(const Course& c, Vec2 p) {
    bool inside = false;
    for (const auto& chain : c.borders) {
        for (size_t i = 0, j = chain.size() - 1; i < chain.size(); j = i++) {
            if ((chain[i].y > p.y) != (chain[j].y > p.y) &&
                p.x <
                    (chain[j].x - chain[i].x) * (p.y - chain[i].y) / (chain[j].y - chain[i].y) + chain[i].x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

float borderDistance(const Course& c, Vec2 p) {
    float best = 1e9f;
    for (const auto& chain : c.borders)
        for (size_t i = 1; i < chain.size(); ++i)
            best = std::min(best, segmentDistance(p, chain[i - 1], chain[i]));
    return best;
}

float routeDistance(const Course& c, Vec2 p, size_t* segment = nullptr) {
    float best = 1e9f;
    for (size_t i = 0; i < c.route.size(); ++i) {
        float d = segmentDistance(p, c.route[i], c.route[(i + 1) % c.route.size()]);
        if (d < best) {
            best = d;
            if (segment) *segment = i;
        }
    }
    return best;
}

constexpr float kBumper = 40;  // the skier's circle, in layout units

// ---------------------------------------------------------------------------------------------
// Records

TEST(Course, EveryTrackHasACourseAndTheyDiffer) {
    std::vector<Course> all = courses();
    ASSERT_GE(all.size(), 5u);
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_NE(all[i].record.path, all[j].record.path);
            EXPECT_NE(all[i].route.size(), 0u);
            bool sameShape = all[i].route.size() == all[j].route.size() && all[i].places == all[j].places;
            EXPECT_FALSE(sameShape) << all[i].where << " and " << all[j].where << " look alike";
        }
    }
}

TEST(Course, TheTrailLiesToTheRightOfEveryBorderChain) {
    for (const Course& c : courses()) {
        ASSERT_GE(c.borders.size(), 2u) << c.where;
        for (size_t b = 0; b < c.borders.size(); ++b) {
            const auto& chain = c.borders[b];
            ASSERT_GE(chain.size(), 3u) << c.where;
            int wrong = 0;
            for (size_t i = 1; i < chain.size(); ++i) {
                Vec2 along = chain[i] - chain[i - 1];
                if (along.length() < 1) continue;
                Vec2 right = Vec2(along.y, -along.x) / along.length();
                Vec2 mid = (chain[i] + chain[i - 1]) * 0.5f;
                wrong += !onTrail(c, mid + right * 10) || onTrail(c, mid - right * 10);
            }
            EXPECT_EQ(wrong, 0) << c.where << " border " << b;
        }
    }
}

TEST(Course, TheRouteRunsInsideTheTrailWithRoomForTheSkier) {
    for (const Course& c : courses()) {
        ASSERT_GE(c.route.size(), 20u) << c.where;
        for (size_t i = 0; i < c.route.size(); ++i) {
            Vec2 a = c.route[i], b = c.route[(i + 1) % c.route.size()];
            EXPECT_TRUE(onTrail(c, a)) << c.where << " route point " << i;
            EXPECT_GE(borderDistance(c, a), kBumper) << c.where << " route point " << i;
            EXPECT_LT(a.distance(b), 400) << c.where << ": the wrong-way check needs close route points";
            for (const auto& chain : c.borders)
                for (size_t k = 1; k < chain.size(); ++k)
                    EXPECT_FALSE(segmentsCross(a, b, chain[k - 1], chain[k]))
                        << c.where << " route leg " << i;
        }
    }
}

TEST(Course, EverySkierPassesWithinFiftyUnitsOfEachRange) {
    for (const Course& c : courses()) {
        ASSERT_FALSE(c.places.empty()) << c.where;
        for (Vec2 place : c.places) {
            EXPECT_LE(routeDistance(c, place), 50) << c.where;
            EXPECT_TRUE(onTrail(c, place)) << c.where;
            // The skier's centre keeps its bumper from the walls: the lane leaves it at most
            // (half the lane - bumper) off the place.
            EXPECT_LE(borderDistance(c, place) - kBumper, 50)
                << c.where << ": the lane at the range is too wide";
        }
    }
}

TEST(Course, TheFinishLineCrossesTheRouteAcrossTheWholeTrail) {
    for (const Course& c : courses()) {
        int crossings = 0;
        for (size_t i = 0; i < c.route.size(); ++i) {
            Vec2 a = c.route[i], b = c.route[(i + 1) % c.route.size()];
            bool across = (a.y < midY(c.finish)) != (b.y < midY(c.finish));
            float x = a.x + (b.x - a.x) * (midY(c.finish) - a.y) / (b.y - a.y == 0 ? 1 : b.y - a.y);
            if (!across || x < c.finish.minX() || x > c.finish.maxX()) continue;
            ++crossings;
            // The race tells the sides of the line apart by height: the route crosses it upright.
            EXPECT_GT(std::fabs(b.y - a.y), 3 * std::fabs(b.x - a.x)) << c.where;
            // The line reaches both walls, so no skier slips past it.
            Vec2 at(x, midY(c.finish));
            for (float dx = -1; dx <= 1; dx += 2) {
                Vec2 probe = at;
                while (onTrail(c, probe)) probe.x += dx * 4;
                EXPECT_TRUE(c.finish.containsPoint(Vec2(probe.x, midY(c.finish)))) << c.where;
            }
        }
        EXPECT_EQ(crossings, 1) << c.where;
        EXPECT_LT(c.finish.size.height, 2 * kBumper) << c.where;
    }
}

TEST(Course, TheStartLiesOnTheRouteShortlyBeforeTheLine) {
    for (const Course& c : courses()) {
        size_t segment = 0;
        EXPECT_LE(routeDistance(c, c.center, &segment), 20) << c.where;
        EXPECT_FALSE(c.finish.containsPoint(c.center)) << c.where;
        EXPECT_GT(std::fabs(c.center.y - midY(c.finish)), kBumper + c.finish.size.height / 2)
            << c.where << ": the skier would stand on the line";
        // Walking the route forwards from the start reaches the line before any range.
        float walked = 0;
        bool reached = false;
        for (size_t k = 0; k < c.route.size() && !reached; ++k) {
            Vec2 a = c.route[(segment + k) % c.route.size()], b = c.route[(segment + k + 1) % c.route.size()];
            reached = (a.y < midY(c.finish)) != (b.y < midY(c.finish)) &&
                      c.finish.containsPoint(Vec2((a.x + b.x) / 2, midY(c.finish)));
            for (Vec2 place : c.places) EXPECT_GT(segmentDistance(place, a, b), 50) << c.where;
            walked += a.distance(b);
        }
        EXPECT_TRUE(reached) << c.where;
        EXPECT_LT(walked, 800) << c.where;
        // The map node starts at the origin; the first scroll must jump (more than 320 units in
        // x or y) so that it fills the whole view, at every screen width.
        float extentW = c.record.extent().width;
        float extentH = c.record.extent().height;
        for (float w : {853.0f, 960.0f, 1387.0f}) {
            float x = std::min(std::max(c.center.x, w / 2), extentW - w / 2);
            float y = std::min(std::max(c.center.y, 320.0f), extentH - 320);
            EXPECT_TRUE(std::fabs(w / 2 - x) > 320 || std::fabs(320 - y) > 320)
                << c.where << " at width " << w;
        }
        EXPECT_LE(c.startSprite.distance(Vec2(midX(c.finish), midY(c.finish))), 1) << c.where;
    }
}

// ---------------------------------------------------------------------------------------------
// Tiles

TEST(Course, EveryTileIsA320PngAndTheyFitTheBudget) {
    size_t total = 0;
    for (const Course& c : courses()) {
        ASSERT_GE(c.columns, 3) << c.where;
        ASSERT_GE(c.rows, 3) << c.where;
        const std::string& prefix = c.record.path;
        for (int k = 0; k < c.columns * c.rows; ++k) {
            std::string name = prefix + "map_" + std::to_string(k);
            auto bytes = engine::FileUtils::readFile(kRes + "/" + name);
            ASSERT_TRUE(bytes) << name << " is missing";
            total += bytes->size();
            EXPECT_EQ(engine::imageHeaderFrom(*bytes),
                      (engine::ImageHeader{engine::ImageFormat::Png, 320, 320}))
                << name;
        }
        EXPECT_FALSE(
            engine::FileUtils::isFileExist(kRes + "/" + prefix + "map_" + std::to_string(c.columns * c.rows)))
            << c.where << ": a tile past the grid is left over";
    }
    EXPECT_LT(total, 50u * 1000 * 1000) << "all courses' tiles together";
}

// The game asks for the tile's name as it stands, without an extension: the engine's texture
// cache must decode it by its content.
TEST(Course, TilesLoadThroughTheTextureCacheByTheirBareName) {
    testsupport::Headless run;
    std::string oldRoot = engine::FileUtils::i().assetRoot();
    std::vector<std::string> oldPaths = engine::FileUtils::i().searchPaths();
    engine::FileUtils::i().setAssetRoot(kRes + "/");
    engine::FileUtils::i().setSearchPaths({});
    for (const Course& c : courses()) {
        for (int k : {0, c.columns * c.rows - 1}) {
            std::string name = game::CourseRecord::tileFile(c.record.path, k);
            engine::Texture* texture = engine::TextureCache::i().addImage(name);
            EXPECT_NE(texture, nullptr) << name;
        }
    }
    EXPECT_EQ(run.log().count("[EE]"), 0);
    engine::TextureCache::i().removeAllTextures();
    engine::FileUtils::i().setAssetRoot(oldRoot);
    engine::FileUtils::i().setSearchPaths(oldPaths);
}

// ---------------------------------------------------------------------------------------------
// Skiing

// The skier's body and its per-frame rules as the race runs them: a box (15 x 30 units, the
// mass) and a bumper circle (radius 40); each frame most of the sideways slide and a tenth of
// the spin die, drag of 0.5 x the forward speed brakes, the body turns at once to where the
// player points, and the drive force (200 / 32) pushes towards the target speed (600 / 32 at
// full push). 32 units per metre; 1/60 s steps with 10 and 10 iterations.
class Skier {
public:
    Skier(b2World& world, Vec2 at) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(at.x / 32, at.y / 32);
        body_ = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(game::TrackActor::kBoxHalfWidth, game::TrackActor::kBoxHalfHeight);
        b2FixtureDef boxFixture;
        boxFixture.shape = &box;
        boxFixture.friction = 0.01f;
        boxFixture.density = 1;
        body_->CreateFixture(&boxFixture);
        b2CircleShape circle;
        circle.m_radius = game::TrackActor::kBumperRadius;
        b2FixtureDef circleFixture;
        circleFixture.shape = &circle;
        circleFixture.friction = 0;
        circleFixture.density = 0;
        body_->CreateFixture(&circleFixture);
    }
    Vec2 position() const { return {body_->GetPosition().x * 32, body_->GetPosition().y * 32}; }
    void place(Vec2 at, float angle) {
        body_->SetLinearVelocity(b2Vec2_zero);
        body_->SetAngularVelocity(0);
        body_->SetTransform(b2Vec2(at.x / 32, at.y / 32), angle);
    }
    /// One frame of the skier's own update, pushing fully towards `direction`.
    void push(Vec2 direction) {
        const float force = 200.0f / 32, target = 600.0f / 32;
        b2Vec2 lateral = body_->GetWorldVector(b2Vec2(1, 0));
        b2Vec2 impulse = body_->GetMass() * -b2Dot(lateral, body_->GetLinearVelocity()) * lateral;
        const float most = game::TrackActor::kMaxLateralImpulse;
        if (impulse.Length() > most) impulse *= most / impulse.Length();
        body_->ApplyLinearImpulse(impulse, body_->GetWorldCenter(), true);
        body_->ApplyAngularImpulse(
            game::TrackActor::kSpinDamping * body_->GetInertia() * -body_->GetAngularVelocity(), true);
        b2Vec2 forward = body_->GetWorldVector(b2Vec2(0, 1));
        body_->ApplyForce(-game::TrackActor::kDrag * b2Dot(body_->GetLinearVelocity(), forward) * forward,
                          body_->GetWorldCenter(), true);
        double angle =
            std::atan2(static_cast<double>(direction.y), static_cast<double>(direction.x)) - M_PI / 2;
        body_->SetTransform(body_->GetPosition(), static_cast<float>(angle));
        if (body_->GetLinearVelocity().Length() < game::TrackActor::kStopSpeed)
            body_->SetLinearVelocity(b2Vec2_zero);
        forward = body_->GetWorldVector(b2Vec2(0, 1));
        float speed = b2Dot(body_->GetLinearVelocity(), forward);
        if (target != speed)
            body_->ApplyForce((target > speed ? force : -force) * forward, body_->GetWorldCenter(), true);
    }

private:
    b2Body* body_ = nullptr;
};

void addBorders(b2World& world, const Course& c) {
    for (const auto& chain : c.borders) {
        std::vector<b2Vec2> v;
        for (Vec2 p : chain) v.emplace_back(p.x / 32, p.y / 32);
        b2BodyDef def;
        b2Body* body = world.CreateBody(&def);
        b2ChainShape shape;
        shape.CreateChain(v.data(), static_cast<int32>(v.size()), v.front() + v.front() - v[1],
                          v.back() + v.back() - v[v.size() - 2]);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.2f;
        body->CreateFixture(&fixture);
    }
}

struct RaceRun {
    double toLine = 0;         // seconds from the go to the first crossing
    std::vector<double> laps;  // seconds per lap, each with its range stop
    double worstAngle = 0;     // degrees between the movement and the course, per second
    bool finished = false;
};

// Skis the course as a steady player would: full push towards the route point two ahead of the
// nearest one, stopping once a lap at the first range within 50 units (placed there facing
// 3π/4, as the race does), laps counted at the line's height after each stage.
RaceRun ski(const Course& c, int lapsWanted) {
    b2World world(b2Vec2(0, 0));
    addBorders(world, c);
    Skier skier(world, c.center);
    RaceRun run;
    const size_t n = c.route.size();
    size_t nearest = 0;
    routeDistance(c, c.center, &nearest);
    int frame = 0, lapStart = 0, crossings = 0, stages = 0;
    Vec2 last = c.center, lastSecond = c.center;
    while (frame < 60 * 60 * 6 && crossings <= lapsWanted) {
        Vec2 p = skier.position();
        // The nearest route point, looked for a little behind and ahead of the last one.
        float best = 1e9f;
        size_t from = nearest;
        for (size_t k = 0; k < 8; ++k) {
            size_t i = (from + n - 2 + k) % n;
            if (p.distance(c.route[i]) < best) {
                best = p.distance(c.route[i]);
                nearest = i;
            }
        }
        skier.push(c.route[(nearest + 2) % n] - p);
        world.Step(1.0f / 60, 10, 10);
        ++frame;
        p = skier.position();
        if (stages < crossings && crossings > 0) {
            for (Vec2 place : c.places) {
                if (p.distance(place) <= 50) {
                    skier.place(place, static_cast<float>(3 * M_PI / 4));
                    ++stages;
                    p = place;
                    break;
                }
            }
        }
        float line = midY(c.finish);
        bool crossed = (last.y - line) * (p.y - line) < 0 && p.x >= c.finish.minX() && p.x <= c.finish.maxX();
        if (crossed && stages >= crossings) {
            if (crossings == 0) {
                run.toLine = frame / 60.0;
            } else {
                run.laps.push_back((frame - lapStart) / 60.0);
            }
            lapStart = frame;
            ++crossings;
        }
        last = p;
        if (frame % 60 == 0) {
            Vec2 moved = p - lastSecond;
            Vec2 course = c.route[(nearest + 1) % n] - c.route[nearest];
            if (moved.length() > 1) {
                double cosine = dot(moved, course) / (moved.length() * course.length());
                run.worstAngle =
                    std::max(run.worstAngle, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI);
            }
            lastSecond = p;
        }
    }
    run.finished = static_cast<int>(run.laps.size()) == lapsWanted;
    return run;
}

// A shooting stage: five aimed shots, the last shot's second, the overlay and the tap to go on.
constexpr double kStageSeconds = 15;

TEST(Course, EveryCourseSkisInTwentyFiveToSixtySecondsALap) {
    for (const Course& c : courses()) {
        RaceRun run = ski(c, 3);
        ASSERT_TRUE(run.finished) << c.where << ": the skier did not finish three laps";
        double race = run.toLine;
        for (double lap : run.laps) {
            EXPECT_GE(lap, 25) << c.where;
            EXPECT_LE(lap, 60) << c.where;
            race += lap + kStageSeconds;
        }
        EXPECT_GE(race, 120) << c.where;
        EXPECT_LE(race, 300) << c.where;
        // The wrong-way check calls more than 100 degrees against the course wrong.
        EXPECT_LT(run.worstAngle, 80) << c.where;
        std::printf(
            "[ course  ] %s: %.1f s to the line, laps %.1f %.1f %.1f s, race %.0f s, worst %.0f deg\n",
            c.where.c_str(), run.toLine, run.laps[0], run.laps[1], run.laps[2], race, run.worstAngle);
    }
}

}  // namespace
