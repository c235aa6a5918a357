/*
 * Drives the frames and the change from one scene to the next. Requests for a new scene are parked
 * in pending while input, updates and actions run, and are carried out just before drawing, so a
 * scene replaced from an update is already on screen in that same frame. The director's own state
 * sits in Impl. There, frameSize and designSize are the only inputs to the visible size and the
 * pixel transform, which are computed again at each request and so can't go stale. No locks are
 * taken.
 */
#include "engine/platform/Director.h"

#include <cassert>

#include "engine/action/ActionManager.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/Singleton.h"
#include "engine/event/ControlInput.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchInput.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Scheduler.h"
#include "engine/platform/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {
namespace {

// A null scene gives nullptr as well, because dynamic_cast passes null through, so callers can
// hand in an empty running scene without testing it first.
TransitionScene* asTransition(Scene* scene) {
    return dynamic_cast<TransitionScene*>(scene);
}

}  // namespace

struct Director::Impl {
    // Held by pointer so that resetForTests can exchange each manager for an empty one. Members
    // are destroyed in reverse order, so the scenes and the view below go before these managers.
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actions = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> dispatcher = std::make_unique<EventDispatcher>();
    std::unique_ptr<View> view;

    RefPtr<Scene> running;
    RefPtr<Scene> pending;
    bool ended = false;

    bool animating = true;
    double animationInterval = 1.0 / 60.0;
    unsigned totalFrames = 0;

    Renderer* renderer = nullptr;
    Size frameSize;
    Size designSize;
    ResolutionPolicy policy = ResolutionPolicy::FixedHeight;
    float contentScale = 1.0f;
    Color4B clearColor{0, 0, 0, 255};

    /// Pixels per design unit.
    float scale() const {
        // Without both heights there is no ratio to form, so one unit counts as one pixel.
        // Otherwise a 1080 pixel frame with a 640 unit design gives 1.6875.
        if (designSize.height <= 0 || frameSize.height <= 0) return 1.0f;
        return frameSize.height / designSize.height;
    }

    /// Ends a running transition at once; the running scene becomes its incoming scene.
    void settleTransition() {
        TransitionScene* transition = asTransition(running.get());
        if (!transition) return;
        // This reference keeps the transition alive through onExit and cleanup and past the
        // assignment to running, which drops the director's own hold on it.
        RefPtr<TransitionScene> keep(transition);
        // The incoming scene is retained before cleanup, so it does not depend on the transition
        // still holding it when it becomes the running scene.
        RefPtr<Scene> in(transition->finish());
        transition->onExit();
        transition->cleanup();
        running = in;
    }

    void exitRunning() {
        // After this, running is a plain scene or empty, so the scene that exits below is the
        // incoming one and not the transition around it.
        settleTransition();
        // The scene is moved into a local, which keeps it alive until both calls have returned and
        // releases it at the end of the block.
        if (RefPtr<Scene> old = std::move(running)) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
        }
    }

    /// The start of the drawing step: a pending replacement takes effect.
    void applyPendingScene() {
        if (!pending) return;
        // Taking the request out first leaves pending free, so a replaceScene made from the new
        // scene's onEnter waits there for the next drawing step.
        RefPtr<Scene> next = std::move(pending);
        // Must come before the comparison. If a transition from A to B is running and B is
        // pending, settling makes B the running scene; it then equals next, and B is neither
        // exited nor entered a second time.
        settleTransition();
        if (next == running) return;  // a finished transition handing over its incoming scene
        if (TransitionScene* transition = asTransition(next.get())) {
            // The handover comes before the assignment because running is still holding the old
            // scene at this point.
            transition->takeOver(running.get());  // the old scene keeps running under the fade
            running = next;
        } else {
            exitRunning();
            running = next;
        }
        // A scene that is already running is not entered twice.
        if (!running->isRunning()) running->onEnter();
        refitShown();
    }

    /// The shown scenes (both sides of a transition) fit the visible size.
    void refitShown() {
        refitScreens(running.get());
        if (TransitionScene* transition = asTransition(running.get())) {
            refitScreens(transition->getInScene());
            refitScreens(transition->getOutScene());
        }
    }
};

Director& Director::i() {
    return Singleton<Director>::get();
}

void Director::resetForTests() {
    Director& old = i();
    assert(old.impl_->scheduler && "resetForTests: not from inside a frame");
    // Scenes exit while the old managers are still in place, so their onExit and cleanup work on
    // the managers they have been using.
    old.end();
    // Swap in empty managers before the old ones go: destructors of what they hold may reach
    // Director::i() and must find working (empty) managers.
    {
        // The old managers live in this block only. Locals go in reverse order, so the view is
        // destroyed first and the scheduler last, after both have been emptied below.
        auto scheduler = std::exchange(old.impl_->scheduler, std::make_unique<Scheduler>());
        auto actions = std::exchange(old.impl_->actions, std::make_unique<ActionManager>());
        auto dispatcher = std::exchange(old.impl_->dispatcher, std::make_unique<EventDispatcher>());
        auto view = std::move(old.impl_->view);
        scheduler->unscheduleAll();
        actions->removeAllActions();
    }
    AutoreleasePool::i().drain();
    TouchInput::i().reset();
    ControlInput::i().reset();
    // What the old director still holds (its view) may reach Director::i() while it goes, and
    // finds the fresh one.
    Singleton<Director>::resetForTests();
}

Director::Director() : impl_(std::make_unique<Impl>()) {}

// Defaulted here and not in the header because unique_ptr needs the complete Impl type to delete
// it.
Director::~Director() = default;

// The reference holds until resetForTests swaps the managers, so it should not be kept across a
// reset. The same goes for the two getters below.
Scheduler& Director::getScheduler() {
    return *impl_->scheduler;
}
ActionManager& Director::getActionManager() {
    return *impl_->actions;
}
EventDispatcher& Director::getEventDispatcher() {
    return *impl_->dispatcher;
}

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: scene is null");
    // Asserts vanish when NDEBUG is defined, so the check is repeated and a bad argument leaves
    // the state as it was. The setters below follow the same pattern.
    if (!scene) return;
    if (impl_->running) {
        replaceScene(scene);
        return;
    }
    // Lets the director start again after end(). Only startAnimation() turns animating back on, so
    // a restart needs that call too.
    impl_->ended = false;
    // Set before onEnter, so the scene finds itself as the running one there, and a replaceScene
    // made from onEnter is parked in pending.
    impl_->running = scene;
    // There is no outgoing scene at the start, hence nullptr. As in applyPendingScene, takeOver
    // comes before onEnter.
    if (TransitionScene* transition = asTransition(scene)) transition->takeOver(nullptr);
    scene->onEnter();
    impl_->refitShown();
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene: scene is null");
    if (!scene) return;
    if (!impl_->running && !impl_->pending) {
        runWithScene(scene);
        return;
    }
    // Overwrites an earlier request, whose scene is let go without having been entered by it.
    impl_->pending = scene;
}

Scene* Director::getRunningScene() const {
    return impl_->running.get();
}

bool Director::isSceneChanging() const {
    return impl_->pending || asTransition(impl_->running.get()) != nullptr;
}

void Director::end() {
    // A pending scene is just released here. If it is the incoming scene of a transition still on
    // show, exitRunning reaches it by settling that transition.
    impl_->pending.reset();
    impl_->exitRunning();
    impl_->animating = false;
    impl_->ended = true;
}

bool Director::hasEnded() const {
    return impl_->ended;
}

// --- frame loop ---------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    Impl& m = *impl_;
    // Counted before any callback, so code running in the first frame reads 1.
    ++m.totalFrames;
    TextureCache::startAsyncLoads();  // the last frame's loads, together
    // Keys and pads first: what they do as touches (a key that holds a button) is reported
    // to TouchInput and dispatched with this frame's touches.
    ControlInput::i().dispatchPending();
    TouchInput::i().dispatchPending(*m.dispatcher);
    // Runs ahead of the scheduler, so what the workers delivered is visible to this frame's
    // updates.
    MainQueue::i().drain();
    m.scheduler->update(dt);
    m.actions->update(dt);
    // When an update has called end(), nothing is pending and nothing is running; the draw below
    // then just clears the frame.
    m.applyPendingScene();
    if (m.renderer) drawScene(*m.renderer);
    // Last, so that objects autoreleased during the frame outlive the drawing.
    AutoreleasePool::i().drain();
}

void Director::drawScene(Renderer& renderer) {
    renderer.beginFrame(impl_->clearColor);
    // With no running scene the frame is still begun and ended, which leaves the clear colour.
    if (impl_->running) impl_->running->visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

void Director::startAnimation() {
    impl_->animating = true;
}
void Director::stopAnimation() {
    impl_->animating = false;
}
bool Director::isAnimating() const {
    return impl_->animating;
}

void Director::setAnimationInterval(double seconds) {
    assert(seconds > 0 && "setAnimationInterval: interval must be positive");
    if (seconds > 0) impl_->animationInterval = seconds;
}

double Director::getAnimationInterval() const {
    return impl_->animationInterval;
}
unsigned Director::getTotalFrames() const {
    return impl_->totalFrames;
}

// --- view ---------------------------------------------------------------------------------

void Director::setView(std::unique_ptr<View> view) {
    // The old view stays alive in this local until the function returns, so it can still be asked
    // for its renderer after the new one is in place.
    std::unique_ptr<View> old = std::exchange(impl_->view, std::move(view));
    // Drops the pointer only if it belongs to the departing view; a renderer set through
    // setRenderer stays unless the new view brings its own.
    if (old && impl_->renderer == old->getRenderer()) impl_->renderer = nullptr;
    if (View* v = impl_->view.get()) {
        impl_->frameSize = v->getFrameSize();
        if (Renderer* r = v->getRenderer()) impl_->renderer = r;
    }
}

View* Director::getView() const {
    return impl_->view.get();
}

void Director::setRenderer(Renderer* renderer) {
    impl_->renderer = renderer;
}
Renderer* Director::getRenderer() const {
    return impl_->renderer;
}

void Director::setFrameSize(Size pixels) {
    // Compares the visible size, not the pixels. With a 960 x 640 design, going from 1920 x 1080
    // to 1280 x 720 keeps 1137.78 x 640, so no layout is redone.
    const Size visible = getVisibleSize();
    impl_->frameSize = pixels;
    if (getVisibleSize() != visible) impl_->refitShown();
}
Size Director::getFrameSize() const {
    return impl_->frameSize;
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    assert(width > 0 && height > 0 && "setDesignResolutionSize: size must be positive");
    if (width <= 0 || height <= 0) return;
    impl_->designSize = Size(width, height);
    impl_->policy = policy;
}

Size Director::getDesignResolutionSize() const {
    return impl_->designSize;
}

Size Director::getVisibleSize() const {
    const Impl& m = *impl_;
    if (m.designSize.height <= 0) return m.frameSize;
    if (m.frameSize.width <= 0 || m.frameSize.height <= 0) return m.designSize;
    switch (m.policy) {
        case ResolutionPolicy::FixedHeight:
            return Size(m.frameSize.width * m.designSize.height / m.frameSize.height, m.designSize.height);
    }
    // Reached only by a policy value that has no case above.
    return m.designSize;
}

Vec2 Director::getVisibleOrigin() const {
    return Vec2(0, 0);
}

AffineTransform Director::getDesignToFrameTransform() const {
    const float s = impl_->scale();
    AffineTransform t;
    t.a = s;
    // The negative factor flips y and ty moves the origin to the bottom edge. With 640 units on
    // 1080 pixels, design (100, 40) lands at x = 168.75 and y = 1080 - 67.5 = 1012.5.
    t.d = -s;
    // With no frame size the visible height stands in, which matches the scale of 1 used in that
    // case.
    t.ty = impl_->frameSize.height > 0 ? impl_->frameSize.height : getVisibleSize().height;
    return t;
}

Vec2 Director::convertFrameToDesign(Vec2 pixels) const {
    // The inverse exists because scale() returns either 1 or a ratio of two positive heights.
    return getDesignToFrameTransform().inverse().apply(pixels);
}

Vec2 Director::convertDesignToFrame(Vec2 design) const {
    return getDesignToFrameTransform().apply(design);
}

void Director::setContentScaleFactor(float scale) {
    assert(scale > 0 && "setContentScaleFactor: scale must be positive");
    // Stored for callers to read; it takes no part in the visible size or the pixel transform.
    if (scale > 0) impl_->contentScale = scale;
}

float Director::getContentScaleFactor() const {
    return impl_->contentScale;
}

void Director::setClearColor(Color4B color) {
    impl_->clearColor = color;
}
Color4B Director::getClearColor() const {
    return impl_->clearColor;
}

}  // namespace engine
