// The player's switches: defaults of a fresh installation, one file written by every change,
// atomic replacement, and reading files written by earlier runs.

#include "game/state/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

using engine::Value;
using engine::ValueMap;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        ASSERT_FALSE(dir_.path().empty());
        Settings::resetForTests();
    }
    void TearDown() override {
        Settings::resetForTests();
        engine::FileUtils::setWriteFaultForTests(std::nullopt);
    }
    std::string path() const { return dir_.path() + "settings.plist"; }
    void writeSettings(const ValueMap& map) { ASSERT_TRUE(engine::plist::writeFile(Value(map), path())); }
    std::optional<ValueMap> onDisk() const {
        auto text = engine::FileUtils::readFile(path());
        if (!text) return std::nullopt;
        return engine::plist::parseMap(*text, path());
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    /// The settings as the next start of the game reads them.
    Settings& restart() {
        Settings::resetForTests();
        return *Settings::i();
    }

    testsupport::TempDir dir_;  // the writable folder
    engine::LogCapture log_;
};

TEST_F(SettingsTest, FreshInstallationHasEverySwitchOnAndWritesNothing) {
    Settings& s = *Settings::i();
    EXPECT_TRUE(s.isSoundEnabled());
    EXPECT_TRUE(s.isQuestEnabled());
    EXPECT_TRUE(s.getBoolValue("music_enabled", true));
    EXPECT_FALSE(s.getBoolValue("music_enabled", false));  // absent: the caller's default
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SettingsTest, EachChangeWritesTheFileWithOnlyTheKeysSet) {
    Settings::i()->setSoundEnabled(false);
    ValueMap expected{{"sound_enabled", Value(false)}};
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(onDisk()->at("sound_enabled").getType(), Value::Type::Boolean);
    EXPECT_FALSE(Settings::i()->isSoundEnabled());
    EXPECT_TRUE(Settings::i()->isQuestEnabled());
    EXPECT_TRUE(Settings::i()->getBoolValue("music_enabled", true));

    Settings::i()->setMusicEnabled(false);
    Settings::i()->setQuestEnabled(false);
    Settings::i()->setSoundEnabled(true);
    expected = {
        {"sound_enabled", Value(true)}, {"music_enabled", Value(false)}, {"quest_enabled", Value(false)}};
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(files(), std::vector<std::string>{"settings.plist"});  // no temporary file left

    Settings& again = restart();
    EXPECT_TRUE(again.isSoundEnabled());
    EXPECT_FALSE(again.isQuestEnabled());
    EXPECT_FALSE(again.getBoolValue("music_enabled", true));
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFileWholeAndTheNewValueInMemory) {
    Settings::i()->setMusicEnabled(false);
    const auto before = engine::FileUtils::readFile(path());
    ASSERT_TRUE(before);

    engine::FileUtils::setWriteFaultForTests(10);  // the disk fills up after 10 bytes
    Settings::i()->setQuestEnabled(false);
    EXPECT_EQ(engine::FileUtils::readFile(path()), before);
    EXPECT_EQ(files(), std::vector<std::string>{"settings.plist"});
    EXPECT_FALSE(Settings::i()->isQuestEnabled());
    EXPECT_EQ(log_.count("[EE] Can't write " + path()), 1);  // the engine's line, nothing more
    EXPECT_EQ(log_.lines().size(), 1u);

    engine::FileUtils::setWriteFaultForTests(std::nullopt);
    Settings::i()->setSoundEnabled(true);  // the next change writes everything held in memory
    const ValueMap expected{
        {"music_enabled", Value(false)}, {"quest_enabled", Value(false)}, {"sound_enabled", Value(true)}};
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(SettingsTest, StoredValuesAreReadByTheirConversionToBoolean) {
    writeSettings({{"music_enabled", Value(false)},
                   {"sound_enabled", Value("0")},
                   {"quest_enabled", Value(1)},
                   {"other", Value("false")}});
    Settings& s = *Settings::i();
    EXPECT_FALSE(s.getBoolValue("music_enabled", true));
    EXPECT_FALSE(s.isSoundEnabled());
    EXPECT_TRUE(s.isQuestEnabled());
    EXPECT_FALSE(s.getBoolValue("other", true));

    // A change replaces a value of another kind and keeps keys it does not know.
    s.setSoundEnabled(true);
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->at("sound_enabled"), Value(true));
    EXPECT_EQ(onDisk()->at("other"), Value("false"));
}

TEST_F(SettingsTest, TheFileIsReadOnceAtTheFirstUse) {
    writeSettings({{"quest_enabled", Value(false)}});
    EXPECT_FALSE(Settings::i()->isQuestEnabled());
    writeSettings({{"quest_enabled", Value(true)}});
    EXPECT_FALSE(Settings::i()->isQuestEnabled());
    EXPECT_TRUE(restart().isQuestEnabled());
}

// Like the profile: an unreadable file is kept for recovery and never replaced by a change.
TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideAndTheFirstChangeDoesNotReplaceIt) {
    for (const char* text : {"not a property list", "<plist><array><true/></array></plist>"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(dir_.write("settings.plist", text));
        log_.clear();
        Settings& s = restart();
        EXPECT_TRUE(s.isSoundEnabled());
        EXPECT_TRUE(s.isQuestEnabled());
        EXPECT_TRUE(s.getBoolValue("music_enabled", true));
        ASSERT_FALSE(s.keptAs().empty());
        EXPECT_EQ(s.keptAs().rfind(path() + ".bad-", 0), 0u) << s.keptAs();
        EXPECT_EQ(engine::FileUtils::readFile(s.keptAs()).value_or(""), text);
        EXPECT_EQ(log_.count("[EE]"), 2);  // the reader's line, then where the file was kept
        EXPECT_TRUE(log_.contains("[EE] Can't read the settings " + path() + "; kept them as " + s.keptAs()));

        s.setSoundEnabled(false);  // the first change writes a fresh file beside the kept one
        EXPECT_EQ(engine::FileUtils::readFile(s.keptAs()).value_or(""), text);
        EXPECT_FALSE(restart().isSoundEnabled());
        std::remove(Settings::i()->keptAs().c_str());
    }
}

}  // namespace
