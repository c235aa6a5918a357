// The music over the shipped loops on the dummy audio driver: which loop sounds for the screen
// on top, the switch applied at once, the pause in the background, and a missing file.

#include "game/state/Music.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/Channel.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

const std::string kRes = FROSTVALE_RES_DIR;
using Loop = Music::Loop;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        Settings::resetForTests();
        Music::resetForTests();
        Sound::resetForTests();
    }
    void TearDown() override {
        Music::resetForTests();
        Sound::resetForTests();
        Settings::resetForTests();
        root_.reset();
    }
    Music& music() { return *Music::i(); }

    testsupport::TempDir home_;
    std::optional<testsupport::AssetRootScope> root_;
};

TEST_F(MusicTest, PlaysTheWantedLoopAndKeepsItAcrossScreensThatWantTheSame) {
    EXPECT_EQ(music().sounding(), Loop::None);
    music().play(Loop::Menu);
    EXPECT_EQ(music().sounding(), Loop::Menu);
    int playing = 0;
    ASSERT_EQ(Sound::i()->getSystem()->getChannelsPlaying(playing), engine::audio::Result::Ok);
    EXPECT_EQ(playing, 1);
    music().play(Loop::Menu);  // another menu screen: the same play goes on
    ASSERT_EQ(Sound::i()->getSystem()->getChannelsPlaying(playing), engine::audio::Result::Ok);
    EXPECT_EQ(playing, 1);
    music().play(Loop::Race);
    EXPECT_EQ(music().sounding(), Loop::Race);
    ASSERT_EQ(Sound::i()->getSystem()->getChannelsPlaying(playing), engine::audio::Result::Ok);
    EXPECT_EQ(playing, 1);
    music().play(Loop::None);
    EXPECT_EQ(music().sounding(), Loop::None);
}

TEST_F(MusicTest, TheSwitchStopsAndStartsTheMusicAtOnce) {
    music().play(Loop::Race);
    Settings::i()->setMusicEnabled(false);
    EXPECT_EQ(music().sounding(), Loop::Race);  // until the change is applied
    music().refresh();
    EXPECT_EQ(music().sounding(), Loop::None);
    music().play(Loop::Menu);  // screens change while it is off: nothing sounds
    EXPECT_EQ(music().sounding(), Loop::None);
    Settings::i()->setMusicEnabled(true);
    music().refresh();
    EXPECT_EQ(music().sounding(), Loop::Menu);
}

TEST_F(MusicTest, TheBackgroundPausesTheLoopAndTheForegroundResumesIt) {
    music().play(Loop::Menu);
    music().setBackground(true);
    EXPECT_EQ(music().sounding(), Loop::None);
    music().play(Loop::Race);  // the screen changed on the way out
    EXPECT_EQ(music().sounding(), Loop::None);
    music().setBackground(false);
    EXPECT_EQ(music().sounding(), Loop::Race);
}

TEST_F(MusicTest, AMissingLoopStaysSilentAndIsTriedAgain) {
    root_.emplace(home_.path());  // no res/ here
    music().play(Loop::Menu);
    EXPECT_EQ(music().sounding(), Loop::None);
    root_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
    music().play(Loop::Menu);
    EXPECT_EQ(music().sounding(), Loop::Menu);
}

}  // namespace
