/*
 * Runs two scenes side by side for a set time, then makes the incoming one current. takeOver must
 * come before onEnter, which enters the incoming scene and reports progress 0. Each update then
 * adds to the elapsed time until finish retires the outgoing scene.
 */
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cassert>

#include "engine/base/FrameTime.h"
#include "engine/platform/Director.h"

namespace engine {
bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    assert(incoming && "transition: incoming scene is null");
    assert(!dynamic_cast<TransitionScene*>(incoming) && "transition: incoming scene is a transition");
    if (!incoming || dynamic_cast<TransitionScene*>(incoming)) return false;
    if (!Scene::init()) return false;
    in_ = incoming;
    // A negative duration counts as 0, so the first update ends the transition.
    duration_ = duration > 0 ? duration : 0;
    return true;
}

float TransitionScene::getProgress() const {
    if (finished_ || duration_ <= 0) return finished_ ? 1.0f : 0.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::takeOver(Scene* outgoing) {
    assert(!isRunning() && "takeOver: the transition is already running");
    out_ = outgoing == in_.get() ? nullptr : outgoing;  // replacing a scene by itself: nothing leaves
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (finished_) return;
    scheduleUpdate();
    if (!in_->isRunning()) in_->onEnter();
    onProgress(0);
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The tolerance lets frame times that add up to just under the duration end on that frame
    // instead of one later.
    if (elapsed_ + kTimeEpsilon < duration_) {
        onProgress(getProgress());
        return;
    }
    RefPtr<TransitionScene> self(this);  // the director may let go of us while we finish
    finish();
    Director::i().replaceScene(in_.get());
}

Scene* TransitionScene::finish() {
    if (finished_) return in_.get();
    // Set before the callbacks, so a nested or later call returns at once and the outgoing scene
    // exits only once.
    finished_ = true;
    elapsed_ = duration_;
    unscheduleUpdate();
    onProgress(1);
    onFinish();
    if (RefPtr<Scene> out = std::move(out_)) {
        if (out->isRunning()) out->onExit();
        out->cleanup();
    }  // released here, unless someone else holds it
    return in_.get();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    // Neither scene is a child of the transition, so both are visited by hand, the incoming one
    // last to lie on top.
    if (out_) out_->visit(renderer, parentToWorld);
    if (in_) in_->visit(renderer, parentToWorld);
}

}  // namespace engine
