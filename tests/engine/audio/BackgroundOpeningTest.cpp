// The audio device opened off the main thread: the opening hands an open system to the main
// thread through its queue, and the platform's shutdown waits for an opening still running.

#include <chrono>
#include <thread>

#include "engine/base/MainQueue.h"
#include "tests/engine/audio/AudioFixture.h"

using namespace audiotest;

namespace {

class AudioBackgroundTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        ASSERT_EQ(system_->release(), Result::Ok);  // the one device is the opening's
        system_.reset();
    }
    /// The opening's thread is joined as the platform's shutdown joins it; a thread left
    /// unjoined at the end of the program is a leak to the thread checker.
    void TearDown() override {
        AudioFixture::TearDown();
        (void)System::releaseAll();
    }
    /// Drains the main queue until `done` holds, for at most five seconds.
    template <class Done>
    bool drainUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            engine::MainQueue::i().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(AudioBackgroundTest, TheOpeningHandsAnOpenSystemToTheMainThread) {
    bool called = false;
    Result created = Result::NoDriver, initialised = Result::NoDriver;
    std::thread::id on;
    System::openInBackground(8, [&](Result c, Result i, std::unique_ptr<System> system) {
        called = true;
        created = c;
        initialised = i;
        on = std::this_thread::get_id();
        system_ = std::move(system);
    });
    EXPECT_FALSE(called) << "the result comes through the main queue";
    ASSERT_TRUE(drainUntil([&] { return called; }));
    EXPECT_EQ(on, std::this_thread::get_id());
    EXPECT_EQ(created, Result::Ok);
    EXPECT_EQ(initialised, Result::Ok);
    ASSERT_NE(system_, nullptr);
    Channel c = play(wavSound(200, kOneShot));
    EXPECT_TRUE(playing(c));
}

TEST_F(AudioBackgroundTest, TheShutdownWaitsForAnOpeningStillRunning) {
    bool called = false;
    System::openInBackground(8, [&](Result, Result, std::unique_ptr<System> system) {
        called = true;
        system_ = std::move(system);
    });
    EXPECT_GE(System::releaseAll(), 1) << "the opened system was there to release";
    ASSERT_TRUE(drainUntil([&] { return called; }));
    ASSERT_NE(system_, nullptr);
    unsigned version = 0;
    EXPECT_EQ(system_->getVersion(version), Result::InvalidHandle);
}

}  // namespace
