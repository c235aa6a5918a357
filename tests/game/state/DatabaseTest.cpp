/*
 * Checks how the Database singleton reads its plist files under res/data: the values and their
 * fallbacks, which reads are kept, what gets logged, and how search paths are used. The tests
 * write small plist files into a temporary asset root and then ask Database::i() for them. The
 * singleton outlives a test, so the fixture resets it before and after. Once a read has found
 * content, later writes to that file go unseen until the next reset.
 */
#include "game/state/Database.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// Compared as whole strings with the captured log, so the wording must match character for
// character, grammar included.
const char* const kListMissing =
    "[EE] Internal data format error: tracks.plist don't contains key at path \"/list\".";
const char* const kListNotVector =
    "[EE] Internal data format error: tracks.plist contains at path \"/list\" not a Vector.";

// The body lands unescaped inside the root dict, so it has to be key and value pairs. An empty
// body still gives a well-formed file with an empty dict.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// Key 0 holds 1.25 rather than 0, so a fallback to it can be told from a plain zero default. The
// fractions are exact in binary, which lets the tests compare floats with EXPECT_EQ.
const char* const kShoot =
    "<key>target_radius_to_width_2</key><real>0.75</real>"
    "<key>wind_corr</key><dict>"
    "<key>-2</key><real>-20.5</real><key>-1</key><real>-10</real><key>0</key><real>1.25</real>"
    "<key>1</key><real>10</real><key>2</key><real>20.5</real></dict>";

// Every test gets its own asset root with no search paths, and a Database that has read nothing.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path would make root_ relative and put the files in the working directory; a
        // fatal failure here also skips the test body.
        ASSERT_FALSE(dir_.path().empty());
        root_ = dir_.path();
        fs::create_directories(root_ / "res/data");
        assetRoot_.emplace(root_.string() + "/");
        Database::resetForTests();
    }
    void TearDown() override {
        Database::resetForTests();
        assetRoot_.reset();
    }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next read.
        std::ofstream(root_ / "res/data" / name, std::ios::binary | std::ios::trunc) << text;
    }

    // Declared before assetRoot_ and so destroyed after it: the directory outlasts the scope that
    // points at it.
    testsupport::TempDir dir_{false};
    fs::path root_;
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

TEST_F(DatabaseTest, WindCorrectionKeysAndFallbackToZero) {
    write("shoot.plist", plist(kShoot));
    const DbShootWindcorr windCorr = Database::i()->shoot().wind_corr();
    const struct {
        int wind;
        // A wind without its own key takes the value of key 0, not that of the nearest key: 3
        // gives 1.25, not 20.5.
        float expected;
    } cases[] = {{-2, -20.5f}, {-1, -10.0f}, {0, 1.25f},   {1, 10.0f},       {2, 20.5f},
                 {3, 1.25f},   {-3, 1.25f},  {100, 1.25f}, {INT_MIN, 1.25f}, {INT_MAX, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wind);
        EXPECT_EQ(windCorr.value(c.wind), c.expected);
    }
    EXPECT_EQ(Database::i()->shoot().target_radius_to_width_2(), 0.75f);
}

TEST_F(DatabaseTest, MissingShootEntriesReadAsZero) {
    // With a string in place of the dict there is no key 0 to fall back to, so the lookup ends at
    // 0.
    write("shoot.plist", plist("<key>wind_corr</key><string>none</string>"));
    EXPECT_EQ(Database::i()->shoot().wind_corr().value(1), 0.0f);
    EXPECT_EQ(Database::i()->shoot().target_radius_to_width_2(), 0.0f);
}

TEST_F(DatabaseTest, TracksAreReadOnce) {
    write("tracks.plist",
          plist("<key>list</key><array><dict><key>cost</key><integer>5</integer></dict></array>"));
    const engine::ValueMap& first = Database::i()->tracks();
    ASSERT_EQ(first.count("list"), 1u);
    write("tracks.plist", plist("<key>other</key><integer>1</integer>"));
    const engine::ValueMap& second = Database::i()->tracks();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.count("list"), 1u);
    EXPECT_EQ(second.count("other"), 0u);
}

TEST_F(DatabaseTest, ShootIsReadOnce) {
    write("shoot.plist", plist(kShoot));
    EXPECT_EQ(Database::i()->shoot().target_radius_to_width_2(), 0.75f);
    write("shoot.plist", plist("<key>target_radius_to_width_2</key><real>2</real>"));
    EXPECT_EQ(Database::i()->shoot().target_radius_to_width_2(), 0.75f);
}

TEST_F(DatabaseTest, MissingOrEmptyFileIsTriedAgainSilently) {
    engine::LogCapture log;
    EXPECT_TRUE(Database::i()->tracks().empty());
    EXPECT_TRUE(log.lines().empty());  // a missing file is not reported by the Database

    write("tracks.plist", plist(""));
    // An empty dict counts as nothing read. If it were kept, the list written next would not be
    // found.
    EXPECT_TRUE(Database::i()->tracks().empty());

    write("tracks.plist", plist("<key>list</key><array/>"));
    EXPECT_EQ(Database::i()->tracks().count("list"), 1u);
}

TEST_F(DatabaseTest, TrackListReportsEachFormatErrorOnce) {
    const struct {
        const char* name;
        const char* file;  // nullptr: no tracks.plist at all
        const char* line;  // nullptr: the list is usable
        size_t size;
    } cases[] = {
        {"no file", nullptr, kListMissing, 0},
        {"no list", "<key>lists</key><array/>", kListMissing, 0},
        {"list is a string", "<key>list</key><string>a</string>", kListNotVector, 0},
        {"list is a dict", "<key>list</key><dict/>", kListNotVector, 0},
        {"two tracks", "<key>list</key><array><dict/><dict/></array>", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Content found by the previous row would otherwise still be served to this one.
        Database::resetForTests();
        fs::remove(root_ / "res/data/tracks.plist");
        if (c.file) write("tracks.plist", plist(c.file));
        engine::LogCapture log;
        const engine::ValueVector* list = Database::i()->trackList();
        if (c.line) {
            EXPECT_EQ(list, nullptr);
            // Equality with a one-element vector also proves that the line was logged only once.
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->size(), c.size);
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(DatabaseTest, FilesAreFoundThroughTheSearchPaths) {
    // The file exists only below pack/, so finding it proves that the search path was used.
    fs::create_directories(root_ / "pack/res/data");
    std::ofstream(root_ / "pack/res/data/tracks.plist") << plist("<key>list</key><array><dict/></array>");
    engine::FileUtils::i().setSearchPaths({root_.string() + "/pack/"});
    const engine::ValueVector* list = Database::i()->trackList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 1u);
}

}  // namespace
