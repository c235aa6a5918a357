#pragma once
// The director: the running scene, the frame, the design resolution and the engine's managers.
//
// One frame (mainLoop):
//   1. input: events the platform queued are dispatched (EventDispatcher);
//   2. MainQueue: completions handed over by workers;
//   3. Scheduler: per-frame updates, then named schedules;
//   4. ActionManager (itself run as the scheduler's first per-frame entry is fine too);
//   5. drawing: the running scene visited into the renderer (if one is set);
//   6. the autorelease pool is drained.
// A scene replacement asked for during a frame takes effect at the start of the next frame's
// drawing (the old scene gets onExit, the new onEnter), as platforms expect.
// Main thread only. Director::i() lives until the process ends; resetForTests() gives tests a
// fresh one.

#include <functional>
#include <memory>

#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy {
    FixedHeight,  ///< the design height spans the screen height; visible width follows aspect
};

class Director {
public:
    static Director& i();
    /// Drops the running scene and every manager and makes a fresh director. Tests only.
    static void resetForTests();

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();

    // --- scenes ---------------------------------------------------------------------------
    /// Starts with the first scene (retained).
    void runWithScene(Scene* scene);
    /// Replaces the running scene (the new one may be a transition scene).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    /// Ends: the running scene exits and is released.
    void end();

    // --- frame loop -----------------------------------------------------------------------
    /// Runs one frame of dt seconds.
    void mainLoop(float dt);
    /// The platform's frame loop runs frames only while animating.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    unsigned getTotalFrames() const;

    // --- view -----------------------------------------------------------------------------
    /// The drawing target; nullptr = draw nothing. Not owned.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const;
    /// The size of the drawing surface in pixels (window or offscreen surface).
    void setFrameSize(Size pixels);
    Size getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    /// The part of design space on the screen: with the fixed-height policy its height is the
    /// design height and its width the frame's aspect ratio times that height.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// The visible size (what layouts size themselves to).
    Size getWinSize() const { return getVisibleSize(); }
    /// Design space → frame pixels (y down).
    AffineTransform getDesignToFrameTransform() const;
    Vec2 convertFrameToDesign(Vec2 pixels) const;
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const;
    /// Colour the frame is cleared to.
    void setClearColor(Color4B color);

private:
    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend struct std::default_delete<Director>;
};

}  // namespace engine
