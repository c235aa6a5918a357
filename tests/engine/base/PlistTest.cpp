/*
 * Tests reading and writing XML property lists as trees of Value. Round trips and exact-text
 * checks cover the writer, one deliberately odd document covers what the reader tolerates, and a
 * table of broken documents covers what it refuses, both from memory and from a file. Failures are
 * reported through the log, so tests hold a LogCapture and filter it for error lines. The parse
 * functions answer a refusal with an empty optional, the file readers with an empty container.
 */
#include "engine/base/Plist.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

using engine::LogCapture;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
namespace plist = engine::plist;

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// Leaves out the DOCTYPE that serialize writes, so documents built here also show that the reader
// can do without it.
std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    // Reserving the full size avoids repeated regrowth; one caller asks for 1,000,000 copies.
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Every line captured that carries the error mark.
std::vector<std::string> errorLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines()) {
        if (line.find("[EE]") != std::string::npos) out.push_back(line);
    }
    return out;
}

// Gathers values that are easily damaged on the way through text: markup characters, mixed line
// ends, blank and padded strings, a control character, empty containers and an empty key. The bell
// literal is split in two because a hex escape takes as many hex digits as follow: joined, \x07e
// would be read as one character, '~', and the text would become "bell~nd".
Value everyKind() {
    ValueMap player{{"name", Value("Игрок")},
                    {"city", Value("Ханты-Мансийск")},
                    {"emoji", Value("🎿 ❄")},
                    {"escapes", Value("<tag attr=\"v\"> & 'q' ]]>")},
                    {"lines", Value("one\ntwo\r\nthree\rfour\tfive")},
                    {"spaces", Value("   ")},
                    {"padded", Value("  both ends  ")},
                    {"empty", Value("")},
                    {"control", Value(std::string("bell\x07"
                                                  "end"))}};
    // Covers both ends of the 64-bit integers and of the doubles, 5e-324 being the smallest
    // positive one. The -0.0 must stay at index 7, where the round-trip test looks for it.
    ValueVector numbers{Value(0),      Value(-1),       Value(kMax64),    Value(kMin64),
                        Value(1e300),  Value(-2.5e-10), Value(0.1),       Value(-0.0),
                        Value(5e-324), Value(DBL_MAX),  Value(123456.789)};
    ValueVector nested{Value(ValueVector{Value(ValueVector{Value("deep")})}), Value(ValueMap{}),
                       Value(ValueVector{}), Value(ValueMap{{"x", Value(ValueMap{{"y", Value(true)}})}})};
    return Value(ValueMap{{"player", Value(std::move(player))},
                          {"numbers", Value(std::move(numbers))},
                          {"nested", Value(std::move(nested))},
                          {"yes", Value(true)},
                          {"no", Value(false)},
                          {"", Value("empty key")},
                          {"ключ", Value(int64_t{5'000'000'000})}});
}

TEST(PlistTest, RoundTripKeepsEveryKind) {
    LogCapture log;
    const Value original = everyKind();
    const std::string text = plist::serialize(original);
    auto back = plist::parse(text, "round-trip");
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, original) << text;
    // -0.0 == 0.0 holds, so the comparison above can't notice a lost sign; signbit can.
    EXPECT_TRUE(std::signbit(back->asValueMap().at("numbers").asValueVector()[7].asDouble()));
    EXPECT_TRUE(errorLines(log).empty());
}

TEST(PlistTest, FloatsAreWrittenInTheirOwnShortestFormAndReadAsDoubles) {
    // Widened to double first, 0.1f would print as 0.10000000149011612. The writer has to choose
    // the shortest digits that identify the float itself.
    const std::string text = plist::serialize(Value(ValueVector{Value(0.1f), Value(3.0f)}));
    EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos) << text;
    EXPECT_NE(text.find("<real>3</real>"), std::string::npos) << text;
    auto back = plist::parseVector(text, "floats");
    ASSERT_TRUE(back);
    // The text doesn't record that the number was a float, so it comes back as Double. Narrowing
    // that double gives exactly 0.1f again.
    EXPECT_EQ((*back)[0].getType(), Value::Type::Double);
    EXPECT_EQ((*back)[0].asFloat(), 0.1f);
}

TEST(PlistTest, WritesTheDocumentFormatExactly) {
    const Value v(ValueMap{{"b", Value(ValueVector{Value(1), Value(true), Value("x&y")})},
                           {"a", Value(ValueMap{})},
                           {"c", Value(2.5)},
                           {"d", Value()}});
    // The keys were given as b, a, c, d but come out sorted. The empty dict and the
    // default-constructed Value use the self-closing form, the latter as an empty string.
    EXPECT_EQ(plist::serialize(v),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "\t<dict>\n"
              "\t\t<key>a</key>\n"
              "\t\t<dict />\n"
              "\t\t<key>b</key>\n"
              "\t\t<array>\n"
              "\t\t\t<integer>1</integer>\n"
              "\t\t\t<true />\n"
              "\t\t\t<string>x&amp;y</string>\n"
              "\t\t</array>\n"
              "\t\t<key>c</key>\n"
              "\t\t<real>2.5</real>\n"
              "\t\t<key>d</key>\n"
              "\t\t<string />\n"
              "\t</dict>\n"
              "</plist>\n");
}

TEST(PlistTest, KeysAreWrittenSortedAtEveryLevel) {
    ValueMap inner{{"zeta", Value(1)}, {"alpha", Value(2)}, {"Mid", Value(3)}};
    const Value v(ValueMap{{"b", Value(1)},
                           {"Игрок", Value(2)},
                           {"a", Value(std::move(inner))},
                           {"B", Value(3)},
                           {"a2", Value(4)},
                           {"10", Value(5)},
                           {"9", Value(6)}});
    const std::string text = plist::serialize(v);
    // Byte order: digits, capitals, small letters, then multi-byte UTF-8.
    const std::vector<std::string> order = {"10", "9", "B", "a", "Mid", "alpha", "zeta", "a2", "b", "Игрок"};
    // Each key is unique across both levels, so a plain search finds the right one. The inner keys
    // stand between a and a2 because their dict is written directly after its key. The XML
    // declaration comes first, so even the first key lies beyond 0.
    size_t last = 0;
    for (const auto& key : order) {
        size_t at = text.find("<key>" + key + "</key>");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key << " out of order in\n" << text;
        last = at;
    }
}

TEST(PlistTest, WritingKeepsTheFileReadableWhateverTheValues) {
    LogCapture log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Collects values that XML or the reader can't take as they are: non-finite numbers, broken
    // UTF-8 in a string and in a key, a NUL, and a bare carriage return.
    const Value v(ValueMap{{"nan", Value(nan)},
                           {"inf", Value(inf)},
                           {"-inf", Value(-inf)},
                           {"floatInf", Value(static_cast<float>(inf))},
                           {"broken", Value(std::string("ok \xD0 cut \xFF\xFE end"))},
                           {std::string("key\xC3"), Value(1)},
                           {"nul", Value(std::string("a\0b", 3))},
                           {"cr", Value("a\rb")}});
    auto back = plist::parseMap(plist::serialize(v), "odd values");
    ASSERT_TRUE(back);
    EXPECT_TRUE(errorLines(log).empty());
    // The reader refuses nan and inf as out of range, so the writer has to replace them: NaN
    // becomes 0 and the infinities become the largest finite double of the same sign. A float
    // infinity also becomes DBL_MAX, not the float limit.
    EXPECT_EQ(back->at("nan").asDouble(), 0.0);
    EXPECT_EQ(back->at("inf").asDouble(), DBL_MAX);
    EXPECT_EQ(back->at("-inf").asDouble(), -DBL_MAX);
    EXPECT_EQ(back->at("floatInf").asDouble(), DBL_MAX);
    // \xD0 starts a two-byte character but a space follows, so that byte alone is replaced and the
    // space kept. \xFF and \xFE can't occur in UTF-8, and each gets its own U+FFFD.
    EXPECT_EQ(back->at("broken").asString(), "ok \uFFFD cut \uFFFD\uFFFD end");
    EXPECT_EQ(back->at("key\uFFFD").asInt(), 1);
    // The source string is given its length, 3, because the literal would otherwise end at the
    // NUL. XML 1.0 can't express that character, even as a reference, so it is replaced too.
    EXPECT_EQ(back->at("nul").asString(), "a\uFFFDb");
    // The reader turns a raw carriage return into a line feed, so this one survives only because
    // the writer escapes it.
    EXPECT_EQ(back->at("cr").asString(), "a\rb");
}

TEST(PlistTest, ReadsTolerantly) {
    // Packs the tolerated oddities into one document. The ] and > inside the DOCTYPE's comment
    // must not end the DOCTYPE, the <note> stands where a key is expected and is skipped with its
    // text, and the array after the dict is ignored because the root value has already been read.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
        "<!-- a comment before -->\n"
        "<!DOCTYPE plist [ <!ENTITY x \"y\"> <!-- ] > --> ]>\n"
        "<?app-instruction data?>\n"
        "<plist version='1.0' extra = \"yes\">\n"
        "  <dict>\n"
        "    <!-- comment inside -->\n"
        "    <note>ignored element outside a value's place</note>\n"
        "    <key>int</key>   <integer>  +42\n</integer>\n"
        "    <key>real</key><real> -1.5e3 </real>\n"
        "    <key>date</key><date>2024-01-02T03:04:05Z</date>\n"
        "    <key>ref</key><string>&#x418;&#1075;&lt;&amp;&gt;&quot;&apos; &unknown; & alone</string>\n"
        "    <key>cdata</key><string>a<![CDATA[<b> & </b>]]>c</string>\n"
        "    <key>crlf</key><string>x\r\ny\rz</string>\n"
        "    <key>dup</key><integer>1</integer>\n"
        "    <key>dup</key><integer>2</integer>\n"
        "    <key>empty</key><string/>\n"
        "    <key>inner</key><string>keep<b>skip</b>this</string>\n"
        "    <key>small</key><real>1e-400</real>\n"
        "  </dict>\n"
        "  <array><string>only the first value counts</string></array>\n"
        "</plist>\n"
        "<!-- trailing comment -->\n";
    LogCapture log;
    auto map = plist::parseMap(text, "tolerant");
    ASSERT_TRUE(map) << (log.lines().empty() ? "" : log.lines()[0]);
    // Whitespace around a number, line feed included, and a leading plus sign are accepted.
    EXPECT_EQ(map->at("int"), Value(int64_t{42}));
    EXPECT_EQ(map->at("real"), Value(-1500.0));
    EXPECT_EQ(map->at("date"), Value("2024-01-02T03:04:05Z"));
    // &#x418; is hexadecimal and &#1075; decimal, giving the two Cyrillic letters. An unknown
    // entity and a lone ampersand are kept as plain text rather than refused.
    EXPECT_EQ(map->at("ref"), Value("Иг<&>\"' &unknown; & alone"));
    EXPECT_EQ(map->at("cdata"), Value("a<b> & </b>c"));
    // Both \r\n and a lone \r are read as one \n.
    EXPECT_EQ(map->at("crlf"), Value("x\ny\nz"));
    // The later of two equal keys wins. That is why the size checked below is 10 although the dict
    // lists 11 keys.
    EXPECT_EQ(map->at("dup"), Value(int64_t{2}));
    EXPECT_EQ(map->at("empty"), Value(""));
    // An element inside a string is dropped together with its text, and the pieces on either side
    // are joined.
    EXPECT_EQ(map->at("inner"), Value("keepthis"));
    // A real too small for a double becomes zero without an error, unlike one too large, which is
    // refused.
    EXPECT_EQ(map->at("small"), Value(0.0));
    EXPECT_EQ(map->size(), 10u);
    EXPECT_TRUE(errorLines(log).empty());
}

TEST(PlistTest, RootWithoutThePlistWrapperAndRootsOfAnyKind) {
    // The <plist> wrapper is optional: a bare <dict> is accepted as the root.
    auto map = plist::parseMap("<dict><key>a</key><true/></dict>", "bare");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("a"), Value(true));
    auto vec = plist::parseVector(document("<array><integer>1</integer><array/></array>"), "vec");
    ASSERT_TRUE(vec);
    EXPECT_EQ(*vec, (ValueVector{Value(int64_t{1}), Value(ValueVector{})}));
    auto scalar = plist::parse(document("<string>just text</string>"), "scalar");
    ASSERT_TRUE(scalar);
    EXPECT_EQ(*scalar, Value("just text"));
}

TEST(PlistTest, NestingUpToTheLimitIsRead) {
    // With a limit of 256 this makes 257 nested arrays: the outermost has depth 0 and the
    // innermost depth 256, the last one allowed.
    const int levels = plist::kMaxDepth + 1;  // the root value is depth 0
    auto value = plist::parse(document(repeat("<array>", levels) + repeat("</array>", levels)), "deep");
    ASSERT_TRUE(value);
    int depth = 0;
    const Value* v = &*value;
    // Each step enters the single child. The innermost array is empty and ends the walk, so 257
    // arrays give 256 steps.
    while (!v->asValueVector().empty()) {
        v = &v->asValueVector()[0];
        ++depth;
    }
    EXPECT_EQ(depth, levels - 1);
}

// Ignored elements count towards the element limit like any other: a document of nothing but
// nested elements is refused where the limit is met, not after its reader has stacked them all.
TEST(PlistTest, IgnoredElementsNestUpToTheElementLimit) {
    LogCapture log;
    // With the limit at 1024 this is 1022: <plist> is the first element, <string> the second, and
    // the innermost <x> the 1024th.
    const int fits = plist::kMaxElementDepth - 2;  // below <plist> and <string>
    auto value = plist::parse(
        document("<string>a" + repeat("<x>", fits) + "b" + repeat("</x>", fits) + "c</string>"), "ignored");
    ASSERT_TRUE(value);
    // The b lies inside the ignored elements and vanishes with them.
    EXPECT_EQ(*value, Value("ac"));

    const std::string head = "<plist><string>a";
    // These tags are not closed, so a reader that went on to the end would report a truncated
    // document instead of the depth limit.
    const std::string deep = head + repeat("<x>", 1'000'000);
    EXPECT_FALSE(plist::parse(deep, "deep"));
    // The offset is that of the first tag beyond the limit. The head has 16 bytes and each <x> has
    // 3, so it is 16 + 3 * 1022 = 3082.
    const size_t refusedAt = head.size() + 3 * static_cast<size_t>(fits);
    EXPECT_EQ(log.lines().back(),
              "[EE] Can't read property list deep: elements nested deeper than 1024 at offset " +
                  std::to_string(refusedAt));
}

// A refused document: what is given, and a word the error line must carry.
struct Refusal {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::string text;
    const char* reason;
    // Chooses the function that parses the text. Map and Vector also demand a root of that kind,
    // while Any leaves the kind open. Entries that don't name one get Map.
    enum Root { Any, Map, Vector } root = Map;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name for a parameter
// instead of dumping the object's bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

// The truncation entries cut this text at places found by searching. Dropping 12 bytes removes the
// closing </plist> line and the last three bytes of the line before, leaving "</dic". Cutting 3
// bytes into the Cyrillic name, whose letters take two bytes each, splits its second letter; the
// expected error is still the early end, not bad UTF-8.
const std::string kGood = plist::serialize(Value(ValueMap{{"name", Value("Игрок")}, {"coins", Value(120)}}));

std::vector<Refusal> refusals() {
    // Far beyond the limit, so a reader that recursed once per level without a check could run out
    // of stack.
    const int deep = 100'000;
    // Several entries sit just past a boundary. 9223372036854775808 is 2^63, one more than the
    // largest int64_t; kMaxDepth + 2 arrays put the innermost at depth 257; &#x110000; is one past
    // the last Unicode code point. Among the UTF-8 cases, \xC0\xAF is a two-byte spelling of '/',
    // which needs one byte, and \xED\xA0\x80 encodes the surrogate U+D800.
    return {
        {"Empty", "", "no root element"},
        {"OnlyProlog", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "no root element"},
        {"TruncatedNearTheEnd", kGood.substr(0, kGood.size() - 12), "ends inside"},
        {"TruncatedInACharacter", kGood.substr(0, kGood.find("Игрок") + 3), "ends inside <string>"},
        {"TruncatedAfterTheProlog", kGood.substr(0, kGood.find("<plist")), "no root element"},
        {"TruncatedInTag", kGood.substr(0, kGood.find("<key>") + 3), "ends inside"},
        {"TruncatedInComment", document("<dict/><!-- open"), "unterminated comment"},
        {"MismatchedTags", document("<dict><key>a</key><string>x</integer></dict>"), "does not match"},
        {"StrayEndTag", "</plist>", "does not match"},
        {"BareLessThan", document("<dict><key>a < b</key><true/></dict>"), "malformed tag"},
        {"UnquotedAttribute", "<plist version=1.0><dict/></plist>", "not quoted"},
        {"TextBeforeRoot", "junk<plist><dict/></plist>", "before the root"},
        {"CdataBeforeRoot", "<![CDATA[x]]><plist><dict/></plist>", "before the root"},
        {"TextAfterRoot", document("<dict/>") + "junk", "after the root"},
        {"SecondRoot", document("<dict/>") + "<plist/>", "after the root"},
        {"NulCharacter", std::string("<plist><dict><key>a") + '\0' + "</key><true/></dict></plist>", "NUL"},
        {"WrongRootForMap", document("<array><integer>1</integer></array>"), "root is vector, not a dict"},
        {"WrongRootForVector", document("<dict/>"), "root is map, not an array", Refusal::Vector},
        {"NoRootValue", "<plist version=\"1.0\"></plist>", "no root value", Refusal::Any},
        {"NestedDeepArrays", document(repeat("<array>", deep) + repeat("</array>", deep)),
         "nesting deeper than 256", Refusal::Any},
        {"NestedDeepDicts", document(repeat("<dict><key>k</key>", deep) + repeat("</dict>", deep)),
         "nesting deeper than 256"},
        {"NestedOneTooDeep",
         document(repeat("<array>", plist::kMaxDepth + 2) + repeat("</array>", plist::kMaxDepth + 2)),
         "nesting deeper", Refusal::Any},
        {"IntegerBeyond64Bits", document("<dict><key>n</key><integer>9223372036854775808</integer></dict>"),
         "integer out of range"},
        {"NegativeIntegerBeyond64Bits",
         document("<dict><key>n</key><integer>-99999999999999999999999</integer></dict>"),
         "integer out of range"},
        {"IntegerWithFraction", document("<dict><key>n</key><integer>1.5</integer></dict>"),
         "not an integer"},
        {"IntegerEmpty", document("<dict><key>n</key><integer/></dict>"), "not an integer"},
        {"RealOverflow", document("<dict><key>r</key><real>1e999</real></dict>"), "real out of range"},
        {"RealInfinity", document("<dict><key>r</key><real>inf</real></dict>"), "real out of range"},
        {"RealNaN", document("<dict><key>r</key><real>nan</real></dict>"), "real out of range"},
        {"RealGarbage", document("<dict><key>r</key><real>1.5x</real></dict>"), "not a real"},
        {"InvalidUtf8InString", document("<dict><key>s</key><string>\xD0\x98\xD0</string></dict>"),
         "invalid UTF-8 in <string>"},
        {"OverlongUtf8", document("<dict><key>s</key><string>\xC0\xAF</string></dict>"), "invalid UTF-8"},
        {"SurrogateUtf8", document("<dict><key>s</key><string>\xED\xA0\x80</string></dict>"),
         "invalid UTF-8"},
        {"InvalidUtf8InKey", document("<dict><key>\xFF</key><true/></dict>"), "invalid UTF-8 in <key>"},
        {"NulReference", document("<dict><key>s</key><string>&#0;</string></dict>"),
         "invalid character reference"},
        {"SurrogateReference", document("<dict><key>s</key><string>&#xD800;</string></dict>"),
         "invalid character reference"},
        {"HugeReference", document("<dict><key>s</key><string>&#x110000;</string></dict>"),
         "invalid character reference"},
        {"UnknownValueElement", document("<dict><key>d</key><data>AAAA</data></dict>"),
         "unknown element <data>"},
        {"UnknownRoot", "<html><body/></html>", "unknown element <html>", Refusal::Any},
        {"KeyWithoutValue", document("<dict><key>a</key></dict>"), "key \"a\" has no value"},
        {"KeyFollowedByKey", document("<dict><key>a</key><key>b</key><true/></dict>"),
         "key \"a\" has no value"},
    };
}

class PlistRefusalTest : public ::testing::TestWithParam<Refusal> {};

// Brings the three parse functions to one return type, so the test needs to check only whether a
// result came back. A map or vector is moved into a Value; an empty optional stays empty.
std::optional<Value> parseAs(const Refusal& r, const std::string& source) {
    switch (r.root) {
        case Refusal::Map: {
            auto m = plist::parseMap(r.text, source);
            return m ? std::optional<Value>(Value(std::move(*m))) : std::nullopt;
        }
        case Refusal::Vector: {
            auto v = plist::parseVector(r.text, source);
            return v ? std::optional<Value>(Value(std::move(*v))) : std::nullopt;
        }
        case Refusal::Any:
            return plist::parse(r.text, source);
    }
    // Reached only if root holds none of the three enumerators.
    return std::nullopt;
}

TEST_P(PlistRefusalTest, GivesOneErrorLineNamingTheSourceAndNoResult) {
    const Refusal& r = GetParam();
    LogCapture log;
    EXPECT_FALSE(parseAs(r, "memory:refused.plist"));
    auto lines = errorLines(log);
    // Exactly one line is expected, so a failure must not be reported again by an outer level of
    // the reader.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Can't read property list memory:refused.plist"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(r.reason), std::string::npos) << lines[0];
    EXPECT_LT(lines[0].size(), 400u) << "error lines quote only a short excerpt";
}

TEST_P(PlistRefusalTest, FromAFileGivesAnEmptyResultAndOneLineNamingThePath) {
    const Refusal& r = GetParam();
    testsupport::TempDir dir(false);
    // The name is appended without a separator, so path() has to end with one.
    const std::string path = dir.path() + "refused.plist";
    {
        // The inner scope closes the stream, which flushes the text to disk before it is read.
        // Binary mode keeps line ends and odd bytes as they are in the table.
        std::ofstream out(path, std::ios::binary);
        out << r.text;
    }
    LogCapture log;
    // Entries marked Any go through the map reader. That suffices here, because this test checks
    // the path in the error line and not the reason.
    if (r.root == Refusal::Vector) {
        EXPECT_TRUE(plist::readVectorFile(path).empty());
    } else {
        EXPECT_TRUE(plist::readMapFile(path).empty());
    }
    // An empty container could also come from a valid empty document, so the log line is what
    // tells a refusal apart.
    auto lines = errorLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
}

// The last argument names each case after its table entry, so one can be picked by a filter ending
// in, say, /RealOverflow.
INSTANTIATE_TEST_SUITE_P(Table, PlistRefusalTest, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST(PlistTest, MissingFileGivesAnEmptyResultAndOneLine) {
    LogCapture log;
    EXPECT_TRUE(plist::readMapFile("/nonexistent-folder/user.plist").empty());
    EXPECT_TRUE(plist::readVectorFile("/nonexistent-folder/list.plist").empty());
    auto lines = errorLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[EE] Can't read property list /nonexistent-folder/user.plist: no such file");
    EXPECT_EQ(lines[1], "[EE] Can't read property list /nonexistent-folder/list.plist: no such file");
}

TEST(PlistTest, WriteFileReplacesTheFileAndReadsBack) {
    testsupport::TempDir dir(false);
    const std::string path = dir.path() + "user.plist";
    ASSERT_TRUE(plist::writeFile(Value(ValueMap{{"v", Value(1)}}), path));
    // Writes over the small file from the line above. Anything left of it, such as its "v" key,
    // would break the comparison that follows.
    ASSERT_TRUE(plist::writeFile(everyKind(), path));
    EXPECT_EQ(Value(plist::readMapFile(path)), everyKind());
}

TEST(PlistTest, WriteFileIntoAMissingFolderFailsWithOneLine) {
    LogCapture log;
    // The missing folder is not created: the call returns false and logs the path it could not
    // write.
    EXPECT_FALSE(plist::writeFile(Value(ValueMap{}), "/nonexistent-folder/user.plist"));
    auto lines = errorLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent-folder/user.plist"), std::string::npos);
}

}  // namespace
