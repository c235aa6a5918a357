// The settings screen played through the driver: the music switch heard at once and kept
// across starts of the game, the music paused in the background.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/state/Music.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

namespace {

using Loop = game::Music::Loop;

class SettingsFlowTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    /// A fresh start of the game on the same home folder.
    void start() {
        driver_.reset();
        sim::Driver::Options options;
        options.home = home_.path();
        options.echoLog = false;
        driver_ = std::make_unique<sim::Driver>(options);
        ASSERT_TRUE(driver_->ready()) << driver_->error();
        ASSERT_TRUE(driver_->launch()) << driver_->error();
    }
    ::testing::AssertionResult run(const std::string& script) {
        std::istringstream in(script);
        if (driver_->runScript(in) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << driver_->error();
    }
    static Loop sounding() { return game::Music::i()->sounding(); }

    testsupport::TempDir home_{false};
    std::unique_ptr<sim::Driver> driver_;
};

TEST_F(SettingsFlowTest, TheMusicSwitchIsHeardAtOnceAndSurvivesARestart) {
    ASSERT_TRUE(run("frames 30\n"));
    EXPECT_EQ(sounding(), Loop::Menu);
    ASSERT_TRUE(run("tap nodeBottom/butSettings\nframes 30\ntap butIndMusic\n"));
    EXPECT_EQ(sounding(), Loop::None);
    ASSERT_TRUE(run("tap paneSettings/butClose\nframes 30\n"));
    EXPECT_EQ(sounding(), Loop::None) << "back on the menu the music stays off";

    start();
    ASSERT_TRUE(run("frames 30\n"));
    EXPECT_EQ(sounding(), Loop::None);
    ASSERT_TRUE(run("tap nodeBottom/butSettings\nframes 30\ntap butIndMusic\n"));
    EXPECT_EQ(sounding(), Loop::Menu);

    start();
    ASSERT_TRUE(run("frames 30\n"));
    EXPECT_EQ(sounding(), Loop::Menu);
}

TEST_F(SettingsFlowTest, TheMusicPausesInTheBackground) {
    ASSERT_TRUE(run("frames 10\nbackground\nframes 10\n"));
    EXPECT_EQ(sounding(), Loop::None);
    ASSERT_TRUE(run("foreground\nframes 10\n"));
    EXPECT_EQ(sounding(), Loop::Menu);
}

}  // namespace
