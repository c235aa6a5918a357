#pragma once
// A started and initialised System over an asset root of the test's own, with a captured log.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/System.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/engine/audio/TestSounds.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/TempDir.h"

namespace audiotest {

using engine::audio::Channel;
using engine::audio::Mode;
using engine::audio::Result;
using engine::audio::Sound;
using engine::audio::System;

inline constexpr Mode kOneShot = engine::audio::kCreateStream | engine::audio::kLoopOff;
inline constexpr Mode kLooping = engine::audio::kCreateStream | engine::audio::kLoopNormal;

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        ASSERT_FALSE(dir_.path().empty());
        assetRoot_.emplace(dir_.path() + "assets/");
        ASSERT_EQ(System::create(system_), Result::Ok);
        ASSERT_EQ(system_->init(channels()), Result::Ok);
    }
    void TearDown() override {
        system_.reset();
        assetRoot_.reset();
    }
    /// Mixer channels of the system under test.
    virtual int channels() const { return 32; }

    /// Writes bytes as the asset name ("res/snd/x.wav") and returns its asset URL.
    std::string asset(const std::string& name, const std::string& bytes) {
        writeFile(dir_.path() + "assets/" + name, bytes);
        return "file:///android_asset/" + name;
    }
    /// A sound of a WAV lasting milliseconds, made with mode; fails the test when it cannot load.
    Sound wavSound(int milliseconds, Mode mode) {
        Sound s;
        EXPECT_EQ(system_->createSound(
                      asset("snd/" + std::to_string(milliseconds) + ".wav", pcmWav(milliseconds)), mode, s),
                  Result::Ok);
        return s;
    }
    Channel play(const Sound& s) {
        Channel c;
        EXPECT_EQ(system_->playSound(s, c), Result::Ok);
        return c;
    }
    static bool playing(const Channel& c) {
        bool p = false;
        (void)c.isPlaying(p);
        return p;
    }
    static bool paused(const Channel& c) {
        bool p = false;
        (void)c.getPaused(p);
        return p;
    }
    int channelsPlaying() const {
        int n = -1;
        EXPECT_EQ(system_->getChannelsPlaying(n), Result::Ok);
        return n;
    }

    testsupport::TempDir dir_{false};
    engine::LogCapture log_;
    std::unique_ptr<System> system_;

private:
    std::optional<testsupport::AssetRootScope> assetRoot_;
};

}  // namespace audiotest
