// The shooting scene over the shipped range layout: the series in practice and as a race stage,
// its penalties, coins and timeline, the result and pause overlays, and the background handler.

#include "game/shoot/ShootScene.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/System.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/app/Joystick.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/app/ResetForTests.h"
#include "game/race/GhostManager.h"
#include "game/race/PauseScene.h"
#include "game/race/PhysicsScale.h"
#include "game/race/RaceSession.h"
#include "game/screens/results/RestrainScene.h"
#include "game/shoot/ShootBreath.h"
#include "game/shoot/ShootBullets.h"
#include "game/shoot/ShootFireCtrl.h"
#include "game/shoot/ShootFlag.h"
#include "game/shoot/ShootGun.h"
#include "game/shoot/ShootTargets.h"
#include "game/state/Database.h"
#include "game/state/Game.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/AssetRootScope.h"
#include "tests/support/Headless.h"
#include "tests/support/TempDir.h"

using namespace game;
using engine::Vec2;

namespace {

// The path to the res directory, without a trailing slash: SetUp cuts it after its last slash to
// get the parent, so "/a/res" gives "/a/", and the search path "res" is then looked up from there.
const std::string kRes = FROSTVALE_RES_DIR;
constexpr int64_t kSecond = 1'000'000'000;

/// The screen under the range: the main menu in practice, the race in a race stage.
class Below : public SceneController {
public:
    static Below* create() { return engine::createAutoreleased<Below>(); }
};

// Runs the range headless with a fixed random source. A test calls open(), acts through the
// helpers and moves time on through run_. The screen pointers own nothing, so once a range or a
// race has been popped, its pointer must not be used until open() has set it again.
class ShootSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets_.emplace(kRes.substr(0, kRes.rfind('/') + 1));
        engine::FileUtils::i().setSearchPaths({"res"});
        // Layouts that an earlier suite cached under the same names could otherwise be used in
        // place of the shipped ones.
        engine::LayoutLoader::i().purgeCache();
        resetGame();
        setRandom(2);  // wind 0; the kicks next to nothing
        menu_ = Below::create();
        engine::Director::i().runWithScene(menu_->createScene());
        // The menu is both the running scene and the Navigator's root, so the stack is two deep in
        // practice (menu, range) and three deep in a race stage (menu, race, range). The quit
        // tests rely on these depths.
        Navigator::i()->setRootWithoutDirector(menu_);
    }
    // The cache is emptied before the asset root is dropped, so that no layout read here is served
    // to a later suite. The random source goes back to the default for the same reason.
    void TearDown() override {
        resetGame();
        engine::sys::setRandom(nullptr);
        engine::LayoutLoader::i().purgeCache();
        assets_.reset();
    }
    static void resetGame() { resetGameForTests(); }
    static void setRandom(uint32_t value) {
        engine::sys::setRandom([value] { return value; });
    }

    /// Opens the range as the main menu does (practice) or as the race does (a race stage, with
    /// Game playing the race and switched to Shoot).
    ShootScene* open(bool practice) {
        if (!practice) {
            race_ = Below::create();
            Navigator::i()->push(race_, Navigator::Animation::None);
            EXPECT_TRUE(run_.settle());
            // Game has to be playing and switched to Shoot before the scene is created: a race
            // stage joins the race that is already running, while practice starts a clock of its
            // own.
            Game::i()->reset();
            Game::i()->start(Game::Track);
            Game::i()->pswitch(Game::Shoot);
        }
        ShootScene* scene = ShootScene::create(practice);
        // On failure scene_ keeps its old value, so a test must assert the result of open() before
        // it uses a helper.
        if (!scene) return nullptr;
        Navigator::i()->push(scene, practice ? Navigator::Animation::CrossFade : Navigator::Animation::None);
        EXPECT_TRUE(run_.settle());
        scene_ = scene;
        return scene;
    }

    /// Holds the sight still on a point of the range's centre node, and lets one frame copy it.
    void holdSightAt(Vec2 inCenter) {
        ShootGun* gun = scene_->getGun();
        // A frozen gun skips the pull towards its aim centre and the sway kicks. The gun stays
        // frozen after this helper returns; a test that needs a moving sight again has to release
        // it.
        gun->isFrozen = true;
        gun->body()->SetTransform(toMetres(inCenter), 0);
        // Freezing does not stop the physics body itself: any speed left over would carry it off
        // the point during the world step of the next frame.
        gun->body()->SetLinearVelocity(b2Vec2(0, 0));
        run_.runFrames(1);
    }
    /// The centre of target i in the centre node's space.
    Vec2 target(int i) const {
        // A mark's position is in the space of the targets node, the sight's in that of the gun's
        // parent, so the point goes through world space to get from one to the other. It is worked
        // out anew on each call and so follows a moved board.
        engine::Node* mark = scene_->getTargets()->mark(static_cast<size_t>(i));
        return scene_->getGun()->getParent()->convertToNodeSpace(
            scene_->getTargets()->convertToWorldSpace(mark->getPosition()));
    }
    Vec2 worldCentre(engine::Node* node) const {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    /// Presses the fire button with a finger (down and up).
    void fire() { run_.tap(scene_->getFireCtrl()->convertToWorldSpace(scene_->getFireCtrl()->fireCentre())); }
    // The finger is lifted at once, which does not end the hold: that lasts until the gauge is
    // full.
    void pressBreath() {
        run_.tap(scene_->getFireCtrl()->convertToWorldSpace(scene_->getFireCtrl()->breathCentre()));
    }
    // Relies on the calm that SetUp's random value gives. The wind correction is added to the x of
    // the shot, so at level 2 the same shot would land 34 to the right of the target's centre.
    void hit(int i) {
        holdSightAt(target(i));
        fire();
    }
    // The point lies clear of all the targets. With a bullet left, this uses it up and adds the 12
    // s penalty.
    void miss() {
        holdSightAt(Vec2(480, 600));
        fire();
    }
    // Looks through the scene's direct children and returns the first of the wanted type, or null.
    // Tests use the null to show that an overlay has not come yet or is gone.
    template <class T>
    T* overlay() const {
        for (engine::Node* child : scene_->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) return found;
        }
        return nullptr;
    }
    // The result overlay must be up: neither it nor the named node is checked here, so callers
    // assert the overlay first.
    std::string paneText(const char* name) const {
        return nodeText(overlay<RestrainScene>()->findDescendant(name));
    }
    bool tapOverlayButton(const char* name) { return run_.tapNode(name); }
    // Penalties move startTime back, so they count in here as if the time had really passed.
    int64_t raceNanos() const { return engine::sys::nowNanos() - Game::i()->startTime; }

    testsupport::TempDir home_;
    // Optional, so that SetUp can switch the asset root and TearDown can give it back at a chosen
    // point, rather than with the fixture's own construction and destruction.
    std::optional<testsupport::AssetRootScope> assets_;
    testsupport::Headless run_;
    Below* menu_ = nullptr;
    Below* race_ = nullptr;
    ShootScene* scene_ = nullptr;
};

TEST_F(ShootSceneTest, PracticeStartsItsOwnClockAndASeriesWithTheDrawnWind) {
    struct Case {
        uint32_t random;
        int wind;
        float corr;
    };
    // The drawn numbers fit value % 5 - 2: 8 gives 3 - 2 = 1 and 4 gives 4 - 2 = 2. The
    // corrections come from the shipped data; a new gun that is told of a calm keeps its
    // correction of 0.
    for (const Case& c : {Case{2, 0, 0}, Case{0, -2, -34}, Case{8, 1, 12}, Case{4, 2, 34}}) {
        setRandom(c.random);
        Game::i()->start(Game::Track);  // whatever ran before, practice begins afresh
        ShootScene* scene = open(true);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Game::i()->state, Game::Play) << c.random;
        EXPECT_EQ(Game::i()->part, Game::Shoot) << c.random;
        EXPECT_EQ(scene->getBullets()->bulletsCnt(), 5);
        EXPECT_TRUE(scene->getPauseButton()->isEnabled());
        EXPECT_EQ(scene->getWind(), c.wind);
        EXPECT_EQ(scene->getFlag()->wind(), c.wind);
        EXPECT_FLOAT_EQ(scene->getGun()->windCorr(), c.corr) << c.random;
        Navigator::i()->pop(Navigator::Animation::None);
        ASSERT_TRUE(run_.settle());
    }
}

TEST_F(ShootSceneTest, HitsMarkTargetsMissesCostTwelveSecondsAndAnEmptyMagazineDoesNothing) {
    ASSERT_NE(open(true), nullptr);
    const int64_t start = Game::i()->startTime;
    hit(0);
    hit(3);
    // Bit i stands for target i, so hits on 0 and 3 give 1 + 8 = 9.
    EXPECT_EQ(scene_->getTargets()->result.hitsMask, 0b01001);
    EXPECT_TRUE(scene_->getTargets()->mark(3)->isVisible());
    EXPECT_EQ(Game::i()->startTime, start);
    miss();
    // A penalty is charged by moving the start of the clock back. Comparing start times leaves out
    // the frames that the shots themselves take, so the difference is exactly 12 s.
    EXPECT_EQ(start - Game::i()->startTime, 12 * kSecond);
    miss();
    miss();
    EXPECT_EQ(scene_->getBullets()->bulletsCnt(), 0);
    EXPECT_EQ(start - Game::i()->startTime, 36 * kSecond);
    // The clock shows the penalties at once.
    const long shown = static_cast<long>(engine::sys::nowSeconds() - Game::i()->startSeconds);
    // At least and not exactly 36, because the frames run by the shots count as well.
    EXPECT_GE(shown, 36);
    EXPECT_EQ(nodeText(scene_->findDescendant("txtSec")),
              (shown % 60 < 10 ? "0" : "") + std::to_string(shown % 60));
    // Earlier shots logged their points too. With the log emptied, a "SHOOT POINT" line could only
    // come from the press on the empty magazine.
    run_.log().clear();
    fire();
    EXPECT_EQ(start - Game::i()->startTime, 36 * kSecond);
    EXPECT_FALSE(run_.log().contains("SHOOT POINT"));
}

TEST_F(ShootSceneTest, AfterTheLastShotGameChangesAtOneSecondAndTheOverlayComesAtTwoAndAHalf) {
    ASSERT_NE(open(true), nullptr);
    // Target 4 is left out and the last bullet misses, so the pane has one mark to hide and a
    // penalty to show.
    for (int i = 0; i < 4; ++i) hit(i);
    miss();  // the tap ran two frames after the press
    EXPECT_FALSE(scene_->getPauseButton()->isEnabled());
    // At 60 frames a second the change is due 60 frames after the shot and the overlay after 150.
    // The checks stand just before and just after each: 58 and 61, then 148 and 151.
    run_.runFrames(56);  // 58 frames after the shot
    EXPECT_EQ(Game::i()->state, Game::Play);
    run_.runFrames(3);
    EXPECT_EQ(Game::i()->state, Game::Finish);
    EXPECT_EQ(Game::i()->shootResults, std::vector<int32_t>{4});
    run_.runFrames(87);  // 148 frames
    EXPECT_EQ(overlay<RestrainScene>(), nullptr);
    run_.runFrames(3);
    ASSERT_NE(overlay<RestrainScene>(), nullptr);
    EXPECT_EQ(paneText("txtCoinsVal"), "8");
    const long seconds = static_cast<long>(Game::i()->getDuration() / kSecond);
    // The single miss alone puts 12 s on the clock.
    EXPECT_GE(seconds, 12);
    EXPECT_EQ(paneText("txtTimeSec"), (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60));
    EXPECT_FALSE(overlay<RestrainScene>()->findDescendant("sprTarg4")->isVisible());
    EXPECT_TRUE(overlay<RestrainScene>()->findDescendant("sprTarg3")->isVisible());
}

TEST_F(ShootSceneTest, PracticeRestartRunsTheNextSeriesHereAndQuitGoesBackToTheMenu) {
    ASSERT_NE(open(true), nullptr);
    for (int i = 0; i < 5; ++i) miss();
    // Just past the 2.5 s after which the result overlay comes.
    run_.runFor(2.6);
    ASSERT_TRUE(tapOverlayButton("butRestart"));
    EXPECT_EQ(overlay<RestrainScene>(), nullptr);
    EXPECT_EQ(Navigator::i()->top(), scene_);
    EXPECT_EQ(Game::i()->state, Game::Play);
    EXPECT_TRUE(Game::i()->shootResults.empty());
    EXPECT_EQ(scene_->getBullets()->bulletsCnt(), 5);
    EXPECT_TRUE(scene_->getPauseButton()->isEnabled());
    // miss() left the gun frozen, so the restart itself must have released it.
    EXPECT_FALSE(scene_->getGun()->isFrozen);
    // The 60 s of penalties from the five misses are gone along with the time played.
    EXPECT_EQ(raceNanos(), 0);  // a fresh clock

    scene_->getGun()->isFrozen = false;
    for (int i = 0; i < 5; ++i) miss();
    run_.runFor(2.6);
    ASSERT_TRUE(tapOverlayButton("butQuit"));
    EXPECT_TRUE(run_.log().contains("O_O"));
    EXPECT_EQ(Navigator::i()->top(), menu_);
}

// Unlike practice, a stage ends in Pause and not in Finish, since the race goes on after it. Both
// cases start with 3 coins, so they end at 3 + 30 = 33 and 3 + 8 = 11.
TEST_F(ShootSceneTest, ARaceStageAddsItsCoinsAndPausesTheRaceUntilResume) {
    struct Case {
        int hits;
        int coins;
        int64_t penalty;
    };
    for (const Case& c : {Case{5, 30, 0}, Case{4, 8, 12}}) {
        ASSERT_NE(open(false), nullptr);
        int coinsTold = 0;
        RaceSession(false, engine::ValueMap(), -1).addCoins(3);  // the race's coins so far
        // Set after the 3 coins were added, so that coinsTold counts just the stage's own award,
        // which must be told once and not per hit.
        Game::i()->onCoinsChanged = [&coinsTold] { ++coinsTold; };
        const int64_t start = Game::i()->startTime;
        for (int i = 0; i < 5; ++i) {
            if (i < c.hits) {
                hit(i);
            } else {
                miss();
            }
        }
        EXPECT_EQ(start - Game::i()->startTime, c.penalty * kSecond);
        run_.runFor(1.05);
        EXPECT_EQ(Game::i()->state, Game::Pause);
        EXPECT_EQ(Game::i()->coins, 3 + c.coins);
        EXPECT_EQ(coinsTold, 1);
        EXPECT_EQ(Game::i()->shootResults, std::vector<int32_t>{c.hits});
        // 1.05 + 1.5 = 2.55 s after the last shot, just past the overlay's 2.5 s.
        run_.runFor(1.5);
        RestrainScene* result = overlay<RestrainScene>();
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->findDescendant("butRestart")->isVisible());
        EXPECT_EQ(paneText("txtCoinsVal"), std::to_string(c.coins));
        ASSERT_TRUE(tapOverlayButton("butResume"));
        EXPECT_TRUE(run_.log().contains("finish -> Resume"));
        EXPECT_EQ(Game::i()->state, Game::Play);
        // Resume takes one screen off the stack, the range, and uncovers the race.
        EXPECT_EQ(Navigator::i()->top(), race_);
        ASSERT_TRUE(run_.settle());
        Navigator::i()->pop(Navigator::Animation::None);  // leave the race for the next case
        ASSERT_TRUE(run_.settle());
    }
}

TEST_F(ShootSceneTest, PauseFreezesTheSightAndStopsTheWorldUntilResume) {
    ASSERT_NE(open(true), nullptr);
    run_.runFrames(10);
    ASSERT_TRUE(run_.tapNode("butPause"));
    EXPECT_EQ(Game::i()->state, Game::Pause);
    ASSERT_NE(overlay<PauseScene>(), nullptr);
    EXPECT_TRUE(scene_->getGun()->isFrozen);
    const Vec2 sight = scene_->getGun()->getPosition();
    // Copied by value, so the later comparison is with the speed at the moment of the pause. A
    // frozen gun alone would still drift at that speed; position and speed both staying put shows
    // that the world is not stepped either.
    const b2Vec2 velocity = scene_->getGun()->body()->GetLinearVelocity();
    run_.runFrames(30);
    EXPECT_EQ(scene_->getGun()->getPosition(), sight);
    EXPECT_EQ(scene_->getGun()->body()->GetLinearVelocity(), velocity);

    ASSERT_TRUE(run_.tapNode("nodePane/butResume"));
    EXPECT_TRUE(run_.log().contains("pause -> resume"));
    EXPECT_EQ(overlay<PauseScene>(), nullptr);
    EXPECT_EQ(Game::i()->state, Game::Play);
    EXPECT_FALSE(scene_->getGun()->isFrozen);
}

TEST_F(ShootSceneTest, QuitFromThePauseOverlayAbortsAndLeavesOneScreenInPracticeTwoInARace) {
    for (bool practice : {true, false}) {
        ASSERT_NE(open(practice), nullptr);
        ASSERT_TRUE(run_.tapNode("butPause"));
        ASSERT_TRUE(run_.tapNode("nodePane/butQuit"));
        EXPECT_TRUE(run_.log().contains("pause -> quit"));
        EXPECT_EQ(Game::i()->state, Game::Abort) << practice;
        EXPECT_EQ(Navigator::i()->top(), menu_) << practice;
        // In practice the range alone is popped, in a race the race goes with it. Both passes end
        // with just the menu, which is also what the next pass starts from.
        EXPECT_EQ(Navigator::i()->size(), 1u) << practice;
        ASSERT_TRUE(run_.settle());
    }
}

TEST_F(ShootSceneTest, RestartFromThePauseOverlayOfARaceGoesBackToTheRace) {
    ASSERT_NE(open(false), nullptr);
    ASSERT_TRUE(run_.tapNode("butPause"));
    ASSERT_TRUE(run_.tapNode("nodePane/butRestart"));
    EXPECT_TRUE(run_.log().contains("pause -> restart"));
    // The race starts over from Wait. Just the range is popped here, whereas a restart in practice
    // keeps the range and runs a new series in it.
    EXPECT_EQ(Game::i()->state, Game::Wait);
    EXPECT_EQ(Navigator::i()->top(), race_);
}

TEST_F(ShootSceneTest, TheBackgroundPausesAPlayingSeriesAndOnlyStopsTheClockWhileOneFinishes) {
    GameApp app;  // not launched: only its background handler is used
    ASSERT_NE(open(true), nullptr);
    // The range fills the handler while it is on screen, and the app calls it on going to the
    // background.
    ASSERT_TRUE(app.backgroundHandler);
    app.applicationDidEnterBackground();
    EXPECT_EQ(Game::i()->state, Game::Pause);
    EXPECT_NE(overlay<PauseScene>(), nullptr);
    app.applicationWillEnterForeground();
    ASSERT_TRUE(run_.tapNode("nodePane/butResume"));

    for (int i = 0; i < 5; ++i) hit(i);
    app.applicationDidEnterBackground();  // between the last shot and the finish
    EXPECT_EQ(Game::i()->state, Game::Pause);
    EXPECT_EQ(overlay<PauseScene>(), nullptr);
    // This comes down to pauseTime - startTime, the time played when the pause began. With a start
    // at 0, a pause at 10 and now at 12 it is 12 - (12 - 10) = 10.
    const int64_t before = raceNanos() - (engine::sys::nowNanos() - Game::i()->pauseTime);
    run_.runFor(30);  // away: no frames run, the clock goes on
    app.applicationWillEnterForeground();
    run_.runFor(2.6);
    EXPECT_EQ(Game::i()->state, Game::Finish);
    EXPECT_EQ(Game::i()->shootResults, std::vector<int32_t>{5});
    // The finish comes about 1 s after the last shot, so 2 s leave room for it, while the 30 s
    // away would break the bound.
    EXPECT_LT(Game::i()->getDuration(), before + 2 * kSecond);  // the time away is not counted
    ASSERT_NE(overlay<RestrainScene>(), nullptr);
    EXPECT_EQ(paneText("txtCoinsVal"), "30");

    Navigator::i()->pop(Navigator::Animation::None);
    ASSERT_TRUE(run_.settle());
    EXPECT_FALSE(app.backgroundHandler);  // emptied when the range left the screen
}

TEST_F(ShootSceneTest, BreathSteadiesTheSightAndTrainsTheBreathInPracticeToo) {
    ASSERT_NE(open(true), nullptr);
    const int count = User::i()->getBreathCount();
    pressBreath();
    EXPECT_FLOAT_EQ(scene_->getGun()->body()->GetMass(), 1.0f);
    EXPECT_EQ(User::i()->getBreathCount(), count + 1);
    // Compared after the press has raised the count, so the gauge must run with the duration for
    // the new count.
    EXPECT_FLOAT_EQ(scene_->getFireCtrl()->breath()->duration(), User::i()->calcBreathDur());
    // The extra half second lets the full gauge end the hold, which gives the sight its light,
    // swaying mass back.
    run_.runFor(User::i()->calcBreathDur() + 0.5);  // the hold ends by itself
    EXPECT_FLOAT_EQ(scene_->getGun()->body()->GetMass(), 0.25f);
}

TEST_F(ShootSceneTest, TheJoystickMovesTheAimCentreAtTwiceTheKnobOffsetPerSecond) {
    ASSERT_NE(open(true), nullptr);
    engine::Node* knob = scene_->getJoystick()->knob();
    const Vec2 grab = worldCentre(knob);
    const Vec2 aim = scene_->getGun()->aimCenter();
    run_.touchDown(grab, 1);
    run_.touchMove(grab + Vec2(100, 0), 1);  // the knob goes 60 right
    run_.runFrames(61);                      // one second of moving after the frame that moved it
    // 60 points of knob offset times 2 make 120 points in a second. aimCenter() is in metres,
    // hence the ratio. The tolerance is a little more than one frame's step of 120 / 60 = 2
    // points.
    EXPECT_NEAR((scene_->getGun()->aimCenter().x - aim.x) * kPtmRatio, 120, 2.5);
    EXPECT_NEAR(scene_->getGun()->aimCenter().y, aim.y, 1e-4);
    run_.touchUp(grab + Vec2(100, 0), 1);
    // One frame lets the release reach the gun. From then on the aim centre must stay exactly
    // where it is; the sight's body may still swing around it.
    run_.runFrames(1);
    const Vec2 stopped = scene_->getGun()->aimCenter();
    run_.runFrames(10);
    EXPECT_EQ(scene_->getGun()->aimCenter(), stopped);
}

// The board and the sight live in "nodeCenter", which the layout centres: a window resized
// mid-series moves them together, so the sight stays in the middle and a shot hits where it is.
TEST_F(ShootSceneTest, AWindowResizedDuringASeriesKeepsTheSightInTheMiddleAndItsShotsTrue) {
    ASSERT_NE(open(true), nullptr);
    struct Case {
        engine::Size frame;
        int target;
        int hitsMask;
    };
    // Both passes shoot in the same series, so the mask adds up: target 2 gives 0b00100, and
    // target 4 then makes it 0b10100.
    for (const Case& c : {Case{{1280, 640}, 2, 0b00100}, Case{{800, 640}, 4, 0b10100}}) {
        SCOPED_TRACE(c.frame.width);
        engine::Node* centre = scene_->getGun()->getParent();
        // Taken before the resize: the sight should keep its place on the board, so its new world
        // position is this old one seen through the moved centre node.
        const Vec2 sightOnBoard = scene_->getGun()->getPosition();
        engine::Director::i().setFrameSize(c.frame);
        run_.runFrames(1);
        const engine::Size visible = engine::Director::i().getVisibleSize();
        ASSERT_EQ(visible.width, c.frame.width);
        EXPECT_EQ(worldCentre(centre), Vec2(visible.width / 2, visible.height / 2));
        const Vec2 sight = worldCentre(scene_->getGun());
        const Vec2 expected = centre->convertToWorldSpace(sightOnBoard);
        // Half a point of slack, because in the first pass the sight is not frozen and can sway
        // during the one frame run.
        EXPECT_NEAR(sight.x, expected.x, 0.5f);
        EXPECT_NEAR(sight.y, expected.y, 0.5f);
        hit(c.target);
        EXPECT_EQ(scene_->getTargets()->result.hitsMask, c.hitsMask);
    }
}

}  // namespace
