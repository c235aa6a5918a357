#pragma once
// The director: the running scene, the frame, the design resolution and the engine's managers.
//
// One frame (mainLoop):
//   0. the background texture loads asked for during the last frame go to the loader together
//      (TextureCache::startAsyncLoads);
//   1. input: the keys and pads reported to ControlInput are delivered to its listeners, then
//      the touches reported to TouchInput are dispatched, each oldest first;
//   2. MainQueue: completions handed over by workers;
//   3. Scheduler: per-frame updates, then named schedules;
//   4. ActionManager;
//   5. drawing: a pending scene replacement takes effect, then the running scene is visited
//      into the renderer (if one is set) between beginFrame and endFrame;
//   6. the autorelease pool is drained.
// A scene replacement asked for during a frame (or between frames) takes effect at the start
// of the next drawing step: the old scene gets onExit and is released, the new one gets
// onEnter. Asking twice before that keeps only the last scene.
// Transitions (TransitionScene): when the new scene is a transition, the old scene does not
// exit; the transition takes it over, shows both and, when done, asks for its incoming scene,
// which is then already running. Replacing a scene while a transition runs ends the transition
// at once (its outgoing scene exits) and goes on from its incoming scene.
// Design space: what nodes use; y up, origin at the bottom-left corner of the screen. The
// renderer maps it to pixels with getDesignToFrameTransform().
// Main thread only. Director::i() lives until the process ends (it is never destroyed, so
// nodes may reach it from destructors during exit); resetForTests() gives tests a fresh one.

#include <functional>
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/base/Singleton.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

enum class ResolutionPolicy {
    FixedHeight,  ///< the design height spans the screen height; visible width follows aspect
};

class Director {
public:
    static Director& i();
    /// Drops the running scene and every manager and makes a fresh director; drains the
    /// autorelease pool and forgets pending touches. Tests only; not from inside a frame.
    static void resetForTests();

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();

    // --- scenes ---------------------------------------------------------------------------
    /// Starts with the first scene (retained): it becomes the running scene and gets onEnter
    /// at once. With a scene already running it behaves as replaceScene.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next drawing step (the new one may be a transition
    /// scene). Retained until then. With no running scene it behaves as runWithScene.
    void replaceScene(Scene* scene);
    /// The scene being shown (a transition while one runs), or nullptr.
    Scene* getRunningScene() const;
    /// True while a replacement waits for the drawing step or a transition is running.
    bool isSceneChanging() const;
    /// Ends: the running and any pending scene exit and are released; animation stops and
    /// hasEnded() becomes true (the platform's loop then returns).
    void end();
    bool hasEnded() const;

    // --- frame loop -----------------------------------------------------------------------
    /// Runs one frame of dt seconds (whether animating or not: the platform decides).
    void mainLoop(float dt);
    /// The drawing step on its own: the running scene as it stands, visited into renderer
    /// between beginFrame and endFrame, without running a frame (no input, updates, actions,
    /// scene change or pool drain). Drawing changes no state, so a view that draws through
    /// the null renderer can take a picture of the scene when one is asked for.
    void drawScene(Renderer& renderer);
    /// The platform's frame loop runs frames only while animating (the default).
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    /// Seconds between frames the platform aims for; 1/60 by default.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    /// Frames run since the director was made.
    unsigned getTotalFrames() const;

    // --- view -----------------------------------------------------------------------------
    /// Installs the view (window or headless surface), owned from now on; the previous one is
    /// destroyed. Takes the view's frame size, and its renderer when it has one. nullptr
    /// removes the view (the platform does so before returning from main, as the director
    /// itself is never destroyed).
    void setView(std::unique_ptr<View> view);
    /// The installed view, or nullptr when there is none yet.
    View* getView() const;
    /// The drawing target; nullptr = draw nothing. Not owned.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const;
    /// The size of the drawing surface in pixels (window or offscreen surface). When it changes
    /// the visible size, the shown scenes and every layout in them that fills the screen are
    /// laid out again at once (engine::refitScreens), overlays included.
    void setFrameSize(Size pixels);
    Size getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// As set (e.g. 960 x 640), whatever the screen's shape.
    Size getDesignResolutionSize() const;
    /// The part of design space on the screen: with the fixed-height policy its height is the
    /// design height and its width the frame's aspect ratio times that height (960 x 640 on a
    /// 1920 x 1080 frame: 1137.78 x 640; on 1280 x 1024: 800 x 640). With no frame size yet it
    /// is the design size; with no design size, the frame size.
    Size getVisibleSize() const;
    /// Where the visible part begins in design space: (0, 0), the screen's bottom-left corner.
    Vec2 getVisibleOrigin() const;
    /// The visible size (what layouts size themselves to).
    Size getWinSize() const { return getVisibleSize(); }
    /// Design space → frame pixels (y down, origin top-left): uniform scale frame height /
    /// design height.
    AffineTransform getDesignToFrameTransform() const;
    /// Frame pixels (y down) → design space; the inverse of the transform above.
    Vec2 convertFrameToDesign(Vec2 pixels) const;
    Vec2 convertDesignToFrame(Vec2 design) const;
    /// How many texture pixels make one design unit (1 by default).
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const;
    /// Colour the frame is cleared to (opaque black by default).
    void setClearColor(Color4B color);
    Color4B getClearColor() const;

private:
    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend class Singleton<Director>;
};

}  // namespace engine
