// The course check on any map record, and the course built from what it accepts: the record (a
// property list whose root is the map dictionary) is read by CourseRecord; what is accepted
// keeps every limit, survives a round trip through its writer, and becomes a Box2D world with
// its borders and a skier at the centre that steps without crash or hang. Inputs above 4 MB
// are skipped: a record at every limit (16,384 border segments, 4,096 route points, 1,024
// bonuses) takes well under a megabyte of property list.

#include <box2d/box2d.h>

#include <optional>

#include "engine/base/Plist.h"
#include "engine/base/Value.h"
#include "fuzz/FuzzSupport.h"
#include "game/race/CourseRecord.h"
#include "game/race/PhysicsScale.h"
#include "game/race/TrackMap.h"

namespace {

using game::CourseRecord;

constexpr size_t kMaxInput = 4 << 20;

bool inBounds(const CourseRecord& c, engine::Vec2 p) {
    const engine::Size grid = c.gridSize();
    const float m = CourseRecord::kPointMargin;
    return p.x >= -m && p.y >= -m && p.x <= grid.width + m && p.y <= grid.height + m;
}

void checkLimits(const CourseRecord& c) {
    FUZZ_CHECK(c.columns >= 1 && c.columns <= CourseRecord::kMaxGridSide);
    FUZZ_CHECK(c.rows >= 1 && c.rows <= CourseRecord::kMaxGridSide);
    FUZZ_CHECK(c.borders.size() <= CourseRecord::kMaxBorders);
    size_t segments = 0;
    for (const auto& border : c.borders) {
        FUZZ_CHECK(border.size() >= 2 && border.size() <= CourseRecord::kMaxBorderPoints);
        segments += border.size() - 1;
        for (engine::Vec2 p : border) FUZZ_CHECK(inBounds(c, p));
    }
    FUZZ_CHECK(segments <= CourseRecord::kMaxSegments);
    FUZZ_CHECK(c.route.size() >= 2 && c.route.size() <= CourseRecord::kMaxRoutePoints);
    FUZZ_CHECK(!c.shootPlaces.empty() && c.shootPlaces.size() <= CourseRecord::kMaxShootPlaces);
    FUZZ_CHECK(c.bonuses.size() <= CourseRecord::kMaxBonuses);
    FUZZ_CHECK(c.finishLine.size.width > 0 && c.finishLine.size.height > 0);
    FUZZ_CHECK(c.marginTop >= 0 && c.marginTop < CourseRecord::kTileSize);
    FUZZ_CHECK(c.marginRight >= 0 && c.marginRight < CourseRecord::kTileSize);
    FUZZ_CHECK(("/" + c.path + "/").find("/../") == std::string::npos);
}

// The course's world as the race builds it, a skier's circle at the centre pushed outwards,
// stepped as the race steps it.
void race(const CourseRecord& c) {
    b2World world(b2Vec2(0, 0));
    game::TrackMap::addBorders(c, &world);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = game::toMetres(c.center);
    b2Body* skier = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1.25f;
    skier->CreateFixture(&circle, 1);
    skier->SetLinearVelocity(b2Vec2(20, 15));
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60, 10, 10);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::optional<engine::ValueMap> record = engine::plist::parseMap(fuzz::text(data, size), "input");
    if (!record) return 0;
    const std::optional<CourseRecord> course = CourseRecord::read(*record, nullptr);
    if (!course) return 0;
    checkLimits(*course);
    const std::optional<CourseRecord> again = CourseRecord::read(course->write(), nullptr);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->write() == course->write());
    race(*course);
    return 0;
}
