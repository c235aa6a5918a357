// The ghost's replay (interpolated points, short-way headings, the opacity ramp, the stride)
// and the manager's recording and replay schedules.

#include "game/race/Ghost.h"

#include <cmath>
#include <vector>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "game/race/FixedStep.h"
#include "game/race/GhostManager.h"
#include "game/race/TrackActor.h"
#include "tests/game/race/RaceFixture.h"

using namespace game;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Sample n lies at (8n, 16n), so with eight points per sample the ghost moves by (1, 2) a point,
// and 100 samples end at (792, 1584). The constant heading leaves nothing to turn.
GhostPath straightPath(int samples) {
    GhostPath path;
    for (int n = 0; n < samples; ++n) path.points.emplace_back(-0.25f, 8.0f * n, 16.0f * n, 0.5f);
    return path;
}

class GhostTest : public racetest::RaceFixture {
protected:
    // Builds the ghost through the layout loader, so it has the legs and timeline that the stride
    // needs. If that fails, the test is marked failed but goes on with a plain ghost, because an
    // ASSERT can't be used in a function that returns a value.
    Ghost* makeGhost(const GhostPath& path) {
        GhostReader::registerReader();
        auto* ghost = dynamic_cast<Ghost*>(engine::LayoutLoader::i().createNode("csd/Track/Ghost.csb"));
        if (!ghost) {
            ADD_FAILURE() << "no ghost layout";
            ghost = Ghost::create();
        }
        ghost->configure(path);
        return ghost;
    }
};

TEST_F(GhostTest, EightPointsPerSampleAndTheLastOne) {
    const struct {
        int samples;
        // The count is 8 * (samples - 1) + 1, so 100 samples give 793; an empty path is the
        // exception and gives 0.
        size_t points;
    } cases[] = {{0, 0}, {1, 1}, {2, 9}, {100, 793}};
    for (const auto& c : cases) {
        log().clear();
        Ghost* ghost = makeGhost(straightPath(c.samples));
        EXPECT_EQ(ghost->getPoints().size(), c.points) << c.samples << " samples";
        EXPECT_EQ(log().count("path " + std::to_string(c.samples)), 1);
        EXPECT_EQ(log().count("fullPath " + std::to_string(c.points)), 1);
    }
}

TEST_F(GhostTest, PointsMoveLinearlyAndHeadingsTurnTheShortWay) {
    GhostPath path;
    path.points = {{-0.5f, 0, 0, 0.3f}, {-5.0f, 80, -40, 0.9f}, {0.5f, 80, -40, 0.1f}};
    Ghost* ghost = makeGhost(path);
    const std::vector<GhostPoint>& p = ghost->getPoints();
    ASSERT_EQ(p.size(), 17u);
    // -0.5 and -5.0 are 4.5 apart the long way: from -0.5 - 2π up to -5.0, +1.78 in eight steps.
    const float a = -0.5f - 2 * kPi;
    const float h = -5.0f - a;
    EXPECT_NEAR(h, 1.7832f, 1e-4);
    for (int j = 0; j < 8; ++j) {
        // Point 0 carries the lowered heading, about -6.78 rather than the sample's -0.5: the same
        // direction, one turn down.
        EXPECT_FLOAT_EQ(p[j].angle, a + j * h * 0.125f) << j;
        EXPECT_FLOAT_EQ(p[j].x, 10.0f * j) << j;
        EXPECT_FLOAT_EQ(p[j].y, -5.0f * j) << j;
        // The push is stepped, not interpolated: it stays at 0.3 for all eight points and does not
        // drift towards 0.9.
        EXPECT_FLOAT_EQ(p[j].value, 0.3f) << j;  // the push of the earlier sample
    }
    // A heading of 0 or more is lowered by a turn first: 0.5 becomes 0.5 - 2π, 1.22 from -5.0.
    EXPECT_FLOAT_EQ(p[8].angle, -5.0f);
    // The turn here is 0.5 - 2π + 5.0, about -0.783, so one eighth of it puts point 9 near -5.098.
    EXPECT_FLOAT_EQ(p[9].angle, -5.0f + (0.5f - 2 * kPi + 5.0f) * 0.125f);
    EXPECT_EQ(p[16], path.points[2]);  // the last sample unchanged
}

TEST_F(GhostTest, OpacityRampsInAfterPoint140AndOutOverTheLast255) {
    Ghost* ghost = makeGhost(straightPath(100));
    ghost->reset();
    std::vector<int> opacity;
    for (int k = 0; k < 793; ++k) {
        ghost->nextGhostPoint();
        opacity.push_back(ghost->getOpacity());
    }
    // Entry k is the opacity after point k is shown: the smallest of k - 140, the 793 - k points
    // left and 255, but not below 0. So point 268 gives 128, point 538 is the last at full opacity
    // with 255 left, and point 792 ends at 1.
    EXPECT_EQ(opacity[0], 0);
    EXPECT_EQ(opacity[140], 0);
    EXPECT_EQ(opacity[141], 1);
    EXPECT_EQ(opacity[268], 128);
    EXPECT_EQ(opacity[394], 254);
    EXPECT_EQ(opacity[395], 255);
    EXPECT_EQ(opacity[537], 255);
    EXPECT_EQ(opacity[538], 255);  // 255 points left
    EXPECT_EQ(opacity[539], 254);
    EXPECT_EQ(opacity[792], 1);
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(ghost->getPoints().back().x, ghost->getPoints().back().y));

    ghost->nextGhostPoint();  // past the end: holds for one tick, then starts again
    EXPECT_EQ(ghost->getIndex(), 0);
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(ghost->getPoints().back().x, ghost->getPoints().back().y));
    // The wrap tick only set the index to 0, and the jump back to the first point comes with this
    // call. A full round of 793 points therefore takes 794 ticks.
    ghost->nextGhostPoint();
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(ghost->getIndex(), 1);
}

TEST_F(GhostTest, SetPosTurnsByTheNegatedAngleInDegrees) {
    Ghost* ghost = makeGhost(GhostPath());
    ghost->setPos({12, 34}, kPi / 2);
    EXPECT_FLOAT_EQ(ghost->getRotation(), -90.0f);
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(12, 34));
}

TEST_F(GhostTest, StridePlaysAbovePushTwoTenths) {
    Ghost* ghost = makeGhost(GhostPath());
    scene()->addChild(ghost);
    // The limit itself counts as idle: the push must be greater than 0.2 to start the stride.
    ghost->setGhostPoint({0, 0, 0, 0.2f});
    EXPECT_EQ(ghost->getAnimation(), Ghost::Idle);
    EXPECT_FALSE(ghost->getTimeline()->isPlaying());
    EXPECT_EQ(ghost->getNumberOfRunningActions(), 1);  // the timeline runs on the node

    ghost->setGhostPoint({0, 0, 0, 0.21f});
    EXPECT_EQ(ghost->getAnimation(), Ghost::Forward);
    EXPECT_TRUE(ghost->getTimeline()->isPlaying());
    run().runFrames(100);  // strides of 40 frames go on while the push stays
    EXPECT_TRUE(ghost->getTimeline()->isPlaying());
    // A lower push does not have to cut the stride short; it may play to its end. 41 frames is one
    // more than a whole stride of 40, so it is over wherever it stood.
    ghost->setGhostPoint({0, 0, 0, 0.19f});
    run().runFrames(41);
    EXPECT_FALSE(ghost->getTimeline()->isPlaying());
}

TEST_F(GhostTest, OneSampleSitsAtItsPoint) {
    GhostPath path;
    path.points = {{0.7f, 50, 60, 1}};
    Ghost* ghost = makeGhost(path);
    ghost->reset();
    EXPECT_EQ(ghost->getOpacity(), 0);
    for (int k = 0; k < 10; ++k) {
        ghost->nextGhostPoint();
        EXPECT_EQ(ghost->getPosition(), engine::Vec2(50, 60));
        EXPECT_LE(ghost->getOpacity(), 1);  // one point left: opacity 1 of 255 at most
    }
}

TEST_F(GhostTest, DisabledGhostIsPlacedByResetAndNeverMoves) {
    Ghost* ghost = makeGhost(straightPath(100));
    ghost->isEnabled = false;
    // Position, heading and opacity are set to wrong values first, so that the checks below show
    // reset() writing each of them even while the ghost is disabled.
    ghost->setPos({999, 999}, 1);
    ghost->setOpacity(200);
    ghost->reset();
    EXPECT_EQ(ghost->getOpacity(), 0);
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(ghost->getRotation(), 0.25f * 180.0f / kPi);
    // An enabled ghost would be at full opacity after 500 points of this path, so the zeros below
    // show that the calls did nothing.
    for (int k = 0; k < 500; ++k) ghost->nextGhostPoint();
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(ghost->getOpacity(), 0);
    EXPECT_EQ(ghost->getIndex(), 0);
}

TEST_F(GhostTest, EmptyGhostResetsToTheOrigin) {
    Ghost* ghost = makeGhost(GhostPath());
    ghost->setPos({5, 5}, 1);
    ghost->reset();
    EXPECT_EQ(ghost->getPosition(), engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(ghost->getRotation(), 0.0f);
    ghost->nextGhostPoint();  // nothing to show: no crash, index stays
    EXPECT_EQ(ghost->getIndex(), 0);
}

class GhostManagerTest : public GhostTest {
protected:
    // Race time handed to the manager as the race's update does: one fixed step at a time.
    static void steps(int n) {
        for (int k = 0; k < n; ++k) GhostManager::i()->advance(FixedStep::kStep);
    }
};

TEST_F(GhostManagerTest, RecordsSevenSamplesAndShowsSixtyPointsASecondOfRaceTime) {
    Ghost* ghost = makeGhost(straightPath(100));
    TrackActor* actor = TrackActor::create();
    actor->setPosition(100, 200);
    actor->heading = -1.5f;
    actor->pushAmount = 0.5f;
    GhostManager& manager = *GhostManager::i();
    manager.prepare(ghost, actor);
    ghost->reset();
    manager.run();
    EXPECT_TRUE(manager.isRunning());
    steps(60);
    ASSERT_EQ(manager.getRecording().size(), 7u);
    EXPECT_EQ(manager.getRecording().points[0], GhostPoint(-1.5f, 100, 200, 0.5f));
    EXPECT_EQ(ghost->getIndex(), 60);

    manager.stop();
    EXPECT_FALSE(manager.isRunning());
    steps(60);
    EXPECT_EQ(manager.getRecording().size(), 7u);
    EXPECT_EQ(ghost->getIndex(), 60);

    // A run after a pause starts the times afresh and goes on with the same recording; a
    // frame that carries two steps' time (30 frames a second) gives both steps' ticks.
    manager.run();
    for (int frame = 0; frame < 60; ++frame) manager.advance(2 * FixedStep::kStep);
    EXPECT_EQ(manager.getRecording().size(), 21u);
    EXPECT_EQ(ghost->getIndex(), 180);

    manager.reset();
    EXPECT_TRUE(manager.getRecording().empty());
    EXPECT_EQ(ghost->getIndex(), 0);
    EXPECT_EQ(ghost->getOpacity(), 0);
}

TEST_F(GhostManagerTest, ANewRaceStartsAnEmptyRecording) {
    TrackActor* actor = TrackActor::create();
    GhostManager& manager = *GhostManager::i();
    manager.prepare(nullptr, actor);
    manager.run();
    steps(30);
    EXPECT_FALSE(manager.getRecording().empty());
    manager.prepare(nullptr, actor);
    EXPECT_TRUE(manager.getRecording().empty());
    manager.stop();
}

// The manager holds no reference: the race scene's tree owns the skier and the ghost, and the
// scene lets the manager forget them before they go.
TEST_F(GhostManagerTest, TheSkierAndGhostAreTheScenesAndReleasedWithIt) {
    engine::RefPtr<Ghost> ghost(makeGhost(straightPath(3)));
    engine::RefPtr<TrackActor> actor(TrackActor::create());
    const int ghostRefs = ghost->referenceCount();
    const int actorRefs = actor->referenceCount();
    GhostManager& manager = *GhostManager::i();
    manager.prepare(ghost.get(), actor.get());
    EXPECT_EQ(ghost->referenceCount(), ghostRefs);
    EXPECT_EQ(actor->referenceCount(), actorRefs);
    manager.run();
    steps(60);
    EXPECT_EQ(manager.getRecording().size(), 7u);

    manager.release(TrackActor::create());  // another race's skier: nothing happens
    EXPECT_EQ(manager.getActor(), actor.get());
    manager.release(actor.get());
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(manager.getActor(), nullptr);
    EXPECT_EQ(manager.getGhost(), nullptr);
    manager.run();
    steps(60);  // nothing to sample or move
    EXPECT_EQ(manager.getRecording().size(), 7u);
}

}  // namespace
