/*
 * Checks the two outer forms of a ghost path, JSON text and a list of dictionaries, in both
 * directions. The first tests pin the exact text written, the middle ones how dictionaries and
 * lists are read, the last ones how text is read back. An odd element inside a well-formed array
 * becomes zeros and keeps its place, while broken syntax or a top level other than an array gives
 * no path and one error line. Tests that count log lines open their own capture.
 */
#include "game/race/GhostPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "rapidjson/document.h"

using namespace game;

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// Values with few binary digits survive six decimals exactly, so round trips compare equal.
GhostPath samplePath() {
    GhostPath path;
    // 3.140625 is 201/64 and uses all six decimals; a step of 1/128 would need a seventh and come
    // back changed.
    path.points = {
        {-1.5f, 100.0f, 200.0f, 0.5f}, {0.25f, -3.125f, 4096.0f, 1.0f}, {3.140625f, 0.0f, -0.5f, 0.0f}};
    return path;
}

TEST(GhostPathTest, JsonTextOfOneSample) {
    GhostPath path;
    path.points = {{-1.5f, 100.0f, 200.0f, 0.5f}};
    EXPECT_EQ(path.asJsonString(), R"([{"angle":-1.500000,"x":100.000000,"y":200.000000,"value":0.500000}])");
}

TEST(GhostPathTest, JsonTextSeparatesSamplesWithCommasOnly) {
    EXPECT_EQ(GhostPath().asJsonString(), "[]");
    GhostPath path;
    path.points = {{1, 2, 3, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(path.asJsonString(), R"([{"angle":1.000000,"x":2.000000,"y":3.000000,"value":0.000000},)"
                                   R"({"angle":0.000000,"x":0.000000,"y":0.000000,"value":1.000000}])");
}

TEST(GhostPathTest, NumbersArePrintedAsPercentF) {
    // Covers both zeros, values that vanish at six decimals (1e-7 prints as 0.000000, -1e-7 as
    // -0.000000), a literal a float can't hold (16777217 becomes 16777216) and both ends of the
    // range. 1.1e38 is below a third of the largest float, so v * 3.0f stays finite at 3.3e38.
    const float values[] = {0.0f,      -0.0f,        1e-7f,    -1e-7f,      0.0000005f, 2.5e-6f,
                            123.4567f, -98765.4321f, 1.0f / 3, 16777217.0f, 1.1e38f,    -1.17549e-38f};
    for (const float v : values) {
        SCOPED_TRACE(v);
        GhostPath path;
        path.points = {{v, -v, v * 0.5f, v * 3.0f}};
        char expected[1024];
        std::snprintf(expected, sizeof expected, "[{\"angle\":%f,\"x\":%f,\"y\":%f,\"value\":%f}]",
                      static_cast<double>(v), static_cast<double>(-v), static_cast<double>(v * 0.5f),
                      static_cast<double>(v * 3.0f));
        EXPECT_EQ(path.asJsonString(), expected);
    }
}

TEST(GhostPathTest, NonFiniteSamplesStillGiveJson) {
    GhostPath path;
    // Bare nan or inf is not JSON, so the writer has to put something else in their place. The
    // largest float is a whole number, so six decimals print it in full and it returns exactly.
    path.points = {{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()}};
    const std::string text = path.asJsonString();
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.HasParseError()) << text;
    const auto back = GhostPath::fromJsonString(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->points[0].angle, 0.0f);
    EXPECT_EQ(back->points[0].x, 0.0f);
    EXPECT_EQ(back->points[0].value, std::numeric_limits<float>::max());
}

TEST(GhostPathTest, DictionaryFormHasFourFloatEntries) {
    const ValueMap map = GhostPoint(-1.5f, 100.0f, 200.0f, 0.5f).asValueMap();
    EXPECT_EQ(
        map,
        (ValueMap{
            {"angle", Value(-1.5f)}, {"x", Value(100.0f)}, {"y", Value(200.0f)}, {"value", Value(0.5f)}}));
}

TEST(GhostPathTest, MissingDictionaryEntriesReadAsZero) {
    // Numbers of other types are converted, and so is the text "4", but a nested map reads as 0
    // just like a missing entry.
    const struct {
        const char* name;
        ValueMap map;
        GhostPoint expected;
    } cases[] = {
        {"no value", {{"angle", Value(1.0f)}, {"x", Value(2.0f)}, {"y", Value(3.0f)}}, {1, 2, 3, 0}},
        {"empty", {}, {0, 0, 0, 0}},
        {"integers and doubles",
         {{"angle", Value(2)}, {"x", Value(0.5)}, {"y", Value(-7)}, {"value", Value(1)}},
         {2, 0.5f, -7, 1}},
        {"not numbers", {{"angle", Value(ValueMap{})}, {"x", Value("4")}}, {0, 4, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GhostPoint(c.map), c.expected);
    }
}

TEST(GhostPathTest, CreateTakesOneSamplePerElementInOrder) {
    const ValueVector list = {Value(GhostPoint(1, 2, 3, 0.5f).asValueMap()), Value("garbage"),
                              Value(GhostPoint(4, 5, 6, 1).asValueMap())};
    const GhostPath path = GhostPath::create(list);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path.points[0], GhostPoint(1, 2, 3, 0.5f));
    EXPECT_EQ(path.points[1], GhostPoint());  // keeps the later samples in their time slots
    EXPECT_EQ(path.points[2], GhostPoint(4, 5, 6, 1));
}

TEST(GhostPathTest, RoundTripsThroughDictionaryAndJson) {
    const GhostPath path = samplePath();
    EXPECT_EQ(GhostPath::create(path.asValueVector()), path);

    const auto fromText = GhostPath::fromJsonString(path.asJsonString());
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(*fromText, path);

    const auto fromBoth = GhostPath::fromJsonString(GhostPath::create(path.asValueVector()).asJsonString());
    ASSERT_TRUE(fromBoth.has_value());
    EXPECT_EQ(GhostPath::create(fromBoth->asValueVector()), path);
}

TEST(GhostPathTest, ReadingJsonToleratesOddElements) {
    // Unlike the dictionary form, a quoted "1" is not converted here: the third element has all
    // four keys, none of them a number, and reads as zeros. The bare 7 still takes a slot, which
    // makes four samples.
    const auto path = GhostPath::fromJsonString(
        R"([{"angle":1,"x":2},7,{"angle":"1","x":null,"y":[1],"value":{"a":1}},{"y":-3.5,"value":1e2}])");
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(path->size(), 4u);
    EXPECT_EQ(path->points[0], GhostPoint(1, 2, 0, 0));
    EXPECT_EQ(path->points[1], GhostPoint());
    EXPECT_EQ(path->points[2], GhostPoint());
    EXPECT_EQ(path->points[3], GhostPoint(0, 0, -3.5f, 100));
}

TEST(GhostPathTest, MalformedJsonGivesNothingAndOneErrorLine) {
    // The object, null and the quoted "[]" are legal JSON but not arrays, so they fail too; "[]
    // []" fails on what follows a complete array.
    const char* const cases[] = {
        "",       "[",     "[{\"angle\":1}", "{\"angle\":1}",   "null",
        "\"[]\"", "[] []", "[1,]",           "[{\"angle\":-}]", "[{\"angle\":NaN}]",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        engine::LogCapture log;
        EXPECT_FALSE(GhostPath::fromJsonString(text).has_value());
        EXPECT_EQ(log.count("[EE]"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(GhostPathTest, TextWithEmbeddedNulIsRejected) {
    engine::LogCapture log;
    // The length 6 is passed because the constructor would otherwise stop at the NUL and leave
    // "[]", the text of an empty path.
    EXPECT_FALSE(GhostPath::fromJsonString(std::string("[]\0[1]", 6)).has_value());
    EXPECT_EQ(log.count("[EE]"), 1);
}

// A ghost comes from the server: a hostile one nested far beyond the thread's stack is refused
// at the depth limit, with one line, instead of crashing the game.
TEST(GhostPathTest, TextNestedFarTooDeepIsRefusedAtTheLimit) {
    // The brackets balance, so depth is the sole reason to refuse. Those at offsets 0 to 63 open
    // the 64 allowed levels, and the 65th, at offset 64, is the one reported.
    const std::string deep = std::string(140000, '[') + std::string(140000, ']');
    engine::LogCapture log;
    EXPECT_FALSE(GhostPath::fromJsonString(deep).has_value());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "[EE] Ghost path format error: nesting deeper than 64 levels (at offset 64)."});
}

}  // namespace
