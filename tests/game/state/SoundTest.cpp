// The game's sound effects over the real mixer on the dummy driver: start-up lines, loading of
// every effect, no overlap of an effect with itself, the looping move effect, missing and
// broken files, and the sound switch of the settings.

#include "game/state/Sound.h"

#include <gtest/gtest.h>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "game/state/Settings.h"
#include "tests/engine/audio/TestSounds.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

using engine::audio::Channel;
using engine::audio::Result;
using namespace audiotest;

// Lengths of the fixture effects: the shot is long enough to be caught playing, the move loop
// is short so that it wraps around while a shot plays.
constexpr int kShotMs = 250;
constexpr int kMoveFrames = 2;  // about 52 ms of MP3

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        ASSERT_FALSE(dir_.path().empty());
        assetRoot_.emplace(dir_.path() + "assets/");
        engine::FileUtils::i().setWritablePath(dir_.path() + "writable/");
        std::filesystem::create_directories(dir_.path() + "writable/");
        Settings::resetForTests();
        Sound::resetForTests();
        for (const char* name :
             {"button_sound.wav", "shoot_reloading.wav", "hit.wav", "miss.wav", "Fuuu_GameOver.wav"})
            writeEffect(name, pcmWav(300));
        writeEffect("shoot.wav", pcmWav(kShotMs));
        writeEffect("applause.mp3", silentMp3(4));
        writeEffect("move.mp3", silentMp3(kMoveFrames));
    }
    void TearDown() override {
        Sound::resetForTests();
        Settings::resetForTests();
        assetRoot_.reset();
    }

    void writeEffect(const std::string& name, const std::string& bytes) {
        writeFile(dir_.path() + "assets/res/snd/" + name, bytes);
    }
    void removeEffect(const std::string& name) {
        std::filesystem::remove(dir_.path() + "assets/res/snd/" + name);
    }
    static bool playing(Sound::Id id) {
        const Channel* c = Sound::i()->getChannel(id);
        bool p = false;
        if (c) (void)c->isPlaying(p);
        return p;
    }
    static bool paused(Sound::Id id) {
        const Channel* c = Sound::i()->getChannel(id);
        bool p = false;
        if (c) (void)c->getPaused(p);
        return p;
    }
    static int channelsPlaying() {
        int n = -1;
        EXPECT_NE(Sound::i()->getSystem(), nullptr);
        if (Sound::i()->getSystem()) {
            EXPECT_EQ(Sound::i()->getSystem()->getChannelsPlaying(n), Result::Ok);
        }
        return n;
    }

    testsupport::TempDir dir_{false};
    engine::LogCapture log_;

private:
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

TEST_F(SoundTest, StartLogsTheVersionAndLoadsEveryEffectOnlyMoveLooping) {
    Sound& s = *Sound::i();
    ASSERT_NE(s.getSystem(), nullptr);
    unsigned version = 0;
    ASSERT_EQ(s.getSystem()->getVersion(version), Result::Ok);
    EXPECT_EQ(log_.lines(),
              std::vector<std::string>{"[II] FMOD created and initialized successfully (version: " +
                                       std::to_string(version) + ")"});
    for (int i = Sound::FxButton; i <= Sound::FxMove; ++i) {
        SCOPED_TRACE(i);
        const auto id = static_cast<Sound::Id>(i);
        EXPECT_TRUE(s.isLoaded(id));
        EXPECT_EQ(s.getChannel(id), nullptr);  // loaded, never played
    }
    EXPECT_EQ(channelsPlaying(), 0);
    EXPECT_EQ(Sound::getFullPath("res/snd/hit.wav"), "file:///android_asset/res/snd/hit.wav");
}

TEST_F(SoundTest, AnEffectNeverOverlapsItself) {
    Sound& s = *Sound::i();
    s.playFx(Sound::FxShot);
    ASSERT_TRUE(playing(Sound::FxShot));
    const Channel first = *s.getChannel(Sound::FxShot);
    float volume = 0.0f;
    EXPECT_EQ(first.getVolume(volume), Result::Ok);
    EXPECT_FLOAT_EQ(volume, 0.5f);

    s.playFx(Sound::FxShot);  // within the shot's length: dropped
    EXPECT_EQ(*s.getChannel(Sound::FxShot), first);
    EXPECT_EQ(channelsPlaying(), 1);
    s.playFx(Sound::FxHit);  // other effects play alongside
    EXPECT_EQ(channelsPlaying(), 2);

    ASSERT_TRUE(waitUntil([] { return !playing(Sound::FxShot); }));
    s.playFx(Sound::FxShot);  // after its end it plays again, on a new channel
    EXPECT_TRUE(playing(Sound::FxShot));
    EXPECT_NE(*s.getChannel(Sound::FxShot), first);
    EXPECT_FALSE(log_.contains("[EE]"));
}

TEST_F(SoundTest, MoveLoopsUntilStoppedAndPauseHoldsIt) {
    Sound& s = *Sound::i();
    s.playFx(Sound::FxMove);
    s.playFx(Sound::FxShot);  // a one-shot much longer than the move loop
    ASSERT_TRUE(waitUntil([] { return !playing(Sound::FxShot); }));
    EXPECT_TRUE(playing(Sound::FxMove));

    s.pauseFx(Sound::FxMove);
    EXPECT_TRUE(paused(Sound::FxMove));
    const Channel held = *s.getChannel(Sound::FxMove);
    s.playFx(Sound::FxMove);  // a paused effect still lasts: no second play
    EXPECT_EQ(*s.getChannel(Sound::FxMove), held);
    EXPECT_EQ(channelsPlaying(), 1);
    s.resumeFx(Sound::FxMove);
    EXPECT_FALSE(paused(Sound::FxMove));
    EXPECT_TRUE(playing(Sound::FxMove));

    s.stopFx(Sound::FxMove);
    EXPECT_FALSE(playing(Sound::FxMove));
    EXPECT_EQ(channelsPlaying(), 0);
}

TEST_F(SoundTest, MissingFileIsRetriedAndLoggedOnEveryPlay) {
    removeEffect("hit.wav");
    Sound& s = *Sound::i();
    // The line names the file on this machine, then the game's asset URL.
    const std::string notFound = "[EE] Sound file not found: " + dir_.path() +
                                 "assets/res/snd/hit.wav (file:///android_asset/res/snd/hit.wav)";
    const std::string creating =
        "[EE] Error of FMOD sound creating: " + std::to_string(engine::audio::code(Result::FileNotFound));
    EXPECT_EQ(log_.count(notFound), 1);
    EXPECT_EQ(log_.count(creating), 1);
    EXPECT_FALSE(s.isLoaded(Sound::FxHit));

    s.playFx(Sound::FxHit);
    s.playFx(Sound::FxHit);
    EXPECT_EQ(log_.count(notFound), 3);
    EXPECT_EQ(log_.count(creating), 3);
    s.stopFx(Sound::FxHit);  // not loaded: nothing to do, nothing logged
    s.pauseFx(Sound::FxHit);
    EXPECT_EQ(log_.lines().size(), 7u);  // the start line and three pairs
    s.playFx(Sound::FxButton);           // the game goes on
    EXPECT_TRUE(playing(Sound::FxButton));

    writeEffect("hit.wav", pcmWav(200));  // the file turns up: the next play loads and plays it
    s.playFx(Sound::FxHit);
    EXPECT_TRUE(s.isLoaded(Sound::FxHit));
    EXPECT_TRUE(playing(Sound::FxHit));
    EXPECT_EQ(log_.count(creating), 3);
}

TEST_F(SoundTest, BrokenFileIsLoggedWithItsNameAndTheFormatCode) {
    writeEffect("applause.mp3", "ID3 but nothing after it");
    Sound& s = *Sound::i();
    EXPECT_EQ(log_.count("[EE] Can't decode sound file " + dir_.path() + "assets/res/snd/applause.mp3: "), 1);
    EXPECT_EQ(log_.count("[EE] Error of FMOD sound creating: " +
                         std::to_string(engine::audio::code(Result::BadFormat))),
              1);
    EXPECT_FALSE(s.isLoaded(Sound::FxApplause));
    EXPECT_TRUE(s.isLoaded(Sound::FxMiss));
}

TEST_F(SoundTest, DisabledEffectsNeitherLoadNorPlayNorControl) {
    removeEffect("miss.wav");
    Sound& s = *Sound::i();
    s.playFx(Sound::FxMove);
    ASSERT_TRUE(playing(Sound::FxMove));
    Settings::i()->setSoundEnabled(false);
    log_.clear();

    writeEffect("miss.wav", pcmWav(200));
    s.playFx(Sound::FxMiss);
    EXPECT_FALSE(s.isLoaded(Sound::FxMiss));  // not even loaded
    s.playFx(Sound::FxShot);
    EXPECT_EQ(s.getChannel(Sound::FxShot), nullptr);
    // Switching off does not stop what already plays, and blocks stop and pause.
    s.stopFx(Sound::FxMove);
    s.pauseFx(Sound::FxMove);
    EXPECT_TRUE(playing(Sound::FxMove));
    EXPECT_FALSE(paused(Sound::FxMove));
    EXPECT_EQ(channelsPlaying(), 1);
    EXPECT_TRUE(log_.lines().empty());

    Settings::i()->setSoundEnabled(true);
    s.stopFx(Sound::FxMove);
    EXPECT_FALSE(playing(Sound::FxMove));
    s.playFx(Sound::FxMiss);
    EXPECT_TRUE(playing(Sound::FxMiss));
}

TEST_F(SoundTest, WithoutAnAudioDriverTheStartFailsAndPlaysAreQuiet) {
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        (void)Sound::i();
    }
    EXPECT_EQ(Sound::i()->getSystem(), nullptr);
    EXPECT_EQ(
        log_.count("[EE] Error of FMOD creation: " + std::to_string(engine::audio::code(Result::NoDriver))),
        1);
    EXPECT_EQ(log_.count(Sound::kSilentLine), 1) << "told once that the game goes on silently";
    const size_t lines = log_.lines().size();
    Sound::i()->playFx(Sound::FxButton);
    Sound::i()->stopFx(Sound::FxButton);
    EXPECT_FALSE(Sound::i()->isLoaded(Sound::FxButton));
    EXPECT_EQ(log_.lines().size(), lines);
}

TEST_F(SoundTest, ABusyDeviceFailsTheInitialisation) {
    std::unique_ptr<engine::audio::System> other;
    ASSERT_EQ(engine::audio::System::create(other), Result::Ok);
    ASSERT_EQ(other->init(4), Result::Ok);
    Sound& s = *Sound::i();
    EXPECT_EQ(s.getSystem(), nullptr);
    EXPECT_EQ(log_.count("[EE] Error of FMOD initialization: " +
                         std::to_string(engine::audio::code(Result::DeviceBusy))),
              1);
    EXPECT_EQ(log_.count("[II]"), 1);
    EXPECT_EQ(log_.count(Sound::kSilentLine), 1);
    s.playFx(Sound::FxShot);
    EXPECT_FALSE(s.isLoaded(Sound::FxShot));
}

}  // namespace
