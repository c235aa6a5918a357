// The race scene on a small course: the countdown, laps that count only after their stage, the
// range once per lap, coins and the counter (also after a restart), pause and resume, quit,
// the finish with its reward and result, and the wrong-way sign.

#include "game/race/TrackScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/render/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/NativeAlert.h"
#include "game/app/NodeText.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackWrongWay.h"
#include "game/screens/rating/RatingScene.h"
#include "game/screens/results/RestrainScene.h"
#include "game/screens/results/ResultPane.h"
#include "game/screens/results/ResultScene.h"
#include "game/shoot/ShootScene.h"
#include "game/state/User.h"
#include "tests/game/app/RecordedAlerts.h"
#include "tests/game/race/TrackSceneFixture.h"

using namespace game;
using engine::Vec2;

namespace {

class TrackSceneTest : public racetest::TrackSceneFixture {
protected:
    template <class T>
    T* childOf(engine::Node* parent) const {
        for (engine::Node* child : parent->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) return found;
        }
        return nullptr;
    }
    ShootScene* shownRange() const { return dynamic_cast<ShootScene*>(Navigator::i()->top()); }

    /// Fires the shown range's five shots (wherever the sight is), waits for the series'
    /// overlay and goes on with the race through its resume button.
    void finishStage() {
        ShootScene* range = shownRange();
        ASSERT_NE(range, nullptr);
        run_.runFrames(2);
        for (int shot = 0; shot < 5; ++shot) {
            range->trigShoot();
            run_.runFrames(1);
        }
        run_.runFor(3);  // the series ends at 1 s, its overlay comes 1.5 s later
        ASSERT_NE(childOf<RestrainScene>(range), nullptr);
        tap("butResume");
        ASSERT_TRUE(run_.settle());
        ASSERT_EQ(Navigator::i()->top(), race_);
    }

    std::string text(const std::string& path) const { return nodeText(shown(path)); }

    /// The last lap's stage done: down across the line finishes the race (a Touch after the
    /// third stage). Returns at the finish, before the result step.
    void finishRace(std::vector<int32_t> hits = {5, 4, 3}) {
        Game& game = *Game::i();
        for (int32_t stage : hits) {  // each lap counted and its stage shot
            game.cntLoopsInc();
            race_->getSession().stageFinished(stage, 0);
        }
        skier()->setPos(Vec2(400, 800), 0);
        run_.runFrames(1);
        for (int i = 0; i < 120 && game.state == Game::Play; ++i) {
            race_->onJoystick(race_->getJoystick(), Vec2(0, -60));
            run_.runFrames(1);
        }
        ASSERT_EQ(game.state, Game::Finish);
    }
    ResultScene* result() const { return childOf<ResultScene>(race_); }
    engine::Node* raceRoot() const { return race_->getChildByName("root"); }
};

// A broken course is refused before the race is built: one "[EE]" naming the key, the alert,
// and the player still on the screen that asked for the race.
TEST_F(TrackSceneTest, ABrokenCourseIsRefusedAndThePlayerStaysWithAMessage) {
    gametest::RecordedAlerts alerts;
    NativeAlert::resetForTests();
    NativeAlert::setPresenter(&alerts);
    // A record that breaks a rule, and a tile that declares another size than the course's.
    engine::ValueMap oneRoutePoint = trackRecord();
    oneRoutePoint["map"].asValueMap()["route"] = engine::Value(engine::ValueVector{point(400, 800)});
    const std::string bigTile = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20", 24);
    const struct {
        engine::ValueMap track;
        std::function<void()> prepare;
        std::string line;
    } cases[] = {
        {oneRoutePoint, [] {},
         "[EE] The course of the track with server id \"7\" is refused: its map record's \"route\" needs at "
         "least "
         "two different points"},
        {trackRecord(),
         [&] {
             std::filesystem::remove(root_.file("fixture/tiles/map_3"));
             ASSERT_TRUE(root_.write("fixture/tiles/map_3", bigTile));
         },
         "[EE] The course of the track with server id \"7\" is refused: its tile \"tiles/map_3\" declares "
         "20000 x "
         "20000 pixels, not 320 x 320"},
    };
    for (const auto& c : cases) {
        c.prepare();
        alerts.shown.clear();
        run_.log().clear();
        EXPECT_EQ(TrackScene::create(false, c.track, -1), nullptr);
        EXPECT_EQ(run_.log().count("[EE]"), 1);
        EXPECT_EQ(run_.log().count(c.line), 1) << c.line;
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].title, "Frostvale");
        EXPECT_EQ(Navigator::i()->top(), below_);
    }
    NativeAlert::resetForTests();
}

TEST_F(TrackSceneTest, TheCountdownHoldsTheSkierUntilGo) {
    ASSERT_NE(openRace(), nullptr);
    Game& game = *Game::i();
    EXPECT_EQ(game.state, Game::Wait);
    EXPECT_TRUE(skier()->isFrozen);
    EXPECT_FALSE(race_->getPauseButton()->isEnabled());
    ASSERT_NE(childOf<TrackStart>(race_), nullptr);
    waitForGo();
    EXPECT_FALSE(skier()->isFrozen);
    EXPECT_FALSE(skier()->isHalted);
    EXPECT_TRUE(race_->getPauseButton()->isEnabled());
    EXPECT_EQ(game.part, Game::Track);
    run_.runFrames(61);  // Done a second after Go: the countdown is gone
    EXPECT_EQ(childOf<TrackStart>(race_), nullptr);
    EXPECT_EQ(text("nodeLoop/txtLoop"), "1/3");
}

// The countdown was placed once at half the width it started with.
TEST_F(TrackSceneTest, AWindowResizedDuringTheCountdownKeepsItInTheMiddle) {
    ASSERT_NE(openRace(), nullptr);
    for (float width : {1280.0f, 800.0f}) {
        SCOPED_TRACE(width);
        engine::Director::i().setFrameSize(engine::Size(width, 640));
        run_.runFrames(1);
        TrackStart* countdown = childOf<TrackStart>(race_);
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(race_->getContentSize(), engine::Director::i().getVisibleSize());
        EXPECT_EQ(countdown->getPosition(), engine::Vec2(width / 2, TrackScene::kStartY));
    }
}

TEST_F(TrackSceneTest, TheFirstCrossingCountsAtOnceAndARangeWaitsForIt) {
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    Game& game = *Game::i();
    // Teleported past the line to the range: before the first crossing it sends nowhere.
    skier()->setPos(Vec2(1000, 400), 0);
    run_.runFrames(2);
    EXPECT_EQ(game.part, Game::Track);
    EXPECT_EQ(shownRange(), nullptr);
    // Back to the start, then down across the line (a downward crossing).
    skier()->setPos(Vec2(400, 800), 0);
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(400, 560)));
    EXPECT_EQ(game.cntLoops, 0);
    // On to the range: the skier stops there facing 3π/4 and the range opens without a fade.
    ASSERT_TRUE(skiTo(Vec2(1000, 400)) || shownRange());
    run_.runFrames(1);
    ASSERT_NE(shownRange(), nullptr);
    EXPECT_FALSE(shownRange()->isPractice());
    EXPECT_EQ(game.part, Game::Shoot);
    EXPECT_NEAR(skierAt().x, 1000, 1e-3);
    EXPECT_NEAR(skierAt().y, 400, 1e-3);
    EXPECT_FALSE(race_->getWrongWay()->isRunning());
}

TEST_F(TrackSceneTest, ARangeIsOfferedOncePerLapAndTheNextCrossingCountsTheLap) {
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    Game& game = *Game::i();
    ASSERT_TRUE(skiTo(Vec2(400, 560)));
    ASSERT_TRUE(skiTo(Vec2(1000, 400)) || shownRange());
    run_.runFrames(1);
    finishStage();
    EXPECT_EQ(game.part, Game::Track);
    EXPECT_EQ(game.shootResults.size(), 1u);
    EXPECT_TRUE(race_->getWrongWay()->isRunning());
    // Back at the range in the same lap: nothing.
    skier()->setPos(Vec2(1000, 400), 0);
    run_.runFrames(2);
    EXPECT_EQ(shownRange(), nullptr);
    // Round the loop and down across the line: the lap counts.
    for (Vec2 corner : {Vec2(1600, 400), Vec2(1600, 1200), Vec2(400, 1200), Vec2(400, 560)}) {
        ASSERT_TRUE(skiTo(corner)) << corner.x << "," << corner.y;
    }
    EXPECT_EQ(game.cntLoops, 1);
    EXPECT_EQ(text("nodeLoop/txtLoop"), "2/3");
}

TEST_F(TrackSceneTest, ACoinBonusPaysOnceAndTheCounterFollowsCoinsAfterARestart) {
    User::i()->setCoins(100);
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    EXPECT_EQ(text("nodeCoins/txtVal"), "100");
    skier()->setPos(Vec2(1200, 400), 0);
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(1300, 400)));
    run_.runFrames(5);
    EXPECT_EQ(Game::i()->coins, 2);
    EXPECT_EQ(text("nodeCoins/txtVal"), "102");
    skier()->setPos(Vec2(1200, 400), 0);  // over the picked bonus again: it pays no more
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(1300, 400)));
    EXPECT_EQ(Game::i()->coins, 2);

    // Pause, restart: a fresh countdown, the counter back at the profile's coins, and the second
    // bonus still shows on it when picked up.
    tap("butPause");
    tap("nodePane/butRestart");
    EXPECT_EQ(Game::i()->state, Game::Wait);
    EXPECT_EQ(text("nodeCoins/txtVal"), "100");
    waitForGo();
    skier()->setPos(Vec2(1400, 400), 0);
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(1500, 400)));
    run_.runFrames(5);
    EXPECT_EQ(Game::i()->coins, 2);
    EXPECT_EQ(text("nodeCoins/txtVal"), "102");
}

TEST_F(TrackSceneTest, ACompetitionRacePaysSixCoinsABonus) {
    ASSERT_NE(openRace(false, 42), nullptr);
    EXPECT_EQ(race_->getSession().coinsCost(), 6);
    waitForGo();
    skier()->setPos(Vec2(1200, 400), 0);
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(1300, 400)));
    run_.runFrames(2);
    EXPECT_EQ(Game::i()->coins, 6);
}

TEST_F(TrackSceneTest, PausingStopsTheClockAndQuittingFromThePauseAborts) {
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    run_.runFor(2);
    tap("butPause");
    Game& game = *Game::i();
    ASSERT_EQ(game.state, Game::Pause);
    EXPECT_TRUE(skier()->isHalted);
    EXPECT_FALSE(race_->getWrongWay()->isRunning());
    const std::string shown = text("nodeTimer/txtSec");
    run_.runFor(10);
    EXPECT_EQ(text("nodeTimer/txtSec"), shown);
    tap("nodePane/butQuit");
    EXPECT_EQ(game.state, Game::Abort);
    ASSERT_TRUE(run_.settle());
    EXPECT_EQ(Navigator::i()->top(), below_);
    for (const char* line : {">>>>>>>> _chWrongWay->stop() ", ">>>>>>>> Game* game = Game::i(); ",
                             ">>>>>>>> game->abort(); ", ">>>>>>>> QUIT "}) {
        EXPECT_TRUE(run_.log().contains(line)) << line;
    }
}

// The window widened under the pause overlay: the course fills it at once, not at the resume.
TEST_F(TrackSceneTest, AWindowResizedDuringThePauseIsFilledWithTheCourseAtOnce) {
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    tap("butPause");
    ASSERT_EQ(Game::i()->state, Game::Pause);
    const size_t tiles = race_->getMap()->getTileSpriteCount();  // columns 0..3 of the left end
    engine::Director::i().setFrameSize(engine::Size(1280, 640));
    run_.runFrames(1);
    EXPECT_TRUE(race_->getMap()->isViewCurrent());
    EXPECT_EQ(race_->getMap()->getViewSize(), engine::Size(1280, 640));
    EXPECT_GT(race_->getMap()->getTileSpriteCount(), tiles) << "a column more shows";
    EXPECT_EQ(Game::i()->state, Game::Pause);
}

TEST_F(TrackSceneTest, GoingToTheBackgroundPausesARaceInPlay) {
    GameApp app;  // not launched: only its background handler is used
    ASSERT_NE(openRace(), nullptr);
    ASSERT_EQ(GameApp::get(), &app);
    ASSERT_TRUE(app.backgroundHandler);
    waitForGo();
    app.backgroundHandler();
    EXPECT_EQ(Game::i()->state, Game::Pause);
    run_.runFrames(1);
    EXPECT_NE(shown("nodePane/butResume"), nullptr);
    app.backgroundHandler();  // already paused: nothing more
    EXPECT_EQ(Game::i()->state, Game::Pause);
    Navigator::i()->pop(Navigator::Animation::None);  // the race leaves: the handler goes with it
    ASSERT_TRUE(run_.settle());
    EXPECT_FALSE(app.backgroundHandler);
}

TEST_F(TrackSceneTest, ATrainingRaceEndsWithPlaceOneNoRewardAndTheEnduranceCounted) {
    User& user = *User::i();
    user.setCoins(50);
    const int xp = user.getXp();
    const float moral = user.getMoral();
    const int endurCount = user.getEndurCount();
    ASSERT_NE(openRace(true), nullptr);
    waitForGo();
    run_.runFor(3);
    finishRace();
    EXPECT_TRUE(skier()->isFrozen);
    EXPECT_FALSE(race_->getWrongWay()->isRunning());
    EXPECT_FALSE(race_->getPauseButton()->isEnabled());
    EXPECT_EQ(result(), nullptr);
    run_.runFor(1.6);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(text("nodePane/txtPlaceVal"), "1");
    EXPECT_EQ(text("nodePane/txtShootVal"), "5/4/3");
    EXPECT_FALSE(result()->getPane()->getRatingButton()->isVisible());
    EXPECT_EQ(user.getCoins(), 50) << "no reward in training, though the track has \"coins\"";
    EXPECT_EQ(user.getXp(), xp);
    EXPECT_EQ(user.getMoral(), moral);
    EXPECT_EQ(user.getEndurCount(), endurCount + 1);
    EXPECT_TRUE(race_->isResultShown());
}

TEST_F(TrackSceneTest, AGuestsOrdinaryRaceCreditsTheRewardAndShowsPlaceOneWithoutAnUpload) {
    User::i()->setCoins(50);
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    race_->getSession().addCoins(4);  // collected on the way
    finishRace();
    EXPECT_EQ(User::i()->getCoins(), 50 + 12 + 4);
    run_.runFor(1.6 + ResultPane::kAnimDuration + 0.2);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(text("nodePane/txtPlaceVal"), "1");
    EXPECT_EQ(text("nodePane/txtCoinsVal"), "16");
    EXPECT_FALSE(result()->getPane()->getRatingButton()->isVisible());
}

TEST_F(TrackSceneTest, ASignedInPlayersResultIsUploadedAndItsPlaceCounts) {
    User& user = *User::i();
    user.setToken("token-1");
    const float moral = 0.25f;
    user.setMoral(moral);
    testsupport::ScriptedReply reply =
        testsupport::ScriptedReply::json(R"({"user_position":3,"results":[]})");
    reply.hold = true;
    server_.setHandler([&reply](const testsupport::RecordedRequest& request) {
        return request.path == "/api/v1/results" ? reply : testsupport::ScriptedReply::json("{}");
    });
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    finishRace({5, 5, 2});
    run_.runFor(1.6);
    auto upload = [this]() -> std::optional<testsupport::RecordedRequest> {
        for (const auto& request : server_.requests())
            if (request.path == "/api/v1/results") return request;
        return std::nullopt;
    };
    ASSERT_TRUE(run_.runUntil([&] { return upload().has_value(); }));
    const std::string body = upload()->body;
    EXPECT_EQ(body.find("competition_id"), std::string::npos) << body;
    EXPECT_NE(body.find("&golds=12&minutes=0&miss_circle_1=0&miss_circle_2=0&miss_circle_3=3&miss_circle_4=5&"
                        "miss_circle_5=5&seconds=0&token=token-1&track_id=7&user_id=-1"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("ghost_trajectory=%5B%7B%22angle%22"), std::string::npos)
        << "the recorded ghost goes along";
    run_.runFrames(30);
    EXPECT_EQ(result(), nullptr) << "the loading overlay waits for the reply";
    server_.releaseHeld();
    ASSERT_TRUE(run_.runUntil([&] { return result() != nullptr; }));
    EXPECT_EQ(text("nodePane/txtPlaceVal"), "3");
    EXPECT_TRUE(result()->getPane()->getRatingButton()->isVisible());
    EXPECT_FLOAT_EQ(user.getMoral(), moral + 0.25f);
}

TEST_F(TrackSceneTest, AFailedUploadOrAReplyWithoutAPlaceLeavesTheRaceUncredited) {
    struct Case {
        testsupport::ScriptedReply reply;
        std::string box;
    };
    const Case cases[] = {
        {testsupport::ScriptedReply::withStatus(500), "HTTP status 500"},
        {testsupport::ScriptedReply::json(R"({"results":[]})"), "Incorrect date format"},
        {testsupport::ScriptedReply::json(R"({"user_position":"1"})"), "Incorrect date format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        User& user = *User::i();
        user.setToken("token-1");
        const int xp = user.getXp();
        const float moral = user.getMoral();
        server_.setDefaultReply(c.reply);
        run_.log().clear();
        ASSERT_NE(openRace(), nullptr);
        waitForGo();
        finishRace();
        run_.runFor(1.6);
        ASSERT_TRUE(run_.runUntil([this] { return Navigator::i()->top() == below_; }));
        ASSERT_TRUE(run_.settle());
        EXPECT_EQ(Game::i()->state, Game::Finish);
        EXPECT_EQ(user.getXp(), xp);
        EXPECT_EQ(user.getMoral(), moral);
        EXPECT_TRUE(run_.log().contains("[II] MessageBox Frostvale: " + c.box));
    }
}

TEST_F(TrackSceneTest, AnUploadAnsweredAfterTheRaceLeftTouchesNothing) {
    User& user = *User::i();
    user.setToken("token-1");
    testsupport::ScriptedReply reply = testsupport::ScriptedReply::json(R"({"user_position":2})");
    reply.hold = true;
    server_.setHandler([&reply](const testsupport::RecordedRequest& request) {
        return request.path == "/api/v1/results" ? reply : testsupport::ScriptedReply::json("{}");
    });
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    finishRace();
    run_.runFor(1.6);
    ASSERT_TRUE(server_.waitForInFlight(1));
    const int xp = user.getXp();
    const float moral = user.getMoral();
    Navigator::i()->pop(Navigator::Animation::None);
    race_ = nullptr;
    ASSERT_TRUE(run_.settle());
    run_.runFrames(2);  // the race is released
    const size_t answered = server_.requestCount();
    server_.releaseHeld();
    ASSERT_TRUE(run_.runUntil([] { return engine::HttpClient::i().pendingCount() == 0; }));
    run_.runFrames(2);
    EXPECT_EQ(Navigator::i()->top(), below_);
    EXPECT_EQ(user.getXp(), xp) << "no place was credited by a race that is gone";
    EXPECT_EQ(user.getMoral(), moral);
    EXPECT_EQ(server_.requestCount(), answered);
}

TEST_F(TrackSceneTest, TheResultsRestartStartsAFreshCountdownAndQuitLeavesTheRaceFinished) {
    ASSERT_NE(openRace(true), nullptr);
    waitForGo();
    finishRace();
    run_.runFor(1.6);
    tap("nodePane/butRestart");
    EXPECT_EQ(result(), nullptr);
    EXPECT_EQ(Game::i()->state, Game::Wait);
    EXPECT_NE(childOf<TrackStart>(race_), nullptr);
    EXPECT_FALSE(race_->isResultShown());
    waitForGo();
    finishRace();
    run_.runFor(1.6);
    tap("nodePane/butQuit");
    ASSERT_TRUE(run_.settle());
    EXPECT_EQ(Navigator::i()->top(), below_);
    EXPECT_EQ(Game::i()->state, Game::Finish);
}

TEST_F(TrackSceneTest, TheRaceEmptiesTheTextureAndSpriteFrameCachesWhenItGoes) {
    {
        engine::RefPtr<TrackScene> race(TrackScene::create(true, trackRecord(), -1));
        ASSERT_NE(race, nullptr);
        run_.runFrames(2);  // the first tiles arrive
        engine::SpriteFrameCache::i().addSpriteFrame(
            engine::SpriteFrame::create(engine::TextureCache::i().addImage("tiles/map_0")), "tile");
        EXPECT_GT(engine::TextureCache::i().getTextureCount(), 0u);
    }
    EXPECT_EQ(engine::TextureCache::i().getTextureCount(), 0u);
    EXPECT_EQ(engine::SpriteFrameCache::i().getSpriteFrameCount(), 0u);
}

TEST_F(TrackSceneTest, ComingBackOverTheResultDoesNotStartARace) {
    User::i()->setToken("token-1");
    server_.setDefaultReply(testsupport::ScriptedReply::json(R"({"user_position":1})"));
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    finishRace();
    run_.runFor(1.6);
    ASSERT_TRUE(run_.runUntil([this] { return result() != nullptr; }));
    tap("nodePane/butRating");  // the rating table over the race; the overlay stays
    ASSERT_TRUE(run_.settle());
    ASSERT_NE(dynamic_cast<RatingScene*>(Navigator::i()->top()), nullptr) << "the button shows the table";
    ASSERT_NE(result(), nullptr);
    Navigator::i()->pop(Navigator::Animation::CrossFade);  // and back
    ASSERT_TRUE(run_.settle());
    EXPECT_EQ(Game::i()->state, Game::Finish);
    EXPECT_EQ(childOf<TrackStart>(race_), nullptr);
    EXPECT_NE(result(), nullptr);
}

TEST_F(TrackSceneTest, SkiingAgainstTheRouteShowsTheWrongWaySignAndSkiingWithItHidesIt) {
    ASSERT_NE(openRace(), nullptr);
    waitForGo();
    engine::Node* sign = raceRoot()->getChildByName("sprWrongWay");
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isVisible());
    // Along the bottom the course runs right: leftwards at a gentle push (some 4 s) three checks
    // in a row say wrong, then rightwards three say right.
    skier()->setPos(Vec2(1400, 400), 0);
    run_.runFrames(1);
    ASSERT_TRUE(skiTo(Vec2(500, 400), 600, 40));
    EXPECT_TRUE(sign->isVisible());
    ASSERT_TRUE(skiTo(Vec2(1400, 400), 600, 40));
    EXPECT_FALSE(sign->isVisible());
}

}  // namespace
