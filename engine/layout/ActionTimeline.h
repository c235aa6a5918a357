#pragma once
// Plays the animations of a layout file on the tree built from it. Run it on the tree's root
// (node->runAction(timeline)); it then moves, scales, turns, fades, shows/hides and swaps the
// images of the nodes its tracks name. 60 frames per second times the speed.
// It never finishes by itself: it stays on the node until stopped (stopAllActions), and can be
// run again later. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "engine/layout/Timeline.h"

namespace engine {

class Node;
class Texture;

class ActionTimeline : public Action {
public:
    static ActionTimeline* create(std::shared_ptr<const TimelineData> data);

    /// Plays the named animation from its start to its end frame; looped = start again there.
    /// An unknown name logs once and does nothing.
    void play(const std::string& animationName, bool loop);
    /// Plays from frame to the last frame of the timeline; looped = back to `frame`.
    void gotoFrameAndPlay(int frame, bool loop);
    /// Plays from startFrame to endFrame.
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    /// Shows the frame and stops there.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const { return static_cast<int>(frame_); }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getDuration() const { return data_->duration; }
    void setTimeSpeed(float speed) { speed_ = speed; }
    float getTimeSpeed() const { return speed_; }

    bool isAnimationInfoExists(const std::string& name) const;
    /// The animation's frames; {name, 0, 0} when it does not exist.
    AnimationInfo getAnimationInfo(const std::string& name) const;
    /// Called when the named animation reaches its end frame (each time, when looped).
    void setAnimationEndCallFunc(const std::string& animationName, std::function<void()> fn);
    /// Called whenever playback reaches its end frame.
    void setLastFrameCallFunc(std::function<void()> fn) { lastFrame_ = std::move(fn); }

    // Action
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;

    bool init(std::shared_ptr<const TimelineData> data);

private:
    void apply();
    void reachEnd();
    Node* resolve(const std::string& path) const;
    Texture* imageOf(size_t track, const TimelineKey& key);

    std::shared_ptr<const TimelineData> data_;
    // Per track, resolved at start. Nodes below the target are retained, so that one removed
    // from the tree while the timeline runs is never touched after it is gone; the target is
    // not (it owns the action). Released with the timeline or at its next start, never in
    // stop(): the action manager calls stop() where no node may be destroyed.
    struct TrackNode {
        Node* node = nullptr;
        RefPtr<Node> hold;
    };
    std::vector<TrackNode> trackNodes_;
    std::vector<const TimelineKey*> shownImage_;  // per track: the image key last applied
    // Per image track and key: the key's texture once it has been shown (looked up once).
    std::vector<std::vector<RefPtr<Texture>>> images_;
    float frame_ = 0;
    int start_ = 0, end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    float speed_ = 1;
    std::string playingName_;
    std::map<std::string, std::function<void()>> endCallbacks_;
    std::function<void()> lastFrame_;
};

}  // namespace engine
