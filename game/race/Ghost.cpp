/*
 * Replays a recorded path by moving one node along points worked out beforehand. configure() loads
 * the timeline and expands the samples into points_; each nextGhostPoint() then shows the point at
 * index_ and steps on. Showing a point stores pushValue_, which decides whether a finished stride
 * plays again.
 */
#include "game/race/Ghost.h"

#include <cmath>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"
#include "game/race/PhysicsScale.h"

namespace game {

namespace {

constexpr char kLayout[] = "csd/Track/Ghost.csb";
constexpr char kStride[] = "animForw";
constexpr float kTimelineSpeed = 0.5f;
constexpr float kTwoPi = 2 * kPiF;
constexpr float kStep = 1.0f / Ghost::kPointsPerSample;

// The opacity for the point at index of count, or -1 to leave it as it is.
int opacityAt(int index, int count) {
    // Index 141 gives 257 % 256 = 1 and index 395 gives 511 % 256 = 255. This range is tested
    // first, so it wins where both fades overlap.
    if (index >= Ghost::kFadeInFirst && index <= Ghost::kFadeInLast) return (index + 116) % 256;
    if (count - index <= 255) return count - index;
    return -1;
}

}  // namespace

Ghost* Ghost::create() {
    return engine::createAutoreleased<Ghost>();
}

Ghost::Ghost() = default;
Ghost::~Ghost() = default;

bool Ghost::init() {
    return engine::Node::init();
}

void Ghost::configure(const GhostPath& path) {
    setCascadeOpacityEnabled(true);
    timeline_ = engine::LayoutLoader::i().createTimeline(kLayout);
    if (timeline_) {
        timeline_->setAnimationEndCallFunc(kStride, [this] { onAnimDidEnd(); });
        timeline_->setTimeSpeed(kTimelineSpeed);
    }
    setOpacity(0);
    generateSkippedPoints(path);
}

void Ghost::generateSkippedPoints(const GhostPath& path) {
    const std::vector<GhostPoint>& samples = path.points;
    points_.clear();
    // Three samples give 8 × 2 + 1 = 17 points; without this check size() - 1 would wrap on an
    // empty path.
    if (!samples.empty()) {
        points_.reserve(kPointsPerSample * (samples.size() - 1) + 1);
        for (size_t i = 1; i < samples.size(); ++i) {
            const GhostPoint& p = samples[i - 1];
            const GhostPoint& q = samples[i];
            const float dx = (q.x - p.x) * kStep;
            const float dy = (q.y - p.y) * kStep;
            // Shifting non-negative angles down a turn puts both headings on one range. From 0.1
            // to -0.1, a = -6.18 and b = -0.1, so h = 6.08 exceeds pi; a becomes 0.1 and h = -0.2.
            float a = p.angle >= 0 ? p.angle - kTwoPi : p.angle;
            const float b = q.angle >= 0 ? q.angle - kTwoPi : q.angle;
            float h = b - a;
            if (std::fabs(h) > kPiF) {
                a += h > kPiF ? kTwoPi : -kTwoPi;  // turn the shorter way
                h = b - a;
            }
            // Stops short of q, which the next pair adds as its own j = 0. The push is held from
            // p, not interpolated.
            for (int j = 0; j < kPointsPerSample; ++j) {
                const float t = static_cast<float>(j);
                points_.emplace_back(a + t * h * kStep, p.x + t * dx, p.y + t * dy, p.value);
            }
        }
        points_.push_back(samples.back());
    }
    engine::log("path %zi", static_cast<ssize_t>(samples.size()));
    engine::log("fullPath %zi", static_cast<ssize_t>(points_.size()));
}

void Ghost::setPos(engine::Vec2 position, float angle) {
    setRotation(-angle / (kPiF / 180.0f));
    setPosition(position);
}

void Ghost::setGhostPoint(const GhostPoint& point) {
    setPos(engine::Vec2(point.x, point.y), point.angle);
    pushValue_ = point.value;
    if (timeline_ && getNumberOfRunningActions() == 0) runAction(timeline_.get());
    runAnim(point.value > kStrideValue ? Forward : Idle);
}

// Idle doesn't cut a stride short: it plays to its end, where onAnimDidEnd() decides. The early
// return keeps repeated Forward points from restarting it.
void Ghost::runAnim(Animation animation) {
    if (animation == animation_) return;
    animation_ = animation;
    if (animation == Forward && timeline_ && !timeline_->isPlaying()) timeline_->play(kStride, false);
}

void Ghost::onAnimDidEnd() {
    if (pushValue_ >= kStrideValue && timeline_) timeline_->play(kStride, false);
}

void Ghost::reset() {
    setOpacity(0);
    if (points_.empty()) {
        setPos(engine::Vec2(0, 0), 0);
    } else {
        setGhostPoint(points_.front());
    }
    index_ = 0;
}

void Ghost::nextGhostPoint() {
    if (!isEnabled) return;
    const int count = static_cast<int>(points_.size());
    // Also catches an empty path, where 0 >= 0 returns before points_ is indexed.
    if (index_ >= count) {
        index_ = 0;
        return;
    }
    const int opacity = fades ? opacityAt(index_, count) : -1;
    if (opacity >= 0) setOpacity(static_cast<uint8_t>(opacity));
    setGhostPoint(points_[static_cast<size_t>(index_)]);
    ++index_;
}

}  // namespace game
