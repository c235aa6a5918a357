// The system's life (create, init, close, release), the one-device rule, and sound creation:
// path resolution, mode bits and the failure codes with their log lines; decodes ahead.

#include <chrono>
#include <thread>

#include "tests/engine/audio/AudioFixture.h"

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

using AudioSystemTest = AudioFixture;

// The first expectations lean on the fixture handing over system_ already initialised, so init(32)
// here is a second one. Later steps pass the device back and forth between two systems, so their
// order matters: each success depends on the close or release just before it.
TEST_F(AudioSystemTest, ReportsItsVersionAndRefusesASecondInitOrASecondDevice) {
    unsigned version = 0;
    EXPECT_EQ(system_->getVersion(version), Result::Ok);
    // The two lower fields are dropped by the integer division: 2.6.3 would arrive as 20603 and
    // give 2.
    EXPECT_EQ(version / 10000, 2u);  // SDL2_mixer 2.x as major * 10000 + minor * 100 + patch
    EXPECT_EQ(system_->init(32), Result::AlreadyInitialised);

    // Creating a second system succeeds while the first holds the device; only init competes for
    // it.
    std::unique_ptr<System> other;
    ASSERT_EQ(System::create(other), Result::Ok);
    EXPECT_EQ(other->init(32), Result::DeviceBusy);
    EXPECT_EQ(system_->close(), Result::Ok);
    EXPECT_EQ(other->init(8), Result::Ok);  // the device is free again
    EXPECT_EQ(system_->init(8), Result::DeviceBusy);
    // Released without a close first, so release itself has to give the device back for the init
    // below to succeed.
    EXPECT_EQ(other->release(), Result::Ok);
    EXPECT_EQ(system_->init(8), Result::Ok);
}

TEST_F(AudioSystemTest, ChannelCountOutsideItsRangeIsInvalid) {
    ASSERT_EQ(system_->close(), Result::Ok);
    // Two counts below the range and the first one above it. Each refused init must leave the
    // system uninitialised, or the following call would answer AlreadyInitialised instead.
    for (int count : {0, -1, System::kMaxChannels + 1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(system_->init(count), Result::InvalidParam);
    }
    EXPECT_EQ(system_->init(System::kMaxChannels), Result::Ok);
}

TEST_F(AudioSystemTest, EveryCallBeforeInitOrAfterCloseIsNoSystem) {
    // Made while the system still runs, so playSound below gets a handle that was once real. The
    // expected NoSystem shows that the missing init is reported ahead of the handle made stale by
    // close.
    Sound kept = wavSound(50, kOneShot);
    ASSERT_EQ(system_->close(), Result::Ok);
    EXPECT_EQ(system_->close(), Result::Ok);  // closing twice is harmless

    Sound s;
    Channel c;
    // Starts at -1 so that the 0 expected below proves the out value is written even when the call
    // fails.
    int count = -1;
    EXPECT_EQ(system_->createSound(asset("a.wav", pcmWav(50)), kOneShot, s), Result::NoSystem);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(system_->playSound(kept, c), Result::NoSystem);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(system_->getChannelsPlaying(count), Result::NoSystem);
    EXPECT_EQ(count, 0);
}

TEST_F(AudioSystemTest, AfterReleaseEveryCallIsInvalidHandle) {
    Sound s = wavSound(50, kLooping);
    // A looping play cannot run out by itself, so the check that it is playing does not race the
    // 50 ms length of the sound.
    Channel c = play(s);
    ASSERT_TRUE(playing(c));
    EXPECT_EQ(system_->release(), Result::Ok);

    unsigned version = 7;
    Sound made;
    Channel played;
    int count = -1;
    EXPECT_EQ(system_->release(), Result::InvalidHandle);
    EXPECT_EQ(system_->close(), Result::InvalidHandle);
    // Release is final: after close an init would bring the system back, here it is refused like
    // the other calls.
    EXPECT_EQ(system_->init(32), Result::InvalidHandle);
    EXPECT_EQ(system_->getVersion(version), Result::InvalidHandle);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(system_->createSound(asset("a.wav", pcmWav(50)), kOneShot, made), Result::InvalidHandle);
    EXPECT_EQ(system_->playSound(s, played), Result::InvalidHandle);
    EXPECT_EQ(system_->getChannelsPlaying(count), Result::InvalidHandle);

    // Handles outlive the system safely, also once it is destroyed.
    system_.reset();
    // Starts as true so that the false expected below can only come from isPlaying resetting its
    // out value on failure.
    bool p = true;
    unsigned length = 1;
    EXPECT_EQ(c.isPlaying(p), Result::InvalidHandle);
    EXPECT_FALSE(p);
    EXPECT_EQ(c.stop(), Result::InvalidHandle);
    EXPECT_EQ(s.getLength(length), Result::InvalidHandle);
    EXPECT_EQ(s.release(), Result::InvalidHandle);
}

TEST_F(AudioSystemTest, WithoutAnAudioDriverCreationFailsWithOneLine) {
    system_.reset();  // the audio subsystem stops with the last system
    // Set after the old system is gone and before the new one is created, because SDL picks its
    // driver when the audio subsystem starts. The guard puts the variable back at the end of the
    // test, so later fixtures get their usual driver.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::unique_ptr<System> s;
    EXPECT_EQ(System::create(s), Result::NoDriver);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(log_.count("[EE] No audio driver: "), 1);
}

TEST_F(AudioSystemTest, SoundsResolveAssetUrlsSearchPathsAndPlainPaths) {
    const std::string url = asset("res/snd/hit.wav", pcmWav(60));
    writeFile(dir_.path() + "assets/extra/jump.wav", pcmWav(60));
    // jump.wav lies only in assets/extra, so its URL, which names no folder, can be found only
    // through this search path.
    engine::FileUtils::i().setSearchPaths({"extra"});
    writeFile(dir_.path() + "outside.wav", pcmWav(60));

    // Four ways to name a file: an asset URL that matches directly, one that needs the search
    // path, a relative name without the URL prefix, and an absolute path outside the asset folder.
    for (const std::string& path : {url, std::string("file:///android_asset/jump.wav"),
                                    std::string("res/snd/hit.wav"), dir_.path() + "outside.wav"}) {
        SCOPED_TRACE(path);
        Sound s;
        ASSERT_EQ(system_->createSound(path, kOneShot, s), Result::Ok);
        int subSounds = -1;
        unsigned length = 0;
        EXPECT_EQ(s.getNumSubSounds(subSounds), Result::Ok);
        EXPECT_EQ(subSounds, 0);
        EXPECT_EQ(s.getLength(length), Result::Ok);
        // 60 ms at 22050 samples per second is 1323 samples; the tolerance of 1 ms allows for
        // rounding.
        EXPECT_NEAR(length, 60u, 1u);
        // Starts as a copy of a valid sound, so the null check below proves that a refused
        // getSubSound empties its out handle. With no sub-sounds, even index 0 is out of range.
        Sound sub = s;
        EXPECT_EQ(s.getSubSound(0, sub), Result::InvalidParam);
        EXPECT_TRUE(sub.isNull());
    }
    // Candidates that miss on the way to a match must not be logged as errors.
    EXPECT_FALSE(log_.contains("[EE]"));
}

TEST_F(AudioSystemTest, Mp3FilesDecode) {
    Sound s;
    ASSERT_EQ(system_->createSound(asset("res/snd/move.mp3", silentMp3(20)), kLooping, s), Result::Ok);
    unsigned length = 0;
    bool loop = false;
    EXPECT_EQ(s.getLength(length), Result::Ok);
    // 20 * 1152 = 23040 samples, and 23040 * 1000 / 44100 truncates to 522 ms.
    EXPECT_EQ(length, 20u * 1152u * 1000u / 44100u);
    EXPECT_EQ(s.getLoop(loop), Result::Ok);
    EXPECT_TRUE(loop);
}

TEST_F(AudioSystemTest, FailedCreationsReturnTheirCodeAndNameTheFileOnce) {
    writeFile(dir_.path() + "secret.wav", pcmWav(20));  // beside the asset root, not in it
    struct Case {
        const char* what;
        std::string path;
        Mode mode;
        Result expected;
        std::string logged;  // the one line, "" for none
    };
    const std::string assets = dir_.path() + "assets/";
    // The asset() calls write their files while this table is built, so the files are in place
    // before the first case runs.
    const Case cases[] = {
        {"missing", "file:///android_asset/res/snd/none.wav", kOneShot, Result::FileNotFound,
         "[EE] Sound file not found: " + assets +
             "res/snd/none.wav (file:///android_asset/res/snd/none.wav)"},
        {"escapes the assets", "file:///android_asset/../secret.wav", kOneShot, Result::FileNotFound,
         "[EE] Sound file not found: file:///android_asset/../secret.wav (outside the asset folder)"},
        {"absolute asset name", "file:///android_asset/" + dir_.path() + "secret.wav", kOneShot,
         Result::FileNotFound,
         "[EE] Sound file not found: file:///android_asset/" + dir_.path() +
             "secret.wav (outside the asset folder)"},
        {"not audio", asset("junk.wav", "this is a text file, not a sound at all\n"), kOneShot,
         Result::BadFormat, "[EE] Can't decode sound file " + assets + "junk.wav: "},
        {"unknown encoding", asset("odd.wav", unknownEncodingWav()), kOneShot, Result::BadFormat,
         "[EE] Can't decode sound file " + assets + "odd.wav: "},
        {"empty", asset("empty.mp3", ""), kOneShot, Result::BadFormat,
         "[EE] Can't decode sound file " + assets + "empty.mp3: "},
        {"both loop bits", asset("a.wav", pcmWav(20)), engine::audio::kLoopOff | engine::audio::kLoopNormal,
         Result::InvalidParam, ""},
        {"unknown bit", asset("a.wav", pcmWav(20)), 0x4, Result::InvalidParam, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the line count below belongs to this creation alone.
        log_.clear();
        Sound s = wavSound(10, kOneShot);  // out is emptied even when it held a sound
        EXPECT_EQ(system_->createSound(c.path, c.mode, s), c.expected);
        EXPECT_TRUE(s.isNull());
        const auto lines = log_.lines();
        // Bad mode bits are the caller's mistake and are told by the result only, without a log
        // line.
        if (c.logged.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 is a prefix test. The decode cases list the line only up to
            // its colon, which leaves the decoder's own reason open.
            EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << lines[0];
        }
    }
    // The system goes on: a good file still loads and plays.
    EXPECT_TRUE(playing(play(wavSound(200, kOneShot))));
}

// Decodes ahead run on threads of their own (the suite runs under ThreadSanitizer).
class AudioPrepareTest : public AudioFixture {};

TEST_F(AudioPrepareTest, APreparedSoundIsDecodedAheadAndTakenByTheNextCreation) {
    const std::string music = asset("res/snd/music.mp3", silentMp3(40));
    ASSERT_EQ(system_->prepareSound(music), Result::Ok);
    EXPECT_EQ(system_->prepareSound(music), Result::Ok) << "already under way: nothing more";
    // Gives up after 2000 sleeps of at least 1 ms, so a decode that never ends fails the assertion
    // below instead of hanging the suite.
    for (int i = 0; i < 2000 && !system_->isPrepared(music); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(system_->isPrepared(music));
    writeFile(dir_.path() + "assets/res/snd/music.mp3", "");  // only the decode ahead has the samples now

    Sound s;
    ASSERT_EQ(system_->createSound(music, kLooping, s), Result::Ok);
    unsigned length = 0;
    EXPECT_EQ(s.getLength(length), Result::Ok);
    EXPECT_EQ(length, 40u * 1152u * 1000u / 44100u);
    EXPECT_FALSE(system_->isPrepared(music));
    EXPECT_EQ(system_->createSound(music, kLooping, s), Result::BadFormat)
        << "taken once; the file is read again";

    log_.clear();
    // Ok means only that the decode was started. The creation follows without a wait, so it must
    // give the same answer whether or not the decode has finished.
    ASSERT_EQ(system_->prepareSound(asset("junk.wav", "not a sound\n")), Result::Ok);
    EXPECT_EQ(system_->createSound("file:///android_asset/junk.wav", kOneShot, s), Result::BadFormat);
    ASSERT_EQ(log_.lines().size(), 1u) << "the failure is the creation's, logged once";
    EXPECT_EQ(log_.lines()[0].rfind("[EE] Can't decode sound file", 0), 0u);
    // A missing file is noticed in the call itself, before any decode starts, and comes back as a
    // result.
    EXPECT_EQ(system_->prepareSound("file:///android_asset/none.mp3"), Result::FileNotFound);
    EXPECT_TRUE(log_.lines().size() == 1u) << "a missing file is the creation's to report";

    // No wait for isPrepared here: close has to cope with a decode that may still be running.
    ASSERT_EQ(system_->prepareSound(music), Result::Ok);
    EXPECT_EQ(system_->close(), Result::Ok) << "waits for the decode under way and frees it";
    EXPECT_EQ(system_->prepareSound(music), Result::NoSystem);
}

TEST_F(AudioSystemTest, ResultNamesFollowTheCodeTable) {
    EXPECT_STREQ(engine::audio::resultName(Result::Ok), "Ok");
    EXPECT_STREQ(engine::audio::resultName(Result::InvalidHandle), "InvalidHandle");
    // 99 is no value of the table, so the name lookup must have a fallback for it.
    EXPECT_STREQ(engine::audio::resultName(static_cast<Result>(99)), "Unknown");
    // The numbers are pinned as well as the names, so reordering the enum fails here.
    EXPECT_EQ(engine::audio::code(Result::FileNotFound), 1);
    EXPECT_EQ(engine::audio::code(Result::BadFormat), 2);
    EXPECT_EQ(engine::audio::code(Result::NoSystem), 3);
    EXPECT_EQ(engine::audio::code(Result::InvalidHandle), 4);
}

}  // namespace
