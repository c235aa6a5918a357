// Checks of the built runtime folder res/ (FROSTVALE_RES_DIR), the files the game reads:
//   data     every property list parses with the game's reader and holds the keys the game
//            reads, with their types (one table per file), and the tuning the range relies on;
//   images   every picture a data file or a layout names exists and is a PNG;
//   sounds   the eight effects exist, are well-formed WAV / MP3, keep their peaks at or below
//            -1 dBFS and their loudness together, decode and play on the dummy audio driver;
//   layouts  the main menu and the loading overlay load, hold every name the code looks up,
//            fit the screen from 4:3 to 19.5:9, and the overlay's timeline turns the spinner.
// Sections: helpers, data, images, sounds, layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "engine/audio/System.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/screens/main/MainAvatar.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"

using namespace game;

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// ---------------------------------------------------------------------------------------------
// Helpers

const std::string kRes = FROSTVALE_RES_DIR;

std::string resPath(const std::string& name) {
    return kRes + "/" + name;
}

// An unreadable file gives nullopt, while an empty file gives an empty string, so callers can tell
// the two apart.
std::optional<std::string> readBytes(const std::string& name) {
    return engine::FileUtils::readFile(resPath(name));
}

/// The root dictionary of a shipped list, read as the game reads it; empty when it fails.
ValueMap readList(const std::string& name) {
    // A missing file and a malformed one both end as an empty map here, so a test that needs to
    // tell them apart calls readBytes first.
    auto text = readBytes(name);
    if (!text) return {};
    return engine::plist::parseMap(*text, name).value_or(ValueMap());
}

/// What the game expects under a key.
enum class Kind { Integer, Real, Text, List, Dict, IntegerOrDecimalText };

// The wording completes the "not a ..." part of expectSchema's failure message.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Integer:
            return "integer";
        case Kind::Real:
            return "real";
        case Kind::Text:
            return "string";
        case Kind::List:
            return "array";
        case Kind::Dict:
            return "dict";
        case Kind::IntegerOrDecimalText:
            return "integer or decimal text";
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return "?";
}

// Accepts an optional minus and at least one digit: "17" and "-3" pass, while "", "-", "+3" and
// "1.5" do not.
bool isDecimal(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    return i < s.size() && std::all_of(s.begin() + static_cast<long>(i), s.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
}

// The stored type must match exactly, with no conversion: a whole number written as an integer is
// not a Real, even though its value could be read as a float.
bool hasKind(const Value& v, Kind k) {
    using T = Value::Type;
    switch (k) {
        case Kind::Integer:
            return v.getType() == T::Integer;
        case Kind::Real:
            return v.getType() == T::Float || v.getType() == T::Double;
        case Kind::Text:
            return v.getType() == T::String;
        case Kind::List:
            return v.getType() == T::Vector;
        case Kind::Dict:
            return v.getType() == T::Map;
        case Kind::IntegerOrDecimalText:
            // Text counts only when it is a plain whole number, so "12" passes and "12a" fails.
            return v.getType() == T::Integer || (v.getType() == T::String && isDecimal(v.asString()));
    }
    return false;
}

using Schema = std::vector<std::pair<const char*, Kind>>;

/// Every key of the schema is in the map with its kind; `where` names the map in failures.
void expectSchema(const ValueMap& map, const Schema& schema, const std::string& where) {
    // Failures here are not fatal, so one run reports each bad key of a map. Keys outside the
    // schema are ignored. Callers that go on to read with at() check HasFailure first, because
    // at() throws on a missing key.
    for (const auto& [key, kind] : schema) {
        auto it = map.find(key);
        if (it == map.end()) {
            ADD_FAILURE() << where << " has no \"" << key << "\"";
            continue;
        }
        EXPECT_TRUE(hasKind(it->second, kind))
            << where << " \"" << key << "\" is a " << Value::typeName(it->second.getType()) << ", not a "
            << kindName(kind);
    }
}

// One such letter is enough. Scanning byte by byte works because UTF-8 continuation bytes lie in
// 0x80..0xBF and cannot be taken for these lead bytes; for example U+0418 is D0 98, and D0 is what
// matches.
bool containsCyrillic(const std::string& s) {
    // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3 in UTF-8.
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Plain char may be signed, in which case 0xD0 would read as -48 and the range test would
        // fail.
        auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

/// Width and height of a PNG in res/, or nothing when the file is missing or not a PNG.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const std::string& name) {
    // The 24 bytes needed are the 8 of the signature, 4 of chunk length, 4 of the IHDR name, and 4
    // each for width and height. That puts the name at offset 12, the width at 16 and the height
    // at 20. The pixel data is not decoded.
    auto bytes = readBytes(name);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!bytes || bytes->size() < 24 || std::memcmp(bytes->data(), kSignature, 8) != 0 ||
        bytes->compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // PNG stores numbers with the high byte first: 00 00 03 C0 gives 3 * 256 + 192 = 960.
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + at);
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    return std::make_pair(be32(16), be32(20));
}

// ---------------------------------------------------------------------------------------------
// Data

const char* const kLists[] = {"data/user.plist", "data/characters.plist", "data/shoot.plist",
                              "data/tips.plist", "data/tracks.plist"};

// The capture is set up before the first read, so anything the parser logs as an error is counted.
// The separate readBytes check makes a missing file report as missing instead of as an empty list.
TEST(ContentData, EveryShippedListParsesWithTheGameReader) {
    engine::LogCapture log;
    for (const char* name : kLists) {
        ASSERT_TRUE(readBytes(name)) << name << " is missing";
        EXPECT_FALSE(readList(name).empty()) << name;
    }
    EXPECT_EQ(log.count("[EE]"), 0);
}

// The limits must be stored as reals, and the backward one is negative. A change to the shipped
// numbers has to be made here as well.
TEST(ContentData, PhysicsDefaultsAreTheSimulatorValues) {
    ValueMap root = readList("data/user.plist");
    ASSERT_TRUE(hasKind(root["simulator"], Kind::Dict));
    const ValueMap& sim = root["simulator"].asValueMap();
    expectSchema(sim,
                 {{"speed_forw_max", Kind::Real}, {"speed_back_max", Kind::Real}, {"force_max", Kind::Real}},
                 "simulator");
    EXPECT_FLOAT_EQ(sim.at("speed_forw_max").asFloat(), 600);
    EXPECT_FLOAT_EQ(sim.at("speed_back_max").asFloat(), -60);
    EXPECT_FLOAT_EQ(sim.at("force_max").asFloat(), 200);
}

// Checks run from shape to meaning: the schema of each entry first, then the relations between its
// values, then uniqueness over the whole list.
TEST(ContentData, CharactersCarryEverySeedAndShopKey) {
    const Schema entry = {{"name", Kind::Text},           {"level", Kind::Integer},
                          {"endur", Kind::Integer},       {"breath", Kind::Integer},
                          {"speed", Kind::Integer},       {"endurMax", Kind::Integer},
                          {"breathMax", Kind::Integer},   {"speedMax", Kind::Integer},
                          {"endur_count", Kind::Integer}, {"breath_count", Kind::Integer},
                          {"speed_count", Kind::Integer}, {"moral", Kind::Real},
                          {"icon", Kind::Text},           {"cost", Kind::Integer},
                          {"level_min", Kind::Integer},   {"styles", Kind::List}};
    const Schema style = {{"icon", Kind::Text}, {"cost", Kind::Integer}};

    ValueMap root = readList("data/characters.plist");
    ASSERT_TRUE(hasKind(root["list"], Kind::List));
    const ValueVector& list = root["list"].asValueVector();
    ASSERT_GE(list.size(), 4u);

    // Sets drop duplicates, so comparing their sizes with the list's at the end shows whether two
    // entries were alike.
    std::set<std::string> names;
    std::set<std::vector<int>> profiles;  // skills and caps: no two characters alike
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = "character " + std::to_string(i);
        ASSERT_TRUE(hasKind(list[i], Kind::Dict)) << where;
        const ValueMap& c = list[i].asValueMap();
        expectSchema(c, entry, where);
        // The reads below use at() and typed getters, which rely on the keys and kinds just
        // checked, so the test stops at the first faulty entry.
        if (::testing::Test::HasFailure()) return;
        names.insert(c.at("name").asString());
        // The six numbers are compared as one unit: two characters may share some of them, but not
        // all six.
        profiles.insert({c.at("endur").asInt(), c.at("breath").asInt(), c.at("speed").asInt(),
                         c.at("endurMax").asInt(), c.at("breathMax").asInt(), c.at("speedMax").asInt()});
        for (const char* skill : {"endur", "breath", "speed"}) {
            // The cap's key is the skill's key plus "Max", as in "endur" and "endurMax". A skill
            // may start at its cap but not above it, and not at zero.
            EXPECT_LE(c.at(skill).asInt(), c.at(std::string(skill) + "Max").asInt()) << where << " " << skill;
            EXPECT_GT(c.at(skill).asInt(), 0) << where << " " << skill;
        }
        float moral = c.at("moral").asFloat();
        // Both ends of the range are allowed.
        EXPECT_TRUE(moral >= 0 && moral <= 1) << where;

        const ValueVector& styles = c.at("styles").asValueVector();
        // Two styles are needed because the checks below read index 0 and index 1.
        ASSERT_GE(styles.size(), 2u) << where;
        for (size_t s = 0; s < styles.size(); ++s) {
            ASSERT_TRUE(hasKind(styles[s], Kind::Dict)) << where << " style " << s;
            expectSchema(styles[s].asValueMap(), style, where + " style " + std::to_string(s));
        }
        EXPECT_EQ(styles[0].asValueMap().at("cost").asInt(), 0) << where << ": the first style is free";
        EXPECT_GT(styles[1].asValueMap().at("cost").asInt(), 0) << where;
    }
    // With four characters of which two share a name, the set would hold three names and this
    // would fail.
    EXPECT_EQ(names.size(), list.size());
    EXPECT_EQ(profiles.size(), list.size());
    EXPECT_EQ(list[0].asValueMap().at("cost").asInt(), 0) << "the first character is owned from the start";
}

// The key id_server may be an integer or decimal text, while the other numbers must be integers.
TEST(ContentData, TracksCarryTheCatalogueKeys) {
    const Schema entry = {{"level_min", Kind::Integer}, {"cost", Kind::Integer},
                          {"icon", Kind::Text},         {"icon_unav", Kind::Text},
                          {"coins", Kind::Integer},     {"id_server", Kind::IntegerOrDecimalText}};
    ValueMap root = readList("data/tracks.plist");
    ASSERT_TRUE(hasKind(root["list"], Kind::List));
    const ValueVector& list = root["list"].asValueVector();
    ASSERT_GE(list.size(), 5u);

    std::set<int> ids;
    // Starts at the largest value, so the first track replaces it; the lowest level is known only
    // once the loop is over, which is why the open track is searched for afterwards.
    int lowestLevel = INT32_MAX;
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_TRUE(hasKind(list[i], Kind::Dict)) << "track " << i;
        const ValueMap& t = list[i].asValueMap();
        expectSchema(t, entry, "track " + std::to_string(i));
        if (::testing::Test::HasFailure()) return;
        // Ids are compared as ints, whichever of the two permitted forms the list stores them in.
        ids.insert(t.at("id_server").asInt());
        lowestLevel = std::min(lowestLevel, t.at("level_min").asInt());
        // The card for an unavailable track must be another picture, or the player could not tell
        // the two states apart.
        EXPECT_NE(t.at("icon").asString(), t.at("icon_unav").asString()) << "track " << i;
    }
    EXPECT_EQ(ids.size(), list.size()) << "server ids are unique";
    // A training race needs a track every player may use: free and open from the lowest level.
    bool openToAll = std::any_of(list.begin(), list.end(), [&](const Value& v) {
        // One track must meet all the conditions at once. With levels 1, 1 and 3, a level 1 track
        // at cost 0 passes; if the lowest level were 2, no track could pass, however cheap.
        const ValueMap& t = v.asValueMap();
        return t.at("cost").asInt() < 1 && t.at("level_min").asInt() == lowestLevel && lowestLevel <= 1;
    });
    EXPECT_TRUE(openToAll);
}

// Five is a minimum, so more tips may be added without touching the test. Title and description
// are each checked for Cyrillic letters, so a text left wholly in Latin letters fails.
TEST(ContentData, TipsGiveFiveRussianHintsForEachMode) {
    ValueMap root = readList("data/tips.plist");
    for (const char* mode : {"track", "shoot"}) {
        ASSERT_TRUE(hasKind(root[mode], Kind::List)) << mode;
        const ValueVector& tips = root[mode].asValueVector();
        EXPECT_GE(tips.size(), 5u) << mode;
        for (size_t i = 0; i < tips.size(); ++i) {
            std::string where = std::string(mode) + " tip " + std::to_string(i);
            ASSERT_TRUE(hasKind(tips[i], Kind::Dict)) << where;
            const ValueMap& tip = tips[i].asValueMap();
            expectSchema(tip, {{"title", Kind::Text}, {"description", Kind::Text}}, where);
            if (::testing::Test::HasFailure()) return;
            EXPECT_TRUE(containsCyrillic(tip.at("title").asString())) << where;
            EXPECT_TRUE(containsCyrillic(tip.at("description").asString())) << where;
        }
    }
}

// The range's tuning: the hit radius is half the hit mark's width times the factor; a light
// wind must leave a centred shot inside it and a strong wind must carry it out.
TEST(ContentData, StrongWindMissesACentredShotAndLightWindDoesNot) {
    // The schema is checked in two steps, the outer map before the inner one, because wind_corr
    // can be read as a map only once it is known to be one.
    ValueMap root = readList("data/shoot.plist");
    expectSchema(root, {{"target_radius_to_width_2", Kind::Real}, {"wind_corr", Kind::Dict}}, "shoot.plist");
    ASSERT_FALSE(::testing::Test::HasFailure());
    const ValueMap& wind = root["wind_corr"].asValueMap();
    expectSchema(
        wind,
        {{"-2", Kind::Real}, {"-1", Kind::Real}, {"0", Kind::Real}, {"1", Kind::Real}, {"2", Kind::Real}},
        "wind_corr");
    ASSERT_FALSE(::testing::Test::HasFailure());

    auto mark = pngSize("img/Shoot/target_hit.png");
    ASSERT_TRUE(mark);
    // The factor applies to half the width: a mark 50 pixels wide with a factor of 0.8 would give
    // 50 * 0.5 * 0.8 = 20. Resizing the picture therefore changes which winds miss, even with
    // shoot.plist untouched.
    float radius = static_cast<float>(mark->first) * 0.5f * root["target_radius_to_width_2"].asFloat();
    auto shift = [&](const char* level) { return wind.at(level).asFloat(); };

    // Still air must not move the shot at all, so the comparison is exact.
    EXPECT_EQ(shift("0"), 0);
    for (const char* light : {"-1", "1"}) EXPECT_LT(std::fabs(shift(light)), radius) << light;
    // A shift equal to the radius counts as a miss here, while a light wind has to stay strictly
    // below it.
    for (const char* strong : {"-2", "2"}) EXPECT_GE(std::fabs(shift(strong)), radius) << strong;
    // Together these put the five shifts in order, negative levels to one side and positive ones
    // to the other. The sizes on the two sides need not be equal.
    EXPECT_LT(shift("-2"), shift("-1"));
    EXPECT_LT(shift("-1"), 0);
    EXPECT_GT(shift("1"), 0);
    EXPECT_LT(shift("1"), shift("2"));
}

// ---------------------------------------------------------------------------------------------
// Images

/// Every string in the value that names a picture.
void collectPictures(const Value& v, std::set<std::string>& out) {
    // The length test comes first because size() - 4 would wrap around for a shorter string. It
    // also leaves out a bare ".png" with no name before it.
    if (v.getType() == Value::Type::String && v.asString().size() > 4 &&
        v.asString().compare(v.asString().size() - 4, 4, ".png") == 0) {
        out.insert(v.asString());
    } else if (v.getType() == Value::Type::Vector) {
        // Lists and maps are searched to any depth, so pictures inside a character's styles are
        // found too. Map keys are not looked at.
        for (const Value& e : v.asValueVector()) collectPictures(e, out);
    } else if (v.getType() == Value::Type::Map) {
        for (const auto& [key, e] : v.asValueMap()) collectPictures(e, out);
    }
}

const char* const kLayouts[] = {"csd/Main/MainScene.csb",
                                "csd/LoadingOvl.csb",
                                "csd/Track/Tracksel/TrackselScene.csb",
                                "csd/Track/Tracksel/TrackselOpened.csb",
                                "csd/Track/Tracksel/TrackselClosed.csb",
                                "csd/Track/Tracksel/TrackselUnav.csb",
                                "csd/Character/CharacterScene.csb",
                                "csd/Character/CharacterPage.csb",
                                "csd/Store/StoreItemScene.csb",
                                "csd/Store/StoreCharItem.csb",
                                "csd/Rating/RatingScene.csb",
                                "csd/Rating/RatingCell.csb",
                                "csd/Rating/RatingCell2.csb",
                                "csd/Track/ReplayScene.csb",
                                "csd/Compet/CompetScene.csb",
                                "csd/Compet/Win/WinScene.csb"};

/// Every picture a layout file names: the attributes of its nodes and its image keys.
std::set<std::string> layoutPictures(const std::string& name) {
    std::set<std::string> out;
    pugi::xml_document doc;
    if (!doc.load_file(resPath(name).c_str())) {
        // A non-fatal failure is used because the fatal assertions need a void function. The empty
        // set returned then also trips the caller's check that a layout names some picture.
        ADD_FAILURE() << name << " is not well-formed";
        return out;
    }
    for (pugi::xpath_node n : doc.select_nodes("//node")) {
        for (const char* attr : {"image", "normal", "pressed", "disabled"}) {
            // For an attribute the node does not have, pugixml returns an empty string, so one
            // loop serves nodes of different classes.
            std::string v = n.node().attribute(attr).value();
            if (!v.empty()) out.insert(v);
        }
    }
    // Animated pictures are named in timeline keys instead of node attributes. A key without a
    // value goes in as an empty name, which then fails the PNG check.
    for (pugi::xpath_node n : doc.select_nodes("//track[@property='image']/key")) {
        out.insert(n.node().attribute("value").value());
    }
    return out;
}

TEST(ContentImages, EveryPictureNamedByDataOrLayoutsExists) {
    std::set<std::string> pictures;
    for (const char* name : kLists) collectPictures(Value(readList(name)), pictures);
    // Counted before the layouts add theirs, so pictures from the layouts cannot hide a data file
    // that yielded none.
    size_t fromData = pictures.size();
    // The minimum is 4 * 2 + 5 * 2 = 18 different names. Without it, lists that failed to load
    // would leave nothing to check and the test would pass.
    EXPECT_GE(fromData, 4u * 2 + 5u * 2) << "characters and their second styles, open and closed track cards";
    for (const char* name : kLayouts) {
        std::set<std::string> used = layoutPictures(name);
        EXPECT_FALSE(used.empty()) << name;
        pictures.insert(used.begin(), used.end());
    }
    // The names from data and layouts are relative to res/, as pngSize expects. One broken picture
    // does not stop the others from being reported.
    for (const std::string& p : pictures) {
        auto size = pngSize(p);
        EXPECT_TRUE(size && size->first > 0 && size->second > 0) << p << " is missing or not a PNG";
    }
}

TEST(ContentImages, PicturesOfOneKindShareTheirSize) {
    // The screens lay these out in fixed slots; a picture of another size would not fit.
    std::map<std::string, std::set<std::pair<uint32_t, uint32_t>>> sizes;
    // The ASSERT leaves only this lambda, so a missing picture is reported and the remaining ones
    // are still compared.
    auto add = [&](const std::string& kind, const std::string& file) {
        auto s = pngSize(file);
        ASSERT_TRUE(s) << file;
        sizes[kind].insert(*s);
    };
    ValueMap characters = readList("data/characters.plist");
    ValueMap tracks = readList("data/tracks.plist");
    for (const Value& c : characters["list"].asValueVector()) {
        add("character", c.asValueMap().at("icon").asString());
        for (const Value& s : c.asValueMap().at("styles").asValueVector())
            add("character", s.asValueMap().at("icon").asString());
    }
    for (const Value& t : tracks["list"].asValueVector()) {
        add("card", t.asValueMap().at("icon").asString());
        add("card", t.asValueMap().at("icon_unav").asString());
    }
    for (int i = 0; i < 8; ++i) add("spinner", "img/Loading/spinner_" + std::to_string(i) + ".png");
    // Each kind collects its distinct sizes; one odd picture makes the set hold two and names the
    // kind in the failure.
    for (const auto& [kind, set] : sizes) EXPECT_EQ(set.size(), 1u) << kind;
    // The bar's width is also a constant in MainAvatar, so the picture and the code have to change
    // together.
    EXPECT_EQ(pngSize("img/Common/xp_bar.png")->first, static_cast<uint32_t>(MainAvatar::kXpBarWidth));
}

// ---------------------------------------------------------------------------------------------
// Sounds

struct SoundFile {
    // Whether a sound loops decides its creation mode and whether the play test waits for it to
    // end.
    const char* name;
    bool loops;
};
// The two music tracks are left out on purpose: they run far longer than the limit for effects and
// have a test of their own.
const SoundFile kSounds[] = {
    {"snd/button_sound.wav", false},  {"snd/shoot.wav", false}, {"snd/shoot_reloading.wav", false},
    {"snd/hit.wav", false},           {"snd/miss.wav", false},  {"snd/applause.mp3", false},
    {"snd/Fuuu_GameOver.wav", false}, {"snd/move.mp3", true}};

// Decided by the file name alone; the bytes are judged by looksLikeMp3. The length test keeps the
// subtraction from wrapping.
bool isMp3(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
}

// Full scale is 0 dB, so quieter sounds have more negative values.
struct Levels {
    double peakDb;
    double rmsDb;
};

/// Peak and RMS in dBFS of a 16-bit PCM WAV; nothing when it is not one.
std::optional<Levels> wavLevels(const std::string& bytes) {
    // WAV stores the low byte first: 44 AC gives 0xAC44 = 44100. The casts to uint8_t keep a
    // negative char from spreading its sign into the high bits.
    auto le16 = [&](size_t at) {
        return static_cast<uint16_t>(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
    };
    auto le32 = [&](size_t at) { return uint32_t{le16(at)} | (uint32_t{le16(at + 2)} << 16); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    bool pcm16 = false;
    size_t at = 12;
    // Chunks are walked by their own lengths, since others may stand before the samples. Each has
    // a header of 8 bytes, four of name and four of length.
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        uint32_t len = le32(at + 4);
        size_t body = at + 8;
        // A chunk that claims more bytes than the file holds means a cut-off file, and stopping
        // here keeps the reads below inside the string.
        if (body + len > bytes.size()) return std::nullopt;
        if (id == "fmt ") {
            // The fields read below end at byte 16 of this chunk.
            if (len < 16) return std::nullopt;
            uint16_t format = le16(body), bits = le16(body + 14);
            // Offsets in the chunk are 0 for the format, 2 for the channel count, 4 for the sample
            // rate and 14 for the bits per sample. Format 1 is plain PCM and 0xFFFE is the
            // extensible header; for the latter the sub-format is not examined.
            pcm16 = (format == 1 || format == 0xFFFE) && bits == 16 && le16(body + 2) >= 1 &&
                    le32(body + 4) == 44100;
        } else if (id == "data") {
            // The format chunk must come before the samples, as the flag is set only there. At
            // least one whole sample is needed, or the mean below would divide by zero.
            if (!pcm16 || len < 2) return std::nullopt;
            double peak = 0, sum = 0;
            size_t n = len / 2;
            for (size_t i = 0; i < n; ++i) {
                // Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5. Samples of all channels
                // are taken together as one series.
                double s = static_cast<int16_t>(le16(body + 2 * i)) / 32768.0;
                peak = std::max(peak, std::fabs(s));
                sum += s * s;
            }
            // The peak is an amplitude and takes 20 * log10, while the mean of squares is a power
            // and takes 10 * log10. A peak of 0.5 gives about -6.02 dB. Pure silence gives minus
            // infinity for both.
            return Levels{20 * std::log10(peak), 10 * std::log10(sum / static_cast<double>(n))};
        }
        // Chunks start at even offsets, so an odd length is followed by one padding byte: a length
        // of 5 moves on by 6.
        at = body + len + (len & 1);
    }
    return std::nullopt;
}

/// True when the bytes start with an MPEG-1 layer III frame header (after an ID3v2 tag, if any).
bool looksLikeMp3(const std::string& bytes) {
    size_t at = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        // The tag's size has 7 bits in each of four bytes and leaves out the 10-byte header. Size
        // bytes 00 00 02 01 mean 2 * 128 + 1 = 257, so the first frame is looked for at 267.
        at = 10 + ((size_t(bytes[6] & 0x7F) << 21) | (size_t(bytes[7] & 0x7F) << 14) |
                   (size_t(bytes[8] & 0x7F) << 7) | size_t(bytes[9] & 0x7F));
    }
    // Covers files too short for a header as well as a tag whose size points past the end.
    if (at + 4 > bytes.size()) return false;
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    // A frame starts with eleven set bits: the whole first byte and the top three bits of the
    // second.
    bool sync = b(0) == 0xFF && (b(1) & 0xE0) == 0xE0;
    // The mask skips the lowest bit, which only tells whether a checksum follows, so FA and FB
    // both pass. F3, which is MPEG-2 layer III, gives 0x12 and fails.
    bool mpeg1Layer3 = (b(1) & 0x1E) == 0x1A;  // version bits 11, layer bits 01
    // The third byte holds the bitrate index in its upper four bits and the sample rate index in
    // the next two: 0x90 gives 9 and 0. Index 0 means a free bitrate and 15 is not allowed, so
    // both are refused.
    unsigned bitrate = b(2) >> 4, rate = (b(2) >> 2) & 3;
    return sync && mpeg1Layer3 && bitrate != 0 && bitrate != 15 && rate == 0;  // rate 0 = 44.1 kHz
}

// The name picks the check, so a file whose content does not fit its ending fails.
TEST(ContentSounds, EachEffectIsAWellFormedFile) {
    for (const SoundFile& s : kSounds) {
        auto bytes = readBytes(s.name);
        ASSERT_TRUE(bytes) << s.name << " is missing";
        if (isMp3(s.name)) {
            EXPECT_TRUE(looksLikeMp3(*bytes)) << s.name;
        } else {
            EXPECT_TRUE(wavLevels(*bytes)) << s.name << " is not 16-bit 44.1 kHz PCM";
        }
    }
}

TEST(ContentSounds, WavePeaksStayBelowTheCeilingAndLoudnessMatches) {
    std::vector<double> rms;
    for (const SoundFile& s : kSounds) {
        // Levels are computed from PCM samples, so the MP3 effects take no part in the loudness
        // comparison.
        if (isMp3(s.name)) continue;
        // A missing file becomes an empty string, for which wavLevels returns nothing, so it fails
        // at the assertion below.
        auto levels = wavLevels(readBytes(s.name).value_or(""));
        ASSERT_TRUE(levels) << s.name;
        EXPECT_LE(levels->peakDb, -1.0) << s.name;
        rms.push_back(levels->rmsDb);
    }
    // minmax_element returns end iterators for an empty range, and these must not be dereferenced
    // below.
    ASSERT_FALSE(rms.empty());
    auto [low, high] = std::minmax_element(rms.begin(), rms.end());
    // Loudness is compared by RMS across the files: -18 and -15 dBFS still match, -18.5 and -15 do
    // not.
    EXPECT_LE(*high - *low, 3.0) << "loudest " << *high << " dBFS, quietest " << *low << " dBFS";
}

// The sounds through the game's own sound library, as the sound player opens them: asset URLs
// under the folder that holds res/, on the dummy driver (which plays in real time).
class ContentSoundPlay : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // Cuts the last folder off the path and keeps the slash, so "/build/res" becomes
        // "/build/". The sound URLs name res/ themselves, so the root has to be the folder above
        // it.
        assets_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        ASSERT_EQ(engine::audio::System::create(system_), engine::audio::Result::Ok);
        ASSERT_EQ(system_->init(16), engine::audio::Result::Ok);
    }
    void TearDown() override {
        // The sound system goes first, because its streams read from files under the asset root.
        system_.reset();
        assets_.reset();
    }
    // Static, so its name can be handed to none_of as a predicate. The flag starts as false and
    // the result code is ignored, so a channel that can no longer be asked counts as stopped.
    static bool playing(const engine::audio::Channel& c) {
        bool p = false;
        (void)c.isPlaying(p);
        return p;
    }
    /// Waits for the audio thread, up to a generous limit; true when cond came true.
    static bool waitUntil(const std::function<bool()>& cond) {
        // A steady clock is used so that a change of the system time cannot shorten or stretch the
        // wait. The condition is tested before the deadline, so one that already holds returns at
        // once.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Declared before the system so that it is still capturing when the system is destroyed.
    engine::LogCapture log_;
    std::unique_ptr<engine::audio::System> system_;

private:
    // Optional so that the root is changed in SetUp and given back in TearDown, at a chosen point
    // after the system has gone.
    std::optional<testsupport::AssetRootScope> assets_;  // the folder that holds the built res/
};

TEST_F(ContentSoundPlay, EffectsDecodePlayAndEndWhileTheSkiLoopGoesOn) {
    using engine::audio::Result;
    // The channels are gathered so that all the effects sound together and are waited for at once,
    // instead of one after another.
    std::vector<engine::audio::Channel> oneShots;
    engine::audio::Channel loop;
    for (const SoundFile& s : kSounds) {
        // This local ends with each turn of the loop while its channel is expected to play on.
        engine::audio::Sound sound;
        unsigned mode =
            engine::audio::kCreateStream | (s.loops ? engine::audio::kLoopNormal : engine::audio::kLoopOff);
        ASSERT_EQ(system_->createSound(std::string("file:///android_asset/res/") + s.name, mode, sound),
                  Result::Ok)
            << s.name;
        unsigned ms = 0;
        ASSERT_EQ(sound.getLength(ms), Result::Ok);
        EXPECT_GE(ms, 50u) << s.name;
        EXPECT_LE(ms, 3000u) << s.name << ": effects are short";
        if (s.loops) {
            // The loop is cut at 2.4 s; the decoder trims LAME's delay and padding, so nothing
            // but the sound itself lies between the end of one pass and the start of the next.
            EXPECT_GE(ms, 2399u);
            EXPECT_LE(ms, 2400u);
        }
        engine::audio::Channel c;
        ASSERT_EQ(system_->playSound(sound, c), Result::Ok) << s.name;
        EXPECT_TRUE(playing(c)) << s.name;
        if (s.loops) {
            loop = c;
        } else {
            // The looping sound is kept out of this list, because waiting for it to end would run
            // into the time limit.
            oneShots.push_back(c);
        }
    }
    // The effects start close together and last at most 3 seconds each, so the 15 second limit
    // leaves ample room on a slow machine.
    ASSERT_TRUE(waitUntil([&] { return std::none_of(oneShots.begin(), oneShots.end(), playing); }));
    EXPECT_TRUE(playing(loop)) << "move.mp3 loops past the end of every one-shot";
    EXPECT_EQ(loop.stop(), Result::Ok);
    EXPECT_EQ(log_.count("[EE]"), 0);
}

// Added silence would be heard as a gap at each repeat, so the length may fall short of 16000 ms
// by one, for rounding, and may not exceed it.
TEST_F(ContentSoundPlay, MusicLoopsAreSixteenSecondsWithNothingAddedAtTheirEnds) {
    for (const char* name : {"snd/music_menu.mp3", "snd/music_race.mp3"}) {
        engine::audio::Sound sound;
        ASSERT_EQ(system_->createSound(std::string("file:///android_asset/res/") + name,
                                       engine::audio::kCreateStream | engine::audio::kLoopNormal, sound),
                  engine::audio::Result::Ok)
            << name;
        EXPECT_TRUE(looksLikeMp3(readBytes(name).value_or(""))) << name;
        unsigned ms = 0;
        ASSERT_EQ(sound.getLength(ms), engine::audio::Result::Ok);
        EXPECT_GE(ms, 15999u) << name;
        EXPECT_LE(ms, 16000u) << name;
    }
    EXPECT_EQ(log_.count("[EE]"), 0);
}

// ---------------------------------------------------------------------------------------------
// Layouts

// The layouts through the engine's loader on a headless director, with the game's readers.
class ContentLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Here the root is res/ itself, since layout names such as "csd/LoadingOvl.csb" are
        // relative to it; the sound tests use the folder above.
        assets_.emplace(kRes + "/");
        // The reader must be known before a layout is loaded, or nodeAvatar could not be built as
        // a MainAvatar.
        MainAvatarReader::registerReader();
        // Drops layouts that earlier tests may have loaded from another asset root.
        engine::LayoutLoader::i().purgeCache();
    }
    void TearDown() override {
        // One frame drains the autorelease pool, so the loaded trees go while the director
        // that their buttons registered with still lives.
        run_.runFrames(1);
        assets_.reset();
    }
    /// The layout's tree sized to a screen of the given width (640 high) and laid out.
    engine::Node* load(const std::string& file, float width) {
        // Returns null when the layout cannot be loaded. The tree belongs to the autorelease pool,
        // so a caller that needs it beyond a frame must retain it.
        engine::Node* root = engine::LayoutLoader::i().createNode(file);
        if (root) {
            // The size is set before the layout pass, which places the children according to it.
            root->setContentSize(engine::Size(width, 640));
            engine::doLayout(root);
        }
        return root;
    }
    static engine::Rect worldBox(engine::Node* n) {
        // The bounding box is in the parent's coordinates, so the parent does the conversion; the
        // node must have one, which rules out the root. Taking the smaller corner and absolute
        // differences keeps the size positive even if a parent is mirrored.
        engine::Rect box = n->getBoundingBox();
        engine::Vec2 a = n->getParent()->convertToWorldSpace(box.origin);
        engine::Vec2 b = n->getParent()->convertToWorldSpace(
            engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                            std::fabs(b.y - a.y));
    }

    testsupport::Headless run_;

private:
    std::optional<testsupport::AssetRootScope> assets_;  // the built res/ as the asset root
};

// The comparisons are strict, so boxes that merely touch do not overlap: 0 to 10 and 10 to 20 are
// apart.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Null stands for a missing parent, a missing child or a child of another class, so one check
// against nullptr covers both name and type.
template <class T>
T* childAs(engine::Node* parent, const char* name) {
    return parent ? dynamic_cast<T*>(parent->getChildByName(name)) : nullptr;
}

// Looks up direct children by name, so moving a node under another parent in the layout fails here
// even if its name stays.
TEST_F(ContentLayout, MainMenuHoldsEveryNameTheMenuLooksUp) {
    engine::Node* root = load("csd/Main/MainScene.csb", 960);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(childAs<engine::Label>(root, "txtCoins"), nullptr);
    EXPECT_NE(childAs<engine::ui::Button>(root, "butCoins"), nullptr);
    auto* avatar = childAs<MainAvatar>(root, "nodeAvatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_NE(childAs<engine::Sprite>(avatar, "sprInd"), nullptr);
    EXPECT_NE(childAs<engine::Label>(avatar, "txtLevel"), nullptr);
    engine::Node* center = root->getChildByName("nodeCenter");
    ASSERT_NE(center, nullptr);
    EXPECT_NE(childAs<engine::Sprite>(center, "sprCharacter"), nullptr);
    for (const char* b : {"butSingleGame", "butTraining", "butCompetitions", "butFireadj", "butCharBig"}) {
        EXPECT_NE(childAs<engine::ui::Button>(center, b), nullptr) << b;
    }
    engine::Node* bottom = root->getChildByName("nodeBottom");
    ASSERT_NE(bottom, nullptr);
    for (const char* b : {"butCharacter", "butSettings", "butRating", "butStore"}) {
        EXPECT_NE(childAs<engine::ui::Button>(bottom, b), nullptr) << b;
    }
    EXPECT_EQ(run_.log().count("[EE]"), 0);
}

// At a height of 640 the widths follow from the ratios: 640 * 4 / 3 is about 853, 640 * 3 / 2 is
// 960 and 640 * 19.5 / 9 is about 1387.
TEST_F(ContentLayout, MainMenuButtonsFitAndKeepApartFromTabletToLongPhone) {
    // 4:3 tablet, the 3:2 design, a 19.5:9 phone.
    for (float width : {853.0f, 960.0f, 1387.0f}) {
        engine::Node* root = load("csd/Main/MainScene.csb", width);
        ASSERT_NE(root, nullptr);
        std::vector<std::pair<std::string, engine::Rect>> boxes;
        // The ASSERT ends only this lambda: a missing node is reported and left out, and the
        // others are still compared. Boxes are kept in world coordinates because the nodes have
        // different parents.
        auto add = [&](engine::Node* parent, const char* name) {
            engine::Node* n = parent ? parent->getChildByName(name) : nullptr;
            ASSERT_NE(n, nullptr) << name;
            boxes.emplace_back(name, worldBox(n));
        };
        add(root, "butCoins");
        add(root, "nodeAvatar");
        for (const char* b :
             {"butSingleGame", "butTraining", "butCompetitions", "butFireadj", "butCharBig"}) {
            add(root->getChildByName("nodeCenter"), b);
        }
        for (const char* b : {"butCharacter", "butSettings", "butRating", "butStore"}) {
            add(root->getChildByName("nodeBottom"), b);
        }
        // Eleven boxes are gathered when nothing is missing. Starting the inner loop at i + 1
        // compares each pair once, 55 in all, and no box with itself.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Rect& r = boxes[i].second;
            EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.width <= width &&
                        r.origin.y + r.size.height <= 640)
                << boxes[i].first << " leaves a screen " << width << " wide";
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(overlap(r, boxes[j].second))
                    << boxes[i].first << " and " << boxes[j].first << " overlap at width " << width;
            }
        }
    }
}

TEST_F(ContentLayout, LoadingOverlayTimelineTurnsTheSpinnerInALoop) {
    engine::Node* root = load("csd/LoadingOvl.csb", 960);
    ASSERT_NE(root, nullptr);
    // Holds the tree for as long as the timeline works on its nodes; the matching release is at
    // the end of the test.
    root->retain();
    auto* spinner = dynamic_cast<engine::Sprite*>(root->findDescendant("sprSpinner"));
    ASSERT_NE(spinner, nullptr);
    engine::ActionTimeline* timeline = engine::LayoutLoader::i().createTimeline("csd/LoadingOvl.csb");
    ASSERT_NE(timeline, nullptr);
    // A duration of zero would leave the loop below without a single step.
    ASSERT_GT(timeline->getDuration(), 0);

    timeline->startWithTarget(root);
    // Plays from frame 0 with looping on, which the second half of the steps depends on.
    timeline->gotoFrameAndPlay(0, true);
    std::vector<engine::Texture*> seen;
    // Two full durations are stepped, so the wrap back to the start lies well inside the run.
    for (int frame = 0; frame < 2 * timeline->getDuration(); ++frame) {
        // The texture is read before the step, so the first entry is the starting picture. It is
        // stored only when it changes, so a picture shown for several frames counts once.
        if (seen.empty() || seen.back() != spinner->getTexture()) seen.push_back(spinner->getTexture());
        timeline->step(1.0f / 60);
    }
    // Eight frames, then round again to the first.
    ASSERT_GE(seen.size(), 9u);
    // The set shows that eight different pictures appear; the next check, that the ninth change
    // brings back the first one, shows that they repeat in a cycle.
    EXPECT_EQ(std::set<engine::Texture*>(seen.begin(), seen.end()).size(), 8u);
    EXPECT_EQ(seen[8], seen[0]);
    EXPECT_TRUE(timeline->isPlaying());
    root->release();
    EXPECT_EQ(run_.log().count("[EE]"), 0);
}

}  // namespace
