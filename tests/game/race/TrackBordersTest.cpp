// The skier against the borders of every shipped course, with the race's own body and border
// bodies: skied into every corner of every border (each bend towards the trail, each place
// where another border comes near), then steered on the way a player with the keys would, it
// comes free.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "game/race/CourseRecord.h"
#include "game/race/PhysicsScale.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "tests/game/race/RaceFixture.h"

using engine::Value;
using engine::ValueMap;
using engine::Vec2;
using game::CourseRecord;
using game::TrackActor;
using game::TrackMap;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<CourseRecord> shippedCourses() {
    std::vector<CourseRecord> out;
    auto text = engine::FileUtils::readFile(std::string(FROSTVALE_RES_DIR) + "/data/tracks.plist");
    if (!text) return out;
    ValueMap root = engine::plist::parseMap(*text, "tracks.plist").value_or(ValueMap());
    for (const Value& track : root["list"].asValueVector()) {
        auto map = track.asValueMap().find("map");
        if (map == track.asValueMap().end()) continue;
        std::string error;
        auto course = CourseRecord::read(map->second.asValueMap(), &error);
        EXPECT_TRUE(course) << error;
        if (course) out.push_back(std::move(*course));
    }
    return out;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f),
                         0.0f, 1.0f);
    return p.distance(a + ab * t);
}

/// A corner of a border: a vertex with the way into it (away from the trail).
struct Corner {
    Vec2 at, into;
};

// Every vertex where the border bends towards the trail (the trail lies to the right of every
// polyline) or where another border, or a far part of the same one, comes within 200 units.
std::vector<Corner> corners(const std::vector<std::vector<Vec2>>& all) {
    std::vector<Corner> out;
    for (size_t b = 0; b < all.size(); ++b) {
        const std::vector<Vec2>& line = all[b];
        // A closed border repeats its first point at the end.
        const size_t n = line.size() - (line.front().distance(line.back()) < 1 ? 1 : 0);
        for (size_t i = 0; i < n; ++i) {
            Vec2 before = line[(i + n - 1) % n], at = line[i], after = line[(i + 1) % n];
            Vec2 in = at - before, out2 = after - at, along = after - before;
            const float bend = (in.x * out2.y - in.y * out2.x) / (in.length() * out2.length());
            float near = 1e9f;
            for (size_t o = 0; o < all.size(); ++o) {
                for (size_t k = 1; k < all[o].size(); ++k) {
                    const size_t apart = std::min((k + n - i) % n, (i + n - k) % n);
                    if (o == b && apart < 8) continue;
                    near = std::min(near, segmentDistance(at, all[o][k - 1], all[o][k]));
                }
            }
            if (bend < -0.05f || near < 200) out.push_back({at, Vec2(-along.y, along.x) / along.length()});
        }
    }
    return out;
}

/// The key direction of eight nearest to `angle` rounded down (`up` false) or up (`up` true).
Vec2 key(double angle, bool up) {
    double q = (std::floor(angle / (kPi / 4)) + (up ? 1 : 0)) * kPi / 4;
    return Vec2(static_cast<float>(std::cos(q)), static_cast<float>(std::sin(q)));
}

class TrackBordersTest : public racetest::RaceFixture {
protected:
    TrackActor* skier() {
        auto* actor = TrackActor::create();
        actor->setPosition(0, 0);
        actor->configure(world(), 600, 200);  // the profile's defaults
        actor->pushAmount = 1;
        return actor;
    }
    void hold(TrackActor* actor, Vec2 way, int frames) {
        actor->direction = way;
        for (int k = 0; k < frames; ++k) {
            actor->update(1.0f / 60);
            step();
        }
    }
    static Vec2 where(const TrackActor* actor) { return game::toLayout(actor->getBody()->GetPosition()); }
};

TEST_F(TrackBordersTest, ASkierPressedIntoAnyCornerSkisOnAlongTheCourse) {
    const std::vector<CourseRecord> courses = shippedCourses();
    ASSERT_GE(courses.size(), 5u);
    for (size_t t = 0; t < courses.size(); ++t) {
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
        TrackMap::addBorders(courses[t], world());
        TrackActor* actor = skier();
        const std::vector<Vec2>& route = courses[t].route;
        ASSERT_GE(route.size(), 3u);
        const std::vector<Corner> all = corners(courses[t].borders);
        EXPECT_GT(all.size(), 50u) << "track " << t;
        int stuck = 0;
        for (const Corner& corner : all) {
            for (bool up : {false, true}) {
                // Into the corner with the key nearest to it, for a second and a half.
                actor->setPos(corner.at - corner.into * 60, 0);
                actor->getBody()->SetLinearVelocity(b2Vec2(0, 0));
                hold(actor, key(std::atan2(corner.into.y, corner.into.x) + kPi / 8, false), 90);
                // Then on, with either key beside the course's way there that lies within 30
                // degrees of it (pressed straight into an island's side, a skier stays).
                const Vec2 pressed = where(actor);
                size_t nearest = 0;
                for (size_t i = 1; i < route.size(); ++i)
                    if (pressed.distance(route[i]) < pressed.distance(route[nearest])) nearest = i;
                const Vec2 way = route[(nearest + 1) % route.size()] - route[nearest];
                const Vec2 push = key(std::atan2(way.y, way.x), up);
                if (push.x * way.x + push.y * way.y < std::cos(kPi / 6) * way.length()) continue;
                hold(actor, push, 180);
                const float moved = where(actor).distance(pressed);
                if (moved < 150 && ++stuck <= 5) {
                    ADD_FAILURE() << "track " << t << ": stuck at (" << pressed.x << ", " << pressed.y
                                  << "), moved " << moved << " units in 3 s"
                                  << " holding (" << push.x << ", " << push.y << ")";
                }
            }
        }
        EXPECT_EQ(stuck, 0) << "track " << t << " of " << all.size() << " corners";
        world_.reset();
    }
}

}  // namespace
