#pragma once
// The ghost: a translucent second skier that replays a recorded run (a GhostPath) before the
// player's eyes. A custom widget whose look is "csd/Track/Ghost.csb" (root class Ghost, stride
// animation "animForw").
//
// The path of n samples (seven a second) is spread to 8 × (n − 1) + 1 points, interpolated
// linearly in position and along the shorter way round in heading; GhostManager's viewer shows
// one point per frame (60 a second, so the ghost runs 60/56 as fast as the recorded run). The
// ghost is invisible for its first 141 points, fades in over the next 255 (opacity 1 at point
// 141, 255 at point 395) and fades out over its last 255 (opacity = points left). After the
// last point it holds for one tick and starts again from the first.
// Main thread only.

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"
#include "game/race/GhostPath.h"

namespace engine {
class ActionTimeline;
}

namespace game {

class Ghost : public engine::Node {
public:
    enum Animation : int { Idle = 0, Forward = 1 };

    static constexpr int kPointsPerSample = 8;
    static constexpr int kFadeInFirst = 141;     ///< first point with an opacity (1)
    static constexpr int kFadeInLast = 395;      ///< first fully visible point (255)
    static constexpr float kStrideValue = 0.2f;  ///< push above which the stride plays

    static Ghost* create();
    bool init() override;
    // Out of line: the members hold types these headers only declare.
    Ghost();
    ~Ghost() override;
    const char* className() const override { return "Ghost"; }

    /// Lets the opacity cascade to the children; creates the timeline of "csd/Track/Ghost.csb"
    /// at speed 0.5 (none when the file cannot be loaded: the ghost then shows no stride);
    /// opacity 0; then generateSkippedPoints(path).
    void configure(const GhostPath& path);
    /// Fills the points from the path (see the top of this file) and logs "path %zi" (samples)
    /// and "fullPath %zi" (points).
    void generateSkippedPoints(const GhostPath& path);

    /// Rotation = −angle in degrees, then position.
    void setPos(engine::Vec2 position, float angle);
    /// Shows the point: position and heading, its push; runs the timeline on the node when the
    /// node runs no action; Forward when the push is above 0.2, else Idle.
    void setGhostPoint(const GhostPoint& point);
    /// Stores the animation; Forward starts "animForw" once when the timeline is not playing.
    void runAnim(Animation animation);
    /// "animForw" ended: once more while the shown push is at least 0.2.
    void onAnimDidEnd();
    /// Opacity 0; at the first point (at the origin with angle 0 when there are none); index 0.
    void reset();
    /// One viewer tick (see the top of this file); nothing while not enabled.
    void nextGhostPoint();

    const std::vector<GhostPoint>& getPoints() const { return points_; }
    int getIndex() const { return index_; }
    float getPushValue() const { return pushValue_; }
    Animation getAnimation() const { return animation_; }
    engine::ActionTimeline* getTimeline() const { return timeline_.get(); }

    /// Written by the race scene: false for a training race (the ghost never moves).
    bool isEnabled = true;
    /// Written by a replay: false leaves the opacity alone (no fade in or out), so the ghost
    /// shows as its owner set it from the first point to the last.
    bool fades = true;

private:
    int index_ = 0;
    engine::RefPtr<engine::ActionTimeline> timeline_;
    float pushValue_ = 0;
    std::vector<GhostPoint> points_;
    Animation animation_ = Idle;
};

/// Registered as "GhostReader".
class GhostReader : public WidgetReader<Ghost, GhostReader> {
public:
    static constexpr const char* kName = "GhostReader";
};

}  // namespace game
