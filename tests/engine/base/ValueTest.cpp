/*
 * Pins down the behaviour of Value, a variant holding null, numbers, booleans, strings, vectors or
 * maps. A table drives the scalar conversions, one row per input with the result expected from
 * each accessor. The other tests cover container access, copying, moving, equality and number
 * formatting, several of them on the nested tree from sampleTree(). Conversions do not fail: they
 * clamp, truncate or fall back to zero or empty.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One row: a value and what every scalar conversion gives for it.
struct Conversion {
    const char* name;
    Value value;
    int64_t asInt64;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) {
    *os << c.name;
}

class ValueConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(ValueConversionTest, GivesTheDocumentedResult) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asInt64(), c.asInt64);
    EXPECT_EQ(c.value.asInt(), c.asInt);
    // NaN is unequal to itself, so EXPECT_EQ could not pass for that row. The float comparison is
    // left out there for the same reason.
    if (std::isnan(c.asDouble)) {
        EXPECT_TRUE(std::isnan(c.value.asDouble()));
    } else {
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    }
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
}

// Integers out of range clamp: 5'000'000'000 gives kMaxInt from asInt, and 1e300 gives the maximum
// of both widths. Strings are read as far as they make sense for the target, so "1e3" is 1 as an
// integer, which stops at the e, but 1000 as a double. As a bool, a string is false only when it
// is empty, "0" or "false" in these rows, so "abc" is true although its number is 0. NaN is also
// true, yet 0 as an integer.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversionTest,
    ::testing::Values(
        // name                value                      int64   int     double  bool   string
        Conversion{"Null", Value(), 0, 0, 0.0, false, ""},
        Conversion{"IntZero", Value(0), 0, 0, 0.0, false, "0"},
        Conversion{"IntNegative", Value(-7), -7, -7, -7.0, true, "-7"},
        Conversion{"Int64Big", Value(int64_t{5'000'000'000}), 5'000'000'000, kMaxInt, 5e9, true,
                   "5000000000"},
        Conversion{"Int64Min", Value(kMin64), kMin64, kMinInt, -9.2233720368547758e18, true,
                   "-9223372036854775808"},
        Conversion{"Unsigned", Value(4'000'000'000u), 4'000'000'000, kMaxInt, 4e9, true, "4000000000"},
        Conversion{"DoubleTruncatesUp", Value(2.9), 2, 2, 2.9, true, "2.9"},
        Conversion{"DoubleTruncatesDown", Value(-2.9), -2, -2, -2.9, true, "-2.9"},
        Conversion{"DoubleWhole", Value(3.0), 3, 3, 3.0, true, "3"},
        Conversion{"DoubleHalf", Value(0.5), 0, 0, 0.5, true, "0.5"},
        Conversion{"DoubleHuge", Value(1e300), kMax64, kMaxInt, 1e300, true, "1e+300"},
        Conversion{"DoubleHugeNegative", Value(-1e300), kMin64, kMinInt, -1e300, true, "-1e+300"},
        Conversion{"DoubleTwoTo63", Value(9.2233720368547758e18), kMax64, kMaxInt, 9.2233720368547758e18,
                   true, "9223372036854775808"},
        Conversion{"DoubleInfinity", Value(kInf), kMax64, kMaxInt, kInf, true, "inf"},
        Conversion{"DoubleNegInfinity", Value(-kInf), kMin64, kMinInt, -kInf, true, "-inf"},
        Conversion{"DoubleNaN", Value(kNaN), 0, 0, kNaN, true, "nan"},
        Conversion{"FloatShortestOwnForm", Value(0.1f), 0, 0, static_cast<double>(0.1f), true, "0.1"},
        Conversion{"FloatHuge", Value(3e38f), kMax64, kMaxInt, static_cast<double>(3e38f), true, "3e+38"},
        Conversion{"FloatZero", Value(0.0f), 0, 0, 0.0, false, "0"},
        Conversion{"BoolTrue", Value(true), 1, 1, 1.0, true, "true"},
        Conversion{"BoolFalse", Value(false), 0, 0, 0.0, false, "false"},
        Conversion{"StringInt", Value("12"), 12, 12, 12.0, true, "12"},
        Conversion{"StringLeadingSpace", Value(" -3"), -3, -3, -3.0, true, " -3"},
        Conversion{"StringTrailingJunk", Value("12abc"), 12, 12, 12.0, true, "12abc"},
        Conversion{"StringReal", Value("1.9"), 1, 1, 1.9, true, "1.9"},
        Conversion{"StringExponent", Value("1e3"), 1, 1, 1000.0, true, "1e3"},
        Conversion{"StringPlus", Value("+2.5"), 2, 2, 2.5, true, "+2.5"},
        Conversion{"StringNotANumber", Value("abc"), 0, 0, 0.0, true, "abc"},
        Conversion{"StringEmpty", Value(""), 0, 0, 0.0, false, ""},
        Conversion{"StringZero", Value("0"), 0, 0, 0.0, false, "0"},
        Conversion{"StringFalse", Value("false"), 0, 0, 0.0, false, "false"},
        Conversion{"StringTrue", Value("true"), 0, 0, 0.0, true, "true"},
        Conversion{"StringHugeInteger", Value("99999999999999999999"), kMax64, kMaxInt, 1e20, true,
                   "99999999999999999999"},
        Conversion{"StringHugeNegative", Value("-99999999999999999999"), kMin64, kMinInt, -1e20, true,
                   "-99999999999999999999"},
        Conversion{"StringRealOverflow", Value("1e999"), 1, 1, kInf, true, "1e999"},
        Conversion{"StringRealUnderflow", Value("1e-999"), 1, 1, 0.0, true, "1e-999"},
        Conversion{"StringNullPointer", Value(static_cast<const char*>(nullptr)), 0, 0, 0.0, false, ""},
        Conversion{"Vector", Value(ValueVector{Value(1)}), 0, 0, 0.0, false, ""},
        Conversion{"Map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0.0, false, ""}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

// Sets LC_NUMERIC to a locale with a decimal comma. Machines without one installed get the
// Russian locale compiled into a folder of the test's own (localedef, from the C library's
// locale sources), found through LOCPATH.
bool useDecimalCommaLocale(const testsupport::TempDir& dir) {
    // setlocale returns null and changes nothing when a locale is not installed, so the second
    // name is tried only after the first has failed.
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const std::string command =
        "localedef -i ru_RU -f UTF-8 '" + dir.file("ru_RU.UTF-8") + "' >/dev/null 2>&1";
    // A non-zero status covers both a missing localedef and a failed compilation; the caller then
    // skips the test.
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    // Tried again only now, because LOCPATH has to point at the compiled folder before the C
    // library can find the locale there.
    return std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
}

TEST(ValueTest, StringToNumberIgnoresTheProgramLocale) {
    // Where the decimal point is a comma, the C library's own parsing would read "2.5" as 2.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    testsupport::TempDir dir(false);
    if (!useDecimalCommaLocale(dir)) GTEST_SKIP() << "no locale with a decimal comma and no localedef";
    // Confirms that the comma is really in force. Without it the checks below would pass under a
    // point locale and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // Checked in both directions: parsing must accept the point and formatting must write it,
    // whatever LC_NUMERIC says.
    EXPECT_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_EQ(Value(2.5).asString(), "2.5");
    // The name was copied into a string earlier because later setlocale calls may overwrite the
    // buffer it came from. The locale belongs to the whole process, so it is put back for the
    // tests that follow.
    std::setlocale(LC_NUMERIC, old.c_str());
    ::unsetenv("LOCPATH");
}

TEST(ValueTest, KindsAndTypeNames) {
    EXPECT_EQ(Value().getType(), Value::Type::Null);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value(int64_t{1}).getType(), Value::Type::Integer);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::Float);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::Double);
    EXPECT_EQ(Value("x").getType(), Value::Type::String);
    EXPECT_EQ(Value(std::string("x")).getType(), Value::Type::String);
    EXPECT_TRUE(Value(1).isNumber());
    EXPECT_TRUE(Value(1.0f).isNumber());
    // isNumber looks at the stored kind, not at whether a conversion would work: true and "1" both
    // convert to 1 but are not numbers.
    EXPECT_FALSE(Value(true).isNumber());
    EXPECT_FALSE(Value("1").isNumber());
    EXPECT_STREQ(Value::typeName(Value::Type::Map), "map");
    EXPECT_STREQ(Value::typeName(Value::Type::Vector), "vector");
    EXPECT_STREQ(Value::typeName(Value::Type::Integer), "integer");
}

TEST(ValueTest, ContainerAccessOnOtherKindsGivesEmptyWithoutChangingTheValue) {
    // The values are const so that the read-only accessors are chosen. The mutable ones would turn
    // each value into a container, as the next test shows.
    const Value values[] = {Value(), Value(3), Value(2.5), Value(true), Value("text")};
    for (const Value& v : values) {
        // A copy taken before the calls shows that asking for the wrong container leaves the value
        // as it was.
        const Value before = v;
        EXPECT_TRUE(v.asValueVector().empty());
        EXPECT_TRUE(v.asValueMap().empty());
        EXPECT_EQ(v, before);
    }
    const Value map(ValueMap{{"k", Value(1)}});
    EXPECT_TRUE(map.asValueVector().empty());
    const Value vec(ValueVector{Value(1)});
    EXPECT_TRUE(vec.asValueMap().empty());
    // asStringRef does not convert: an integer gives an empty string here, where asString would
    // give "5".
    EXPECT_EQ(Value(5).asStringRef(), "");
    EXPECT_EQ(Value("abc").asStringRef(), "abc");
}

TEST(ValueTest, MutableContainerAccessTurnsOtherKindsIntoAnEmptyContainer) {
    Value v("text");
    // The text is discarded and an empty map takes its place before the key is inserted.
    v.asValueMap()["a"] = Value(1);
    EXPECT_EQ(v.getType(), Value::Type::Map);
    EXPECT_EQ(v.asValueMap().at("a"), Value(1));

    // Asking for the other container kind drops the map with its "a" entry, so the vector holds
    // only the new element.
    v.asValueVector().emplace_back(2);
    EXPECT_EQ(v.getType(), Value::Type::Vector);
    ASSERT_EQ(v.asValueVector().size(), 1u);
    // The order matters: && evaluates the left side first, and that call is what turns the vector
    // into a map before getType looks at it.
    EXPECT_TRUE(v.asValueMap().empty() && v.getType() == Value::Type::Map);
}

// Builds a map with "list", a vector of 1.5, false and an inner map, and "title", a string long
// enough to need heap storage. The tests rely on the inner map being at index 2 and on its "score"
// of -42.
Value sampleTree() {
    ValueMap inner{{"name", Value("Игрок")}, {"score", Value(int64_t{-42})}};
    ValueVector list{Value(1.5), Value(false), Value(std::move(inner))};
    return Value(
        ValueMap{{"list", Value(std::move(list))}, {"title", Value("a long string beyond SSO size")}});
}

TEST(ValueTest, CopiesAreDeepAndIndependent) {
    Value original = sampleTree();
    Value copy = original;
    EXPECT_EQ(copy, original);
    // Changes a leaf several containers down, so storage shared at any level on the way would show
    // up as a change in the original.
    copy.asValueMap()["list"].asValueVector()[2].asValueMap()["name"] = Value("Other");
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector()[2].asValueMap().at("name").asString(),
              "Игрок");

    // Starts as an integer, so the assignment also has to change the kind.
    Value assigned(7);
    assigned = original;
    EXPECT_EQ(assigned, original);
    assigned = assigned;  // self-assignment keeps the value
    EXPECT_EQ(assigned, original);
}

TEST(ValueTest, MoveLeavesTheSourceNull) {
    Value source = sampleTree();
    // A separate copy taken before the move, since the source can no longer serve as the reference
    // afterwards.
    const Value expected = source;
    Value moved(std::move(source));
    EXPECT_EQ(moved, expected);
    EXPECT_TRUE(source.isNull());  // NOLINT(bugprone-use-after-move): the state is part of the contract

    Value target("old");
    target = std::move(moved);
    EXPECT_EQ(target, expected);
    EXPECT_TRUE(moved.isNull());  // NOLINT(bugprone-use-after-move)

    Value str("a long string beyond SSO size");
    Value other(std::move(str));
    EXPECT_EQ(other.asString(), "a long string beyond SSO size");
    // The moved-from value is null, and null converts to an empty string.
    EXPECT_EQ(str.asString(), "");  // NOLINT(bugprone-use-after-move)
}

TEST(ValueTest, MoveAssignFromAChildOfItself) {
    // The child lives inside the container being replaced: it must be taken over first.
    Value v = sampleTree();
    // The source is owned by the map that the assignment replaces. Destroying that map before
    // taking the child's contents would leave nothing to move, so the three elements checked below
    // show that the order is right.
    v = std::move(v.asValueMap()["list"]);
    ASSERT_EQ(v.getType(), Value::Type::Vector);
    ASSERT_EQ(v.asValueVector().size(), 3u);
    EXPECT_EQ(v.asValueVector()[2].asValueMap().at("name").asString(), "Игрок");

    // The same case with a vector as the parent: its third element, the inner map, becomes the
    // whole value.
    v = std::move(v.asValueVector()[2]);
    EXPECT_EQ(v.asValueMap().at("score").asInt64(), -42);

    Value copySource = sampleTree();
    // Here the source is only read, but it still dies with the old map, so its text must be copied
    // before the map goes.
    copySource = copySource.asValueMap()["title"];  // copy-assign from a child as well
    EXPECT_EQ(copySource.asString(), "a long string beyond SSO size");
}

TEST(ValueTest, EqualityNeedsTheSameKindAndContent) {
    EXPECT_EQ(Value(), Value());
    // Both are stored as Integer, so the width of the C++ type does not count. Float and Double
    // are separate kinds, which is why 1.0f and 1.0 differ below.
    EXPECT_EQ(Value(1), Value(int64_t{1}));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    // Content follows the rules of double, so a value holding NaN is not even equal to its twin.
    EXPECT_NE(Value(kNaN), Value(kNaN));
    EXPECT_EQ(sampleTree(), sampleTree());
    // Vectors compare element by element, so the same elements in another order are unequal.
    EXPECT_NE(Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}));
    EXPECT_NE(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}));
    // Both are empty, but the kinds differ, and that alone decides.
    EXPECT_NE(Value(ValueMap{}), Value(ValueVector{}));
}

TEST(ValueTest, FormatNumberIsShortestRoundTrip) {
    // The list takes in the extremes, 5e-324 as the smallest positive double and
    // 1.7976931348623157e308 as the largest finite one, and 1/3, which has no exact decimal form.
    for (double d : {0.1, 1.0 / 3.0, 123456.789, 1e-7, 5e-324, 1.7976931348623157e308, -0.0, 61.25}) {
        std::string text = engine::formatNumber(d);
        // Reading the text back must give exactly the same double, with no tolerance. For -0.0
        // this does not check the sign, because -0.0 == 0.0.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    // Shortest means no digits beyond those needed: 0.1 stays "0.1" instead of showing its binary
    // error, and 100.0 loses its fraction.
    EXPECT_EQ(engine::formatNumber(0.1), "0.1");
    EXPECT_EQ(engine::formatNumber(100.0), "100");
    EXPECT_EQ(engine::formatNumber(kNaN), "nan");
}

}  // namespace
