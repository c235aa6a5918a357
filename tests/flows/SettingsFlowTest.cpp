// The settings screen played through the driver: the music switch heard at once and kept
// across starts of the game, the music paused in the background, the screen worked with keys
// and a pad, and the main menu's back.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/Director.h"
#include "game/state/Music.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

namespace {

using Loop = game::Music::Loop;

class SettingsFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { start(); }

    static Loop sounding() { return game::Music::i()->sounding(); }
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

TEST_F(SettingsFlowTest, KeysAloneFlipTheMusicAndEscapeGoesBackToTheMenu) {
    ASSERT_TRUE(
        run("frames 30\n"
            "tap nodeBottom/butSettings\n"
            "frames 30\n"
            "expect-log ----------> push : <SettingsScene\n"
            // The first key shows the focus on the first button (close, top right);
            // down is the music switch; Return presses it.
            "keydown Down\nkeyup Down\nframes 1\n"
            "keydown Down\nkeyup Down\nframes 1\n"
            "keydown Return\nkeyup Return\nframes 1\n"));
    EXPECT_EQ(sounding(), Loop::None);
    ASSERT_TRUE(run("keydown Escape\nkeyup Escape\nframes 30\nexpect-log ----------> pop\n"));
    ASSERT_NE(driver_->findNode("nodeBottom/butSettings"), nullptr) << "back on the main menu";
    EXPECT_EQ(driver_->findNode("paneSettings"), nullptr);
    // And with the pad: B goes back the same way.
    ASSERT_TRUE(
        run("tap nodeBottom/butSettings\nframes 30\npadbutton b 1\npadbutton b 0\nframes 30\n"
            "expect-log ----------> pop\n"));
    EXPECT_EQ(driver_->findNode("paneSettings"), nullptr);
}

TEST_F(SettingsFlowTest, EscapeOnTheMainMenuAsksWhetherToLeave) {
    ASSERT_TRUE(run("frames 30\nkeydown Escape\nkeyup Escape\nframes 1\n"));
    ASSERT_EQ(driver_->alerts().size(), 1u);
    EXPECT_EQ(driver_->alerts().front().texts.message, "Выйти из игры?");
    ASSERT_TRUE(run("alert -2\nframes 1\n"));  // "Нет"
    EXPECT_TRUE(engine::Director::i().isAnimating());
    ASSERT_TRUE(run("keydown Escape\nkeyup Escape\nframes 1\nalert -1\n"));  // "Да"
    EXPECT_TRUE(engine::Director::i().hasEnded());
    EXPECT_TRUE(driver_->log().contains("[II] Leaving the game"));
}

TEST_F(SettingsFlowTest, TheMusicPausesInTheBackground) {
    ASSERT_TRUE(run("frames 10\nbackground\nframes 10\n"));
    EXPECT_EQ(sounding(), Loop::None);
    ASSERT_TRUE(run("foreground\nframes 10\n"));
    EXPECT_EQ(sounding(), Loop::Menu);
}

}  // namespace
