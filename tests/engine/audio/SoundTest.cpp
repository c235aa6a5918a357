// Sound handles: release frees the samples and stops their plays; close turns every handle
// stale, also against sounds made after a new init in the same slots.

#include "tests/engine/audio/AudioFixture.h"

using namespace audiotest;

namespace {

using AudioSoundTest = AudioFixture;

TEST_F(AudioSoundTest, ReleaseStopsItsPlaysAndStalesEveryCopy) {
    Sound s = wavSound(300, kLooping);
    Sound copy = s;
    Channel c = play(s);
    Channel other = play(wavSound(400, kLooping));
    ASSERT_EQ(s.release(), Result::Ok);
    EXPECT_FALSE(playing(c));
    EXPECT_TRUE(playing(other));  // only the plays of the released sound stop

    unsigned length = 1;
    int subSounds = 1;
    Channel again;
    EXPECT_EQ(copy.getLength(length), Result::InvalidHandle);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(copy.getNumSubSounds(subSounds), Result::InvalidHandle);
    EXPECT_EQ(system_->playSound(copy, again), Result::InvalidHandle);
    EXPECT_EQ(copy.release(), Result::InvalidHandle);
    EXPECT_EQ(Sound().release(), Result::InvalidHandle);

    // The freed slot takes the next sound; the old handles still name nothing.
    Sound next = wavSound(100, kOneShot);
    EXPECT_EQ(s.getLength(length), Result::InvalidHandle);
    EXPECT_EQ(next.getLength(length), Result::Ok);
    EXPECT_NEAR(length, 100u, 1u);
}

TEST_F(AudioSoundTest, CloseStalesHandlesAcrossANewInit) {
    Sound s = wavSound(300, kLooping);
    Channel c = play(s);
    ASSERT_EQ(system_->close(), Result::Ok);
    ASSERT_EQ(system_->init(4), Result::Ok);
    Sound fresh = wavSound(300, kLooping);  // same slot, same mixer channel as before
    Channel freshPlay = play(fresh);

    Channel again;
    unsigned length = 0;
    EXPECT_EQ(system_->playSound(s, again), Result::InvalidHandle);
    EXPECT_EQ(s.getLength(length), Result::InvalidHandle);
    EXPECT_EQ(c.stop(), Result::InvalidHandle);
    EXPECT_TRUE(playing(freshPlay));
}

}  // namespace
