// Whole races through the driver on the shipped courses: the training race from the main menu
// to its result and a restart, pausing through the pause button and through the background
// with the clock kept, quitting from the pause overlay, the same script giving the same race,
// and the autopilot finishing every shipped course without a wrong-way verdict.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/NodePath.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/race/GhostManager.h"
#include "game/race/TrackScene.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackWrongWay.h"
#include "game/screens/main/MainScene.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"
#include "tools/sim/PlayCommands.h"

using game::Game;

namespace {

// From the menu through the tip (closed with its corner button) to the countdown.
const char* const kToTheStart =
    "frames 30\n"
    "tap nodeCenter/butTraining\n"
    "frames 20\n"
    "tap butClose\n"
    "frames 30\n";

// The autopilot to the next range, the series, and on with the race.
const char* const kOneStage =
    "wait nodeFireCtrl 7200\n"
    "game\n"
    "series\n"
    "tap butResume\n"
    "game\n";

class RaceFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { start(); }

    /// The lines of the output that begin with "game ".
    std::vector<std::string> gameLines() const { return outputLinesWith("game "); }
    game::TrackScene* race() const { return dynamic_cast<game::TrackScene*>(game::Navigator::i()->top()); }
    bool onScreen(const std::string& path) const {
        return engine::findByNamePath(engine::shownScene(), path).node != nullptr;
    }
    std::string textOf(const std::string& path) const {
        return game::nodeText(engine::findByNamePath(engine::shownScene(), path).node);
    }
    /// Race time in whole seconds as the result pane shows it ("m:ss").
    static std::string shownTime(int64_t nanos) {
        const long s = static_cast<long>(nanos / 1'000'000'000);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", (s / 60) % 60, s % 60);
        return text;
    }
};

TEST_F(RaceFlowTest, ATrainingRaceFromTheMenuToItsResultAndARestart) {
    ASSERT_TRUE(run(kToTheStart));
    ASSERT_NE(race(), nullptr);
    EXPECT_TRUE(race()->isTraining());
    EXPECT_EQ(Game::i()->state, Game::Wait);
    ASSERT_TRUE(run("frames 200\ngame\nautopilot on\n"));
    EXPECT_EQ(Game::i()->state, Game::Play);
    for (int stage = 0; stage < 3; ++stage) {
        ASSERT_TRUE(run("wait nodeFireCtrl 7200\nseries\n")) << "stage " << stage;
        // The range's overlay: the series' misses with their penalty, and no coins in training.
        const int misses = 5 - Game::i()->shootResults.back();
        EXPECT_EQ(textOf("nodePane/txtMissVal"),
                  misses ? std::to_string(misses) + " (+" + std::to_string(12 * misses) + " с)" : "0");
        EXPECT_EQ(textOf("nodePane/txtCoinsVal"), "нет (тренировка)");
        ASSERT_TRUE(run("tap butResume\n"));
    }
    ASSERT_TRUE(run("wait nodePane/txtPlaceVal 7200\ngame\n"));

    const Game& g = *Game::i();
    // The result tells the race: three laps that add up to its time, the misses and their
    // penalty, and plainly no coins.
    ASSERT_EQ(g.lapEnds.size(), 2u);
    const std::string laps = textOf("nodePane/txtLapsVal");
    EXPECT_EQ(laps, shownTime(g.lapEnds[0]) + " · " + shownTime(g.lapEnds[1] - g.lapEnds[0]) + " · " +
                        shownTime(g.getDuration() - g.lapEnds[1]));
    int misses = 0;
    for (int hits : g.shootResults) misses += 5 - hits;
    EXPECT_EQ(g.penaltySeconds, 12 * misses);
    EXPECT_EQ(textOf("nodePane/txtMissVal"),
              misses ? std::to_string(misses) + " (+" + std::to_string(12 * misses) + " с)" : "0");
    EXPECT_EQ(textOf("nodePane/txtCoinsVal"), "нет (тренировка)");
    EXPECT_EQ(g.state, Game::Finish);
    EXPECT_EQ(g.shootResults.size(), 3u);
    EXPECT_EQ(g.cntLoops, 2);  // the fourth crossing, after the third stage, finished the race
    EXPECT_EQ(textOf("nodePane/txtPlaceVal"), "1");
    EXPECT_EQ(textOf("nodePane/txtTimeVal"), shownTime(g.getDuration()));
    EXPECT_FALSE(onScreen("nodePane/butRating")) << "no rating table after a training race";

    ASSERT_TRUE(run("tap nodePane/butRestart\nframes 2\ngame\n"));
    EXPECT_EQ(g.state, Game::Wait);
    EXPECT_TRUE(g.shootResults.empty());
    EXPECT_FALSE(onScreen("nodePane/txtPlaceVal"));
    bool countdown = false;
    for (engine::Node* child : race()->getChildren())
        countdown |= dynamic_cast<game::TrackStart*>(child) != nullptr;
    EXPECT_TRUE(countdown) << "a fresh countdown";
    ASSERT_TRUE(run("frames 190\n"));
    EXPECT_EQ(g.state, Game::Play);
}

TEST_F(RaceFlowTest, PausingByButtonOrBackgroundKeepsTheClockWhereItWas) {
    ASSERT_TRUE(run(std::string(kToTheStart) + "frames 200\nautopilot on\nframes 120\n"));
    ASSERT_EQ(Game::i()->state, Game::Play);
    for (const char* how : {"tap butPause\n", "background\nframes 5\nforeground\n"}) {
        ASSERT_TRUE(run(std::string(how) + "frames 2\n"));
        ASSERT_EQ(Game::i()->state, Game::Pause) << how;
        const int64_t before = Game::i()->getDuration();
        ASSERT_TRUE(run("frames 600\nclock 3\n"));  // ten seconds of frames and three of a stopped clock
        EXPECT_EQ(Game::i()->getDuration(), before) << how;
        ASSERT_TRUE(run("tap nodePane/butResume\n"));
        ASSERT_EQ(Game::i()->state, Game::Play) << how;
        // Right after the resume the race time goes on from where it stopped.
        EXPECT_EQ(engine::sys::nowNanos() - Game::i()->startTime, before) << how;
        ASSERT_TRUE(run("frames 60\n"));
    }
}

TEST_F(RaceFlowTest, QuittingFromThePauseOverlayAbortsAndReturnsToTheMenu) {
    ASSERT_TRUE(run(std::string(kToTheStart) + "frames 200\nautopilot on\nframes 60\ntap butPause\n"
                                               "tap nodePane/butQuit\nframes 30\n"));
    EXPECT_EQ(Game::i()->state, Game::Abort);
    EXPECT_NE(dynamic_cast<game::MainScene*>(game::Navigator::i()->top()), nullptr);
    EXPECT_EQ(game::Navigator::i()->size(), 1u);  // the quit's log lines: TrackSceneTest
}

TEST_F(RaceFlowTest, TheSameScriptGivesTheSameRace) {
    const std::string script = std::string(kToTheStart) + "frames 200\nautopilot on\n" + kOneStage +
                               kOneStage + "frames 900\ngame\n";
    ASSERT_TRUE(run(script));
    const std::vector<std::string> first = gameLines();
    ASSERT_GE(first.size(), 5u);
    // The skier's path, as the ghost recorder sampled it seven times a second.
    const game::GhostPath path = game::GhostManager::i()->getRecording();
    ASSERT_GT(path.size(), 300u);
    start();
    ASSERT_TRUE(run(script));
    EXPECT_EQ(gameLines(), first);
    EXPECT_TRUE(game::GhostManager::i()->getRecording() == path);
}

// The race steps by game time: at 30, 60 and 120 frames a second the autopilot skis the same
// training race (its stages shot by the scripted player) in the same race time, within 3 %.
// Each stage's wind is drawn from the same seed (calm), so that every rate shoots the same
// series.
TEST_F(RaceFlowTest, TheRaceTakesTheSameTimeAtThirtySixtyAndAHundredAndTwentyFramesASecond) {
    std::vector<double> seconds;
    std::vector<double> skiing;
    for (const int fps : {30, 60, 120}) {
        sim::Driver::Options options;
        options.fps = fps;
        start(options);
        const long k = fps / 30;  // waits are given in frames: a second is `fps` of them
        const auto wait = [](const char* path, long frames) {
            return std::string("wait ") + path + " " + std::to_string(frames) + "\n";
        };
        std::string script = wait("nodeCenter/butTraining", 60 * k) + "tap nodeCenter/butTraining\n" +
                             wait("butClose", 60 * k) + "tap butClose\n" + wait("nodeForceCtrl", 60 * k) +
                             "autopilot on\n";
        for (int stage = 0; stage < 3; ++stage)
            script += "seed 10\n" + wait("nodeFireCtrl", 3600 * k) + "series\ntap butResume\n";
        script += wait("nodePane/txtPlaceVal", 3600 * k);
        ASSERT_TRUE(run(script)) << fps << " fps";
        ASSERT_EQ(Game::i()->state, Game::Finish) << fps << " fps";
        seconds.push_back(Game::i()->getDuration() / 1e9);
        skiing.push_back(seconds.back() - static_cast<double>(Game::i()->penaltySeconds));
    }
    for (size_t i : {0u, 2u}) {
        EXPECT_NEAR(seconds[i], seconds[1], seconds[1] * 0.03) << (i ? "120" : "30") << " fps against 60";
        EXPECT_NEAR(skiing[i], skiing[1], skiing[1] * 0.03) << (i ? "120" : "30") << " fps against 60";
    }
    std::printf("race time at 30, 60, 120 fps: %.2f %.2f %.2f s (without penalties %.2f %.2f %.2f s)\n",
                seconds[0], seconds[1], seconds[2], skiing[0], skiing[1], skiing[2]);
}

// Every course of the catalogue, raced by the autopilot from the start to the result: the
// wrong-way check never says wrong.
TEST_F(RaceFlowTest, TheAutopilotFinishesEveryShippedCourseTheRightWay) {
    const engine::ValueVector* list = game::Database::i()->trackList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->size(), 1u);
    for (size_t i = 0; i < list->size(); ++i) {
        game::TrackScene* scene = game::TrackScene::create(true, (*list)[i].asValueMap(), -1);
        ASSERT_NE(scene, nullptr) << "track " << i;
        game::Navigator::i()->push(scene, game::Navigator::Animation::CrossFade);
        int wrong = 0;
        game::TrackWrongWay* check = scene->getWrongWay();
        auto show = check->onReport;
        check->onReport = [&wrong, show](bool isWrong) {
            wrong += isWrong;
            if (show) show(isWrong);
        };
        ASSERT_TRUE(run("frames 230\nautopilot on\n")) << "track " << i;
        for (int stage = 0; stage < 3; ++stage)
            ASSERT_TRUE(run(kOneStage)) << "track " << i << " stage " << stage;
        ASSERT_TRUE(run("wait nodePane/txtPlaceVal 7200\nautopilot off\n")) << "track " << i;
        EXPECT_EQ(Game::i()->state, Game::Finish) << "track " << i;
        EXPECT_EQ(wrong, 0) << "track " << i;
        // Par: a three-lap race with its stages lasts 2 to 5 minutes; misses add their
        // penalty on top of the skiing and shooting time.
        const double seconds = Game::i()->getDuration() / 1e9 - Game::i()->penaltySeconds;
        EXPECT_GE(seconds, 120.0) << "track " << i;
        EXPECT_LE(seconds, 300.0) << "track " << i;
        ASSERT_TRUE(run("tap nodePane/butQuit\nframes 30\n")) << "track " << i;
    }
}

}  // namespace
