/*
 * Plays keyframe tracks on a node tree. startWithTarget() resolves each track's path to a node
 * once; after that step() advances the frame, wraps or stops it at the end of the range, and
 * apply() samples every track at that frame and writes the values to the nodes. The play and goto
 * methods set the range and also call apply(), which does nothing while there is no target. The
 * parsed data is shared and read-only, while position, range and callbacks belong to each
 * timeline.
 */
#include "engine/layout/ActionTimeline.h"

#include <algorithm>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

constexpr float kFramesPerSecond = 60.0f;

// Value of a track at a frame: the surrounding keys interpolated, clamped at both ends.
void sample(const TimelineTrack& track, float frame, float& a, float& b, const TimelineKey*& stepKey) {
    // Needs at least one key, sorted by frame. With two keys on the same frame, the later one in
    // the list counts from that frame on.
    const auto& keys = track.keys;
    auto after = std::upper_bound(keys.begin(), keys.end(), frame, [](float f, const TimelineKey& k) {
        return f < static_cast<float>(k.frame);
    });
    if (after == keys.begin()) {
        stepKey = &keys.front();
        a = keys.front().a, b = keys.front().b;
        return;
    }
    const TimelineKey& before = *(after - 1);
    // The step key is the last one reached, for values that switch and can't be blended.
    stepKey = &before;
    if (after == keys.end() || after->frame == before.frame) {
        a = before.a, b = before.b;
        return;
    }
    // Keys at frames 10 and 20 with values 0 and 100, sampled at frame 15: t is 0.5 and the value
    // 50.
    float t = (frame - static_cast<float>(before.frame)) / static_cast<float>(after->frame - before.frame);
    a = before.a + (after->a - before.a) * t;
    b = before.b + (after->b - before.b) * t;
}

}  // namespace

ActionTimeline* ActionTimeline::create(std::shared_ptr<const TimelineData> data) {
    return createAutoreleased<ActionTimeline>(std::move(data));
}

bool ActionTimeline::init(std::shared_ptr<const TimelineData> data) {
    // The other methods use data_ without checking it, so null has to be refused here.
    if (!data) return false;
    data_ = std::move(data);
    // With the full range set, resume() on a fresh timeline plays from frame 0 to the last frame.
    end_ = data_->duration;
    images_.resize(data_->tracks.size());
    for (size_t t = 0; t < data_->tracks.size(); ++t) {
        if (data_->tracks[t].property == TimelineProperty::Image)
            images_[t].resize(data_->tracks[t].keys.size());
    }
    return true;
}

// The copy shares the data and takes over speed and callbacks, but starts at frame 0, not playing,
// with the full range and its own empty texture slots.
Action* ActionTimeline::clone() const {
    ActionTimeline* copy = create(data_);
    copy->speed_ = speed_;
    copy->endCallbacks_ = endCallbacks_;
    copy->lastFrame_ = lastFrame_;
    return copy;
}

Node* ActionTimeline::resolve(const std::string& path) const {
    if (!target_) return nullptr;
    if (path.empty()) return target_;
    // A plain name matches the target itself first, then a descendant. A path such as "panel/icon"
    // instead goes down one child per part, starting below the target, so the target's own name is
    // not part of it.
    if (path.find('/') == std::string::npos) {
        return target_->getName() == path ? target_ : target_->findDescendant(path);
    }
    Node* node = target_;
    std::stringstream parts(path);
    std::string part;
    while (node && std::getline(parts, part, '/')) node = node->getChildByName(part);
    return node;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    std::vector<TrackNode> nodes;
    nodes.reserve(data_->tracks.size());
    for (const TimelineTrack& track : data_->tracks) {
        Node* node = resolve(track.nodePath);
        nodes.push_back({node, node == target ? nullptr : node});
    }
    // Forgetting the shown keys makes the next apply() set every image again, as the nodes may be
    // different ones now.
    shownImage_.assign(nodes.size(), nullptr);
    trackNodes_.swap(nodes);  // the old holds go last, when everything is in place
}

void ActionTimeline::stop() {
    Action::stop();
}

bool ActionTimeline::isAnimationInfoExists(const std::string& name) const {
    for (const auto& info : data_->animations) {
        if (info.name == name) return true;
    }
    return false;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& name) const {
    for (const auto& info : data_->animations) {
        if (info.name == name) return info;
    }
    return AnimationInfo{name, 0, 0};
}

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, std::function<void()> fn) {
    endCallbacks_[animationName] = std::move(fn);
}

void ActionTimeline::play(const std::string& animationName, bool loop) {
    if (!isAnimationInfoExists(animationName)) {
        log("[EE] Timeline has no animation \"%s\"", animationName.c_str());
        return;
    }
    // Without the check above, an unknown name would get the range 0 to 0 and jump to frame 0.
    AnimationInfo info = getAnimationInfo(animationName);
    gotoFrameAndPlay(info.startIndex, info.endIndex, loop);
    // Has to follow gotoFrameAndPlay(), which clears the name; reachEnd() finds the animation's
    // callback by it.
    playingName_ = animationName;
}

void ActionTimeline::gotoFrameAndPlay(int frame, bool loop) {
    gotoFrameAndPlay(frame, data_->duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    start_ = std::clamp(startFrame, 0, std::max(0, data_->duration));
    // The end is never before the start: with a duration of 100, frames 40 to 20 become 40 to 40,
    // which the next step ends even when looped.
    end_ = std::clamp(endFrame, start_, std::max(start_, data_->duration));
    frame_ = static_cast<float>(start_);
    loop_ = loop;
    playing_ = true;
    playingName_.clear();
    apply();
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    frame_ = static_cast<float>(std::clamp(frame, 0, std::max(0, data_->duration)));
    playing_ = false;
    playingName_.clear();
    apply();
}

void ActionTimeline::step(float dt) {
    if (!playing_ || !target_) return;
    frame_ += dt * kFramesPerSecond * speed_;
    if (frame_ >= static_cast<float>(end_)) {
        // An empty range can't loop: its span would be 0 and the subtraction below would never
        // finish.
        if (loop_ && end_ > start_) {
            // Subtracting whole spans keeps the overshoot, so the loop doesn't drift: in a range
            // of 10 to 30, frame 75 becomes 15. The end callbacks still run once for that step.
            float span = static_cast<float>(end_ - start_);
            while (frame_ >= static_cast<float>(end_)) frame_ -= span;
        } else {
            frame_ = static_cast<float>(end_);
            playing_ = false;
        }
        // The pose is set before the callbacks run, so they see the final frame, and an animation
        // they start isn't overwritten.
        apply();
        reachEnd();
        return;
    }
    apply();
}

void ActionTimeline::reachEnd() {
    // Callbacks may stop or restart this timeline, or remove its node: keep ourselves alive.
    RefPtr<ActionTimeline> self(this);
    if (!playingName_.empty()) {
        auto it = endCallbacks_.find(playingName_);
        if (it != endCallbacks_.end() && it->second) {
            // A copy is called because the callback may replace its own entry through
            // setAnimationEndCallFunc(), which would destroy the function while it runs.
            auto fn = it->second;
            fn();
        }
    }
    if (lastFrame_) {
        auto fn = lastFrame_;
        fn();
    }
}

Texture* ActionTimeline::imageOf(size_t track, const TimelineKey& key) {
    // Each key's file is looked up once (building its full path allocates); a looping
    // animation then swaps textures without touching the cache again.
    const std::vector<TimelineKey>& keys = data_->tracks[track].keys;
    // The key must be an element of this track's own key list, as the pointer difference gives its
    // slot. Only Image tracks have slots.
    const size_t index = static_cast<size_t>(&key - keys.data());
    RefPtr<Texture>& texture = images_[track][index];
    if (!texture) texture = TextureCache::i().addImage(key.image);
    return texture.get();
}

void ActionTimeline::apply() {
    if (!target_) return;
    for (size_t t = 0; t < data_->tracks.size() && t < trackNodes_.size(); ++t) {
        Node* node = trackNodes_[t].node;
        const TimelineTrack& track = data_->tracks[t];
        // A track whose node wasn't found is skipped, and the others play on.
        if (!node || track.keys.empty()) continue;
        float a = 0, b = 0;
        const TimelineKey* key = nullptr;
        sample(track, frame_, a, b, key);
        switch (track.property) {
            case TimelineProperty::Position:
                node->setPosition(a, b);
                break;
            case TimelineProperty::Scale:
                node->setScale(a, b);
                break;
            case TimelineProperty::Rotation:
                node->setRotation(a);
                break;
            case TimelineProperty::Opacity:
                // Clamped first, since converting a float outside the range of uint8_t is
                // undefined.
                node->setOpacity(static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f)));
                break;
            case TimelineProperty::Visible:
                // Visibility switches at its key and holds until the next one; it is not
                // interpolated.
                node->setVisible(key->a != 0);
                break;
            case TimelineProperty::Image:
                // Swapping images goes through the texture cache: only when the key changes.
                if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && shownImage_[t] != key) {
                    shownImage_[t] = key;
                    // A key without an image leaves the current texture in place.
                    if (!key->image.empty()) sprite->setTexture(imageOf(t, *key));
                }
                break;
        }
    }
}

}  // namespace engine
