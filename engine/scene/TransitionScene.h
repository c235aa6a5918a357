#pragma once
// A scene that shows the change from the running scene to an incoming one over a time, then
// hands over to the incoming scene. Run it with Director::replaceScene(transition).
//
// Lifecycle: when the director puts the transition in place, the transition takes over the
// scene that was running (the outgoing one, which keeps running and is not told onExit yet),
// and the incoming scene gets onEnter. Every frame the transition's update moves it on; at the
// end the outgoing scene gets onExit and is released, and the transition asks the director to
// make the incoming scene the running one (it is already entered, so it gets no second
// onEnter). If the director replaces the transition before that, finish() ends it at once.
// While it runs, the transition is the running scene and has no children: touches go to no
// scene-graph listener of either scene.
// Subclasses draw the two scenes (visit) and may change them with the progress (onProgress);
// what they change they put back in onFinish. Main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    const char* className() const override { return "TransitionScene"; }

    float getDuration() const { return static_cast<float>(duration_); }
    /// From 0 at the start to 1 at the end.
    float getProgress() const;
    bool isFinished() const { return finished_; }
    Scene* getInScene() const { return in_.get(); }
    /// The scene being left, or nullptr (before the start, after the end, or when there was none).
    Scene* getOutScene() const { return out_.get(); }

    // --- for the director -------------------------------------------------------------------
    /// Takes over the scene that was running (retained; may be null). Before onEnter.
    void takeOver(Scene* outgoing);
    /// Ends now (if not yet ended): the outgoing scene exits and is released, the incoming one
    /// keeps running. Returns the incoming scene. Calling it again only returns the scene.
    Scene* finish();

    void onEnter() override;
    void update(float dt) override;
    /// Draws the outgoing scene, then the incoming one over it.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    /// False (with an assertion) for a null incoming scene or one that is itself a transition.
    bool initWithDuration(float duration, Scene* incoming);
    /// Called with the progress at the start (0), after every update and at the end (1).
    virtual void onProgress(float /*t*/) {}
    /// Called once at the end, before the outgoing scene exits: undo what onProgress changed.
    virtual void onFinish() {}

private:
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    double duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
};

}  // namespace engine
