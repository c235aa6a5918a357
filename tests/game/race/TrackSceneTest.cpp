// The race scene on a small course: the countdown, laps that count only after their stage, the
// range once per lap, coins and the counter (also after a restart), pause and resume, quit,
// the finish with its reward and result, and the wrong-way sign.

#include "game/race/TrackScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/app/NodeText.h"
#include "game/race/TrackStart.h"
#include "game/race/TrackWrongWay.h"
#include "game/screens/results/RestrainScene.h"
#include "game/screens/results/ResultPane.h"
#include "game/screens/results/ResultScene.h"
#include "game/shoot/ShootScene.h"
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
    engine::Node* raceRoot() const { return race_->getChildByName("root"); }
};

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

}  // namespace
