// The game played with keys only and with a gamepad only, through the driver: from the main
// menu through the tip to the range, a series of five shots, the pause and its resume, and
// nothing left held when the window loses the focus.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "game/app/BackKey.h"
#include "game/app/Navigator.h"
#include "game/input/Controls.h"
#include "game/race/TrackEndur.h"
#include "game/race/TrackScene.h"
#include "game/state/Game.h"
#include "game/state/Music.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

namespace {

class KeysFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { start(); }
    /// A press and a release, a frame each (the way a finger taps).
    static std::string key(const std::string& name) {
        return "keydown " + name + "\nframes 1\nkeyup " + name + "\nframes 1\n";
    }
    /// Moves the menu focus down with `step` (a key or a pad button command) until it is on the
    /// button of that name; false when it never gets there.
    bool focusDownTo(const std::string& name, const std::string& step) {
        for (int press = 0; press < 8; ++press) {
            const engine::ui::Widget* focused = game::Controls::i()->focus().focused();
            if (focused && focused->getName() == name) return true;
            if (!run(step)) return false;
        }
        return false;
    }
    /// From the main menu down to the practice button, Return on it and Return on the tip (its
    /// first button has the focus): the range is shown.
    void openPracticeWithKeys() {
        ASSERT_TRUE(run("frames 30\n"));
        ASSERT_TRUE(focusDownTo("butFireadj", key("Down")));
        ASSERT_TRUE(run(key("Return") + "frames 20\n" + key("Return") +
                        "frames 40\nexpect-log push : <ShootScene\n"));
    }
    /// On a race or range in play: Escape pauses it with its overlay, Escape again resumes.
    void escapePausesAndEscapeResumes() {
        ASSERT_TRUE(run(key("Escape") + "frames 10\n"));
        EXPECT_EQ(game::Game::i()->state, game::Game::State::Pause);
        EXPECT_TRUE(classShown("PauseScene"));
        ASSERT_TRUE(run(key("Escape") + "frames 10\n"));
        EXPECT_EQ(game::Game::i()->state, game::Game::State::Play);
        EXPECT_FALSE(classShown("PauseScene"));
    }
    static std::string button(const std::string& name) {
        return "padbutton " + name + " 1\nframes 1\npadbutton " + name + " 0\nframes 1\n";
    }
    /// True when a node of the class is on the screen (running, visible up to the scene).
    bool classShown(const std::string& cls) { return classShownBelow(driver_->shownScene(), cls); }
    static bool classShownBelow(engine::Node* node, const std::string& cls) {
        if (!node || !node->isRunning() || !node->isVisible()) return false;
        if (node->className() == cls) return true;
        for (engine::Node* child : node->getChildren()) {
            if (classShownBelow(child, cls)) return true;
        }
        return false;
    }
    bool shown(const std::string& path) {
        engine::Node* node = driver_->findNode(path);
        for (engine::Node* n = node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
        }
        return node && node->isRunning();
    }
};

// From the menu to the range: down the menu to the practice button (the first key only shows
// the focus), Return presses it, the tip takes the next Return (its first button has the focus).
TEST_F(KeysFlowTest, ShootingPracticeIsPlayedWithKeysOnly) {
    ASSERT_NO_FATAL_FAILURE(openPracticeWithKeys());
    ASSERT_TRUE(shown("nodeFireCtrl"));
    EXPECT_EQ(game::Music::i()->sounding(), game::Music::Loop::Race) << "the range plays the race's loop";
    std::string series;
    for (int shot = 0; shot < 5; ++shot)
        series += "keydown Left\nframes 10\nkeyup Left\n" + key("Space") + "frames 80\n";
    ASSERT_TRUE(run(series + "frames 200\n"));
    ASSERT_EQ(game::Game::i()->shootResults.size(), 1u) << "one finished series";
    EXPECT_TRUE(classShown("RestrainScene"));
    // The result overlay has the focus on its close button; Escape answers it.
    ASSERT_TRUE(run(key("Escape") + "frames 40\n"));
    EXPECT_FALSE(classShown("RestrainScene"));
}

TEST_F(KeysFlowTest, ShootingPracticeIsPlayedWithAGamepadOnly) {
    ASSERT_TRUE(run("frames 30\n"));
    ASSERT_TRUE(focusDownTo("butFireadj", button("dpdown")));
    ASSERT_TRUE(
        run(button("a") + "frames 20\n" + button("a") + "frames 40\nexpect-log push : <ShootScene\n"));
    std::string series;
    for (int shot = 0; shot < 5; ++shot) {
        series += "pad leftx 0.5\nframes 10\npad leftx 0\n" + button("a") + "frames 80\n";
    }
    ASSERT_TRUE(run(series + "frames 200\n"));
    ASSERT_EQ(game::Game::i()->shootResults.size(), 1u);
    EXPECT_TRUE(classShown("RestrainScene"));
}

// A training race with keys only and with a gamepad only: down the menu to the training button,
// through the tip, the countdown, the autopilot steering with the arrow keys (or the left stick)
// to the first range, and a series fired with Space (or A) to its result overlay.
TEST_F(KeysFlowTest, ATrainingRaceReachesItsFirstRangeAndShootsItsSeriesWithKeysOrAPad) {
    struct Way {
        const char* name;
        std::string down, press, fire, forceOn, forceOff;
        const char* autopilot;
    };
    const Way ways[] = {
        {"keys", key("Down"), key("Return"), key("Space"), "keydown Left Shift\n", "keyup Left Shift\n",
         "autopilot keys\n"},
        {"pad", button("dpdown"), button("a"), button("a"), "pad righttrigger 1\n", "pad righttrigger 0\n",
         "autopilot pad\n"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        ASSERT_TRUE(run("frames 30\n"));
        ASSERT_TRUE(focusDownTo("butTraining", way.down));
        ASSERT_TRUE(
            run(way.press + "frames 20\n" + way.press + "frames 30\nexpect-log push : <TrackScene\n"));
        ASSERT_TRUE(run("frames 200\n"));
        ASSERT_EQ(game::Game::i()->state, game::Game::State::Play);
        EXPECT_EQ(game::Music::i()->sounding(), game::Music::Loop::Race);
        // The force control the race says it has, held by Shift or the trigger, drains the bar.
        auto* race = dynamic_cast<game::TrackScene*>(game::Navigator::i()->top());
        ASSERT_NE(race, nullptr);
        ASSERT_TRUE(run(way.forceOn + "frames 30\n"));
        EXPECT_LT(race->getEndur()->value, 1.0f) << "the boost is on";
        ASSERT_TRUE(run(way.forceOff + "frames 1\n"));
        ASSERT_TRUE(run(std::string(way.autopilot) + "wait nodeFireCtrl 7200\nautopilot off\nframes 30\n"));
        EXPECT_EQ(game::Game::i()->part, game::Game::Part::Shoot);
        std::string series;
        for (int shot = 0; shot < 5; ++shot) series += way.fire + "frames 80\n";
        ASSERT_TRUE(run(series + "frames 200\n"));
        EXPECT_EQ(game::Game::i()->shootResults.size(), 1u) << "the first stage's series";
        EXPECT_TRUE(classShown("RestrainScene"));
    }
}

// Back means back: Escape, the pad's B and Android's back key close the tip before a training
// race or a practice without starting it; the menu stays. Return on the tip still goes on.
TEST_F(KeysFlowTest, BackOnTheTipClosesItWithoutStartingTheRaceOrThePractice) {
    ASSERT_TRUE(run("frames 30\n"));
    const std::string backs[] = {key("Escape"), button("b"), "androidback"};
    for (const char* menuButton : {"butTraining", "butFireadj"}) {
        for (const std::string& back : backs) {
            ASSERT_TRUE(focusDownTo(menuButton, key("Down"))) << menuButton;
            ASSERT_TRUE(run(key("Return") + "frames 20\n"));
            ASSERT_TRUE(classShown("TipScene")) << menuButton;
            if (back == "androidback") {
                game::BackKey::press();
                ASSERT_TRUE(run("frames 2\n"));
            } else {
                ASSERT_TRUE(run(back));
            }
            ASSERT_TRUE(run("frames 40\n"));
            EXPECT_FALSE(classShown("TipScene")) << menuButton << " " << back;
            EXPECT_FALSE(classShown("TrackScene")) << menuButton << " " << back;
            EXPECT_FALSE(classShown("ShootScene")) << menuButton << " " << back;
            EXPECT_TRUE(classShown("MainScene")) << menuButton << " " << back;
        }
    }
    ASSERT_TRUE(focusDownTo("butFireadj", key("Down")));
    ASSERT_TRUE(
        run(key("Return") + "frames 20\n" + key("Return") + "frames 40\nexpect-log push : <ShootScene\n"));
}

TEST_F(KeysFlowTest, EscapeOnTheRacePausesAndEscapeAgainResumes) {
    ASSERT_TRUE(run("frames 30\n"));
    ASSERT_TRUE(focusDownTo("butTraining", key("Down")));
    ASSERT_TRUE(run(key("Return") + "frames 20\n" + key("Return") + "frames 230\n"));
    ASSERT_EQ(game::Game::i()->state, game::Game::State::Play);
    ASSERT_NO_FATAL_FAILURE(escapePausesAndEscapeResumes());
}

TEST_F(KeysFlowTest, EscapeOnTheRangePausesAndEscapeAgainResumes) {
    ASSERT_NO_FATAL_FAILURE(openPracticeWithKeys());
    ASSERT_NO_FATAL_FAILURE(escapePausesAndEscapeResumes());
    ASSERT_TRUE(run(button("start") + "frames 10\n"));
    EXPECT_EQ(game::Game::i()->state, game::Game::State::Pause);
}

TEST_F(KeysFlowTest, AKeyHeldWhenTheWindowLosesTheFocusIsLetGo) {
    ASSERT_NO_FATAL_FAILURE(openPracticeWithKeys());
    engine::Node* knob = driver_->findNode("nodeJoystick/sprCtrl");
    ASSERT_NE(knob, nullptr);
    const engine::Vec2 home = knob->getPosition();
    ASSERT_TRUE(run("keydown Right\nframes 5\n"));
    EXPECT_FLOAT_EQ(knob->getPosition().x, home.x + 60);
    ASSERT_TRUE(run("background\nframes 5\nforeground\nframes 30\n"));
    EXPECT_EQ(knob->getPosition(), home) << "the knob went home: no stuck steering";
    ASSERT_TRUE(run("keyup Right\nframes 5\n"));  // its late release changes nothing
    EXPECT_EQ(knob->getPosition(), home);
}

}  // namespace
