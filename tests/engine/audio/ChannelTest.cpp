// Plays on the dummy driver, which consumes samples in real time: one-shots end after their
// length, loops run until stopped, paused plays wait, volumes stick to their play, and a handle
// from an old play never reaches the sound that now uses its mixer channel.

#include <cmath>

#include "tests/engine/audio/AudioFixture.h"

using namespace audiotest;

namespace {

using AudioChannelTest = AudioFixture;

TEST_F(AudioChannelTest, OneShotPlaysThenEndsAndItsHandleTurnsHarmless) {
    Channel c = play(wavSound(200, kOneShot));
    EXPECT_TRUE(playing(c));
    EXPECT_EQ(channelsPlaying(), 1);
    ASSERT_TRUE(waitUntil([&] { return !playing(c); }));
    EXPECT_EQ(channelsPlaying(), 0);

    // Ended, channel not yet reused: every call is a harmless Ok that starts nothing again.
    bool p = true;
    EXPECT_EQ(c.isPlaying(p), Result::Ok);
    EXPECT_FALSE(p);
    EXPECT_EQ(c.setPaused(false), Result::Ok);
    EXPECT_EQ(c.setVolume(0.25f), Result::Ok);
    EXPECT_EQ(c.stop(), Result::Ok);
    EXPECT_FALSE(playing(c));
    EXPECT_EQ(channelsPlaying(), 0);
}

TEST_F(AudioChannelTest, LoopingStreamPlaysUntilStopped) {
    Channel loop = play(wavSound(40, kLooping));
    Channel reference = play(wavSound(150, kOneShot));  // longer than three passes of the loop
    ASSERT_TRUE(waitUntil([&] { return !playing(reference); }));
    EXPECT_TRUE(playing(loop));
    EXPECT_EQ(loop.stop(), Result::Ok);
    EXPECT_FALSE(playing(loop));
    EXPECT_EQ(channelsPlaying(), 0);
}

TEST_F(AudioChannelTest, PausedPlayWaitsAndResumesWhereItWas) {
    // Long enough that a loaded machine cannot finish it before the pause lands.
    Channel c = play(wavSound(600, kOneShot));
    ASSERT_EQ(c.setPaused(true), Result::Ok);
    EXPECT_TRUE(paused(c));
    Channel reference = play(wavSound(300, kOneShot));  // ends well after c would have
    ASSERT_TRUE(waitUntil([&] { return !playing(reference); }));
    EXPECT_TRUE(playing(c));  // a paused play lasts
    EXPECT_TRUE(paused(c));
    EXPECT_EQ(channelsPlaying(), 1);

    ASSERT_EQ(c.setPaused(false), Result::Ok);
    EXPECT_FALSE(paused(c));
    EXPECT_TRUE(waitUntil([&] { return !playing(c); }));
}

TEST_F(AudioChannelTest, VolumeIsClampedAndBelongsToOnePlay) {
    Sound s = wavSound(200, kLooping);
    Channel first = play(s);
    float v = -1.0f;
    EXPECT_EQ(first.getVolume(v), Result::Ok);
    EXPECT_FLOAT_EQ(v, 1.0f);
    const struct {
        float set;
        float read;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(first.setVolume(c.set), Result::Ok);
        EXPECT_EQ(first.getVolume(v), Result::Ok);
        EXPECT_FLOAT_EQ(v, c.read);
    }
    EXPECT_EQ(first.setVolume(std::nanf("")), Result::InvalidParam);
    EXPECT_EQ(first.getVolume(v), Result::Ok);
    EXPECT_FLOAT_EQ(v, 0.25f);
    // The same sound on another channel starts at full volume.
    Channel second = play(s);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.getVolume(v), Result::Ok);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(AudioChannelTest, EmptyHandleIsInvalid) {
    Channel c;
    bool p = true;
    float v = 1.0f;
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(c.isPlaying(p), Result::InvalidHandle);
    EXPECT_FALSE(p);
    EXPECT_EQ(c.getVolume(v), Result::InvalidHandle);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(c.stop(), Result::InvalidHandle);
    EXPECT_EQ(c.setPaused(true), Result::InvalidHandle);
    EXPECT_EQ(c.setVolume(0.5f), Result::InvalidHandle);
}

// One mixer channel, so every new play reuses it.
class AudioChannelReuseTest : public AudioFixture {
protected:
    int channels() const override { return 1; }
};

TEST_F(AudioChannelReuseTest, StaleHandleNeverControlsTheNextSound) {
    Sound a = wavSound(300, kLooping);
    Sound b = wavSound(400, kLooping);
    Channel old = play(a);
    ASSERT_EQ(old.stop(), Result::Ok);
    Channel current = play(b);
    ASSERT_TRUE(playing(current));

    bool p = true;
    EXPECT_EQ(old.isPlaying(p), Result::InvalidHandle);
    EXPECT_FALSE(p);
    EXPECT_EQ(old.getPaused(p), Result::InvalidHandle);
    EXPECT_EQ(old.setPaused(true), Result::InvalidHandle);
    EXPECT_EQ(old.setVolume(0.0f), Result::InvalidHandle);
    EXPECT_EQ(old.stop(), Result::InvalidHandle);
    float v = 0.0f;
    EXPECT_EQ(current.getVolume(v), Result::Ok);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FALSE(paused(current));
    EXPECT_TRUE(playing(current));
}

TEST_F(AudioChannelReuseTest, HandleOfAPlayThatEndedByItselfIsStaleOnceTheChannelIsReused) {
    Channel old = play(wavSound(40, kOneShot));
    ASSERT_TRUE(waitUntil([&] { return !playing(old); }));
    Channel current = play(wavSound(300, kOneShot));
    EXPECT_EQ(old.stop(), Result::InvalidHandle);
    EXPECT_TRUE(playing(current));
}

TEST_F(AudioChannelReuseTest, BusyChannelsRefuseANewPlayPausedOnesToo) {
    Sound s = wavSound(300, kLooping);
    Channel c = play(s);
    ASSERT_EQ(c.setPaused(true), Result::Ok);
    Channel refused = c;
    EXPECT_EQ(system_->playSound(s, refused), Result::NoFreeChannel);
    EXPECT_TRUE(refused.isNull());
    EXPECT_TRUE(paused(c));
}

}  // namespace
