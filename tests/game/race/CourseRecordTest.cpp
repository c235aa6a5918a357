// The course record: a course reads back from what it writes; a record that breaks a rule is
// refused with a line naming its key; repeated points and borders are dropped.

#include "game/race/CourseRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;
using game::CourseRecord;

namespace {

// A course of 6 × 5 tiles (1920 × 1600 units).
ValueMap goodRecord() {
    // The starting point of the tests here: accepted as it stands, so when a test spoils one key,
    // a refusal can only come from that key. A tile is 320 units wide and high: 6 × 320 = 1920 and
    // 5 × 320 = 1600.
    ValueMap r;
    r["path"] = Value("img/Track/oval/");
    r["tiles_size"] = Value("{6, 5}");
    r["start_sprite"] = Value("{500, 400}");
    // A list of borders, each itself a list of points, which is why the vectors are nested even
    // for one border.
    r["borders"] = Value(ValueVector{Value(
        ValueVector{Value("{40, 40}"), Value("{1880, 40}"), Value("{1880, 1560}"), Value("{40, 40}")})});
    // One margin is an integer and the other a fraction, so both kinds of number have to be
    // readable.
    r["margin_top"] = Value(10);
    r["margin_right"] = Value(20.5);
    r["center"] = Value("{960, 800}");
    r["shoot_places"] = Value(ValueVector{Value("{1200, 900}")});
    r["route"] = Value(ValueVector{Value("{960, 800}"), Value("{1500, 800}")});
    // Origin first, then size: x 900, y 700, width 100, height 20.
    r["finish_line"] = Value("{{900, 700}, {100, 20}}");
    ValueMap bonus;
    bonus["type"] = Value(2);
    bonus["position"] = Value("{700, 650}");
    bonus["radius"] = Value(28.0);
    bonus["value"] = Value(1.5);
    r["bonuses"] = Value(ValueVector{Value(bonus)});
    return r;
}

// The same entry n times, for lists that are long but say nothing new.
ValueVector copies(const Value& v, size_t n) {
    return ValueVector(n, v);
}

// Writes n points in the record's text form. std::to_string gives six decimals, so (234, 5)
// becomes "{234.000000, 5.000000}".
ValueVector line(size_t n, std::function<Vec2(size_t)> at) {
    ValueVector out;
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = at(i);
        out.emplace_back("{" + std::to_string(p.x) + ", " + std::to_string(p.y) + "}");
    }
    return out;
}

TEST(CourseRecord, ReadsWhatItWrites) {
    std::string fault;
    const auto course = CourseRecord::read(goodRecord(), &fault);
    ASSERT_TRUE(course) << fault;
    EXPECT_EQ(course->path, "img/Track/oval/");
    EXPECT_EQ(course->columns, 6);
    EXPECT_EQ(course->rows, 5);
    // The right margin comes off the width and the top margin off the height, giving 1899.5 by
    // 1590.
    EXPECT_EQ(course->extent(), engine::Size(1920 - 20.5f, 1600 - 10));
    EXPECT_EQ(course->route, (std::vector<Vec2>{{960, 800}, {1500, 800}}));
    EXPECT_EQ(course->finishLine, engine::Rect(900, 700, 100, 20));
    ASSERT_EQ(course->bonuses.size(), 1u);
    EXPECT_EQ(course->bonuses[0].value, 1.5f);
    // The file name is put straight after the path, so the path has to bring its own closing
    // slash.
    EXPECT_EQ(CourseRecord::tileFile(course->path, 29), "img/Track/oval/map_29");

    CourseRecord odd = *course;
    // Six decimals would turn 1/3 into 0.333333, which is a different float. The exact comparison
    // below holds only if write() gives enough digits to read the same value back.
    odd.center = Vec2(960.1f, 1.0f / 3);  // not a short decimal
    const auto again = CourseRecord::read(odd.write(), &fault);
    ASSERT_TRUE(again) << fault;
    EXPECT_EQ(again->center, odd.center);
    EXPECT_EQ(again->borders, odd.borders);
    // Compares whole records, which also covers the keys not checked one by one above.
    EXPECT_EQ(again->write(), odd.write());
}

TEST(CourseRecord, OptionalKeysHaveTheirDefaults) {
    ValueMap r = goodRecord();
    // These five may be missing; the table in the next test shows that tiles_size, route,
    // finish_line, center and borders may not.
    for (const char* key : {"path", "start_sprite", "margin_top", "margin_right", "bonuses"}) r.erase(key);
    std::string fault;
    const auto course = CourseRecord::read(r, &fault);
    ASSERT_TRUE(course) << fault;
    EXPECT_EQ(course->path, "");
    EXPECT_EQ(course->startSprite, Vec2());
    // With both margins gone the extent is the full grid.
    EXPECT_EQ(course->extent(), engine::Size(1920, 1600));
    EXPECT_TRUE(course->bonuses.empty());
}

// Each broken record is refused, naming its key.
TEST(CourseRecord, BrokenCoursesAreRefusedNamingTheKey) {
    // Still a finite float, as the largest is about 3.4e38, but squaring it overflows. A check for
    // NaN or infinity alone would let it through.
    const Value far("{3e38, 3e38}");
    // A copy, since the record it comes from is a temporary. Repeated borders are normally
    // dropped, so refusing 50,000 copies of this one means the count is judged before the repeats
    // are removed.
    const Value shipped = goodRecord()["borders"].asValueVector()[0];
    // Each row gives a label for the failure message, the key the fault must name, and the one
    // change made to a good record. The identical route is refused because its 50 points shrink to
    // one, and a route needs two.
    const struct {
        const char* what;
        const char* key;
        std::function<void(ValueMap&)> change;
    } cases[] = {
        {"no grid", "tiles_size", [](ValueMap& r) { r.erase("tiles_size"); }},
        {"a NaN grid", "tiles_size", [](ValueMap& r) { r["tiles_size"] = Value("{nan, 5}"); }},
        {"a negative grid", "tiles_size", [](ValueMap& r) { r["tiles_size"] = Value("{-6, 5}"); }},
        {"a huge grid", "tiles_size", [](ValueMap& r) { r["tiles_size"] = Value("{1024, 1024}"); }},
        {"a grid of no rows", "tiles_size", [](ValueMap& r) { r["tiles_size"] = Value("{6, 0.5}"); }},
        {"a path out of res/", "path", [](ValueMap& r) { r["path"] = Value("img/../../etc/"); }},
        {"a path of only ..", "path", [](ValueMap& r) { r["path"] = Value(".."); }},
        {"an absolute path", "path", [](ValueMap& r) { r["path"] = Value("/etc/"); }},
        {"a huge top margin", "margin_top", [](ValueMap& r) { r["margin_top"] = Value(1e30); }},
        {"a large integer margin", "margin_right",
         [](ValueMap& r) { r["margin_right"] = Value(2000000000); }},
        {"a negative margin", "margin_top", [](ValueMap& r) { r["margin_top"] = Value(-1); }},
        {"no route", "route", [](ValueMap& r) { r.erase("route"); }},
        {"an empty route", "route", [](ValueMap& r) { r["route"] = Value(ValueVector{}); }},
        {"a one-point route", "route",
         [](ValueMap& r) { r["route"] = Value(ValueVector{Value("{960, 800}")}); }},
        {"an all-identical route", "route",
         [&](ValueMap& r) { r["route"] = Value(copies(Value("{9, 9}"), 50)); }},
        {"a route that is not points", "route",
         [](ValueMap& r) { r["route"] = Value(ValueVector{Value(3)}); }},
        {"a route of a million points", "route",
         [](ValueMap& r) { r["route"] = Value(line(1000000, [](size_t i) { return Vec2(i % 1000, 5); })); }},
        {"no shooting place", "shoot_places", [](ValueMap& r) { r["shoot_places"] = Value(ValueVector{}); }},
        {"a range off the grid", "shoot_places",
         [](ValueMap& r) { r["shoot_places"] = Value(ValueVector{Value("{1200, 1700}")}); }},
        {"no finish line", "finish_line", [](ValueMap& r) { r.erase("finish_line"); }},
        {"a finish line of negative size", "finish_line",
         [](ValueMap& r) { r["finish_line"] = Value("{{900, 700}, {-100, 20}}"); }},
        {"a finish line far off", "finish_line",
         [](ValueMap& r) { r["finish_line"] = Value("{{9000, 700}, {100, 20}}"); }},
        {"no centre", "center", [](ValueMap& r) { r.erase("center"); }},
        {"a centre off the grid", "center", [](ValueMap& r) { r["center"] = Value("{-10, 800}"); }},
        {"a start marker far off", "start_sprite", [&](ValueMap& r) { r["start_sprite"] = far; }},
        {"no borders", "borders", [](ValueMap& r) { r.erase("borders"); }},
        {"a border of far points", "borders",
         [&](ValueMap& r) {
             // Each step of this border runs to or from a far point, so its lengths overflow
             // although every coordinate is finite.
             r["borders"] = Value(ValueVector{Value(ValueVector{far, Value("{1, 1}"), far})});
         }},
        {"a border that is not a list", "borders",
         [](ValueMap& r) { r["borders"] = Value(ValueVector{Value("{1, 1}")}); }},
        {"50,000 borders", "borders", [&](ValueMap& r) { r["borders"] = Value(copies(shipped, 50000)); }},
        {"a border of a million points", "borders",
         [](ValueMap& r) {
             // x runs from 0 to 999 while y switches between 0 and 1 after each thousand: point
             // 999 is (999, 0) and point 1000 is (0, 1). Neighbours always differ, so dropping
             // repeats cannot make the border shorter.
             r["borders"] = Value(
                 ValueVector{Value(line(1000000, [](size_t i) { return Vec2(i % 1000, i / 1000 % 2); }))});
         }},
        {"too many segments in all", "borders",
         [](ValueMap& r) {
             ValueVector borders;
             // Five borders of 4000 points make 5 × 3999 = 19,995 segments, and it is this total
             // that is refused. Border b starts at y = b × 10 and uses four rows, so no two are
             // alike and none is dropped as a repeat.
             for (size_t b = 0; b < 5; ++b)
                 borders.emplace_back(
                     line(4000, [b](size_t i) { return Vec2(i % 1000, b * 10 + i / 1000); }));
             r["borders"] = Value(borders);
         }},
        {"a bonus worth 1e30", "bonuses",
         [](ValueMap& r) { r["bonuses"].asValueVector()[0].asValueMap()["value"] = Value(1e30); }},
        {"a bonus of a huge type", "bonuses",
         [](ValueMap& r) { r["bonuses"].asValueVector()[0].asValueMap()["type"] = Value(1e30); }},
        {"a bonus without a radius", "bonuses",
         [](ValueMap& r) { r["bonuses"].asValueVector()[0].asValueMap().erase("radius"); }},
        {"a bonus far off", "bonuses",
         [&](ValueMap& r) { r["bonuses"].asValueVector()[0].asValueMap()["position"] = far; }},
        {"a bonus that is not a dictionary", "bonuses",
         [](ValueMap& r) { r["bonuses"] = Value(ValueVector{Value(1)}); }},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so that one change cannot hide behind another.
        ValueMap r = goodRecord();
        c.change(r);
        std::string fault;
        EXPECT_FALSE(CourseRecord::read(r, &fault)) << c.what;
        // rfind from position 0 finds the text only at the very start, so this is a prefix test:
        // for the route rows the message must begin with the quoted key and a space. The closing
        // quote rules out a longer key that starts the same way.
        EXPECT_EQ(fault.rfind(std::string("\"") + c.key + "\" ", 0), 0u) << c.what << ": " << fault;
    }
}

TEST(CourseRecord, RepeatedPointsAndBordersAreDropped) {
    ValueMap r = goodRecord();
    // The second point is half a unit from the first and goes although it is not equal to it; the
    // second (1880, 40) is an exact repeat. Three of the five points remain.
    const ValueVector border{Value("{40, 40}"), Value("{40.5, 40}"), Value("{1880, 40}"), Value("{1880, 40}"),
                             Value("{1880, 1560}")};
    // Shrinks to a single point, which has no segment. Such a border is left out without refusing
    // the record, unlike a route of one point.
    const ValueVector point{Value("{5, 5}"), Value("{5, 5}")};
    // Four entries go in and one comes out: `point` vanishes, and the three copies of `border`
    // count once.
    r["borders"] = Value(ValueVector{Value(border), Value(point), Value(border), Value(border)});
    // Losing the repeat leaves two points, which is still enough for a route.
    r["route"] = Value(ValueVector{Value("{960, 800}"), Value("{960, 800}"), Value("{1500, 800}")});
    std::string fault;
    const auto course = CourseRecord::read(r, &fault);
    ASSERT_TRUE(course) << fault;
    ASSERT_EQ(course->borders.size(), 1u);
    EXPECT_EQ(course->borders[0], (std::vector<Vec2>{{40, 40}, {1880, 40}, {1880, 1560}}));
    EXPECT_EQ(course->route.size(), 2u);
}

}  // namespace
