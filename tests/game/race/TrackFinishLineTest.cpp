// The finish line against the real Box2D: what a crossing in each direction and a touch that
// backs off report, with the skier's body as the race makes it (box, then the larger circle,
// both before the line).

#include "game/race/TrackFinishLine.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/race/TrackActor.h"

using namespace game;

namespace {

struct Report {
    TrackFinishLine::PassType type;
    bool flag;
    bool operator==(const Report& o) const { return type == o.type && flag == o.flag; }
};

std::string text(const std::vector<Report>& reports) {
    std::string out;
    for (const Report& r : reports)
        out += std::string(r.type == TrackFinishLine::Touch ? "Touch(" : "Pass(") +
               (r.flag ? "true) " : "false) ");
    return out;
}

class TrackFinishLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<b2World>(b2Vec2(0, 0));
        // The skier as its body is made: dynamic, box 15 x 30 units of density 1, circle of
        // 40 units without mass, box first.
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(10, 0);
        skier_ = world_->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(TrackActor::kBoxHalfWidth, TrackActor::kBoxHalfHeight);
        b2FixtureDef boxFixture;
        boxFixture.shape = &box;
        boxFixture.density = 1;
        boxFixture.friction = 0.01f;
        skier_->CreateFixture(&boxFixture);
        b2CircleShape circle;
        circle.m_radius = TrackActor::kBumperRadius;
        b2FixtureDef circleFixture;
        circleFixture.shape = &circle;
        circleFixture.density = 0;
        circleFixture.friction = 0;
        skier_->CreateFixture(&circleFixture);
        // A line 320 units wide and 8 high around y = 320 units (10 m).
        line_ = std::make_unique<TrackFinishLine>(*world_, engine::Rect(160, 316, 320, 8));
        line_->onPass = [this](TrackFinishLine* sender, TrackFinishLine::PassType type, bool flag) {
            EXPECT_EQ(sender, line_.get());
            reports_.push_back({type, flag});
        };
        world_->SetContactListener(line_.get());
    }
    void TearDown() override {
        world_->SetContactListener(nullptr);
        line_.reset();
    }

    // Moves the skier at a steady velocity (m/s along y) for the given number of 1/60 s steps.
    void ski(float speed, int steps) {
        for (int i = 0; i < steps; ++i) {
            skier_->SetLinearVelocity(b2Vec2(0, speed));
            world_->Step(1.0f / 60, 10, 10);
        }
    }
    int count(Report wanted) const {
        int n = 0;
        for (const Report& r : reports_) n += r == wanted;
        return n;
    }

    std::unique_ptr<b2World> world_;
    b2Body* skier_ = nullptr;
    std::unique_ptr<TrackFinishLine> line_;
    std::vector<Report> reports_;
};

TEST_F(TrackFinishLineTest, ACrossingEitherWayGivesOneTouchAndOnePassWithTheFlagTrue) {
    for (float speed : {2.0f, 18.75f}) {
        for (bool upward : {true, false}) {
            reports_.clear();
            skier_->SetTransform(b2Vec2(10, upward ? 5 : 15), 0);
            ski(0, 1);
            // Five metres to the line and five beyond it.
            ski(upward ? speed : -speed, static_cast<int>(10 / speed * 60) + 2);
            const std::string what =
                text(reports_) + (upward ? "up at " : "down at ") + std::to_string(speed);
            EXPECT_EQ(count({TrackFinishLine::Touch, true}), 1) << what;
            EXPECT_EQ(count({TrackFinishLine::Pass, true}), 1) << what;
            EXPECT_EQ(count({TrackFinishLine::Touch, false}), 1) << what;
            ASSERT_FALSE(reports_.empty()) << what;
            // The last report of a crossing comes when the skier has left the line behind.
            EXPECT_EQ(reports_.back().type, TrackFinishLine::Pass) << what;
        }
    }
}

TEST_F(TrackFinishLineTest, TouchingAndBackingOffGivesTouchesButNoPass) {
    for (bool fromBelow : {true, false}) {
        reports_.clear();
        skier_->SetTransform(b2Vec2(10, fromBelow ? 8 : 12), 0);
        ski(0, 1);
        const float toward = fromBelow ? 2.0f : -2.0f;
        ski(toward, 45);   // 1.5 m: both fixtures reach the line, the skier's centre does not
        ski(-toward, 60);  // back the same way
        EXPECT_GE(count({TrackFinishLine::Touch, true}) + count({TrackFinishLine::Touch, false}), 2)
            << text(reports_);
        EXPECT_EQ(count({TrackFinishLine::Pass, true}) + count({TrackFinishLine::Pass, false}), 0)
            << text(reports_);
    }
}

TEST_F(TrackFinishLineTest, DestroyingTheLineRemovesItsBodyAndReportsNothing) {
    skier_->SetTransform(b2Vec2(10, 10), 0);
    ski(0, 2);
    ASSERT_FALSE(reports_.empty());
    reports_.clear();
    const int bodies = world_->GetBodyCount();
    world_->SetContactListener(nullptr);
    line_.reset();  // its contacts end as the body goes
    EXPECT_EQ(world_->GetBodyCount(), bodies - 1);
    EXPECT_TRUE(reports_.empty());
}

}  // namespace
