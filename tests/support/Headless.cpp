/*
 * Runs the engine frame by frame under a test's control. Construction resets the Director,
 * installs a factory for headless views and silences stderr logging; destruction resets the
 * Director again, removes the factory and turns the logging back on. Engine time moves only in
 * runFrames, on which runFor, runUntil, settle and tap are built. Touches are handed to
 * TouchInput, so frames must follow before they have an effect.
 */
#include "tests/support/Headless.h"

#include <cmath>
#include <cstdint>
#include <thread>

#include "engine/event/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodePath.h"

namespace testsupport {

using engine::Director;
using engine::Vec2;

Headless::Headless() : Headless(Options{}) {}

Headless::Headless(const Options& options) {
    engine::setLogToStderr(false);
    Director::resetForTests();
    Director& director = Director::i();
    director.setFrameSize(options.frame);
    if (options.design.width > 0 && options.design.height > 0) {
        director.setDesignResolutionSize(options.design.width, options.design.height,
                                         engine::ResolutionPolicy::FixedHeight);
    }
    engine::View::setFactory(
        [frame = options.frame](const std::string& title, const engine::Rect&, float zoom) {
            return std::make_unique<engine::HeadlessView>(title, frame, zoom);
        });
}

Headless::~Headless() {
    Director::resetForTests();
    engine::View::setFactory(nullptr);
    engine::setLogToStderr(true);
}

Director& Headless::director() const {
    return Director::i();
}

void Headless::runFrames(int n) {
    constexpr int64_t kSecond = 1'000'000'000;
    for (int i = 0; i < n; ++i) {
        // Whole nanoseconds that add up to exactly one second every 60 frames.
        int64_t step = (frames_ + 1) * kSecond / 60 - frames_ * kSecond / 60;
        ++frames_;
        clock_.advance(step);
        Director& director = Director::i();
        if (director.isAnimating()) director.mainLoop(static_cast<float>(kFrameSeconds));
    }
}

void Headless::runFor(double seconds) {
    // The small subtraction absorbs rounding: 0.05 s is 3 frames, but a quotient a hair above 3
    // would otherwise become 4.
    runFrames(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-9)));
}

bool Headless::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the time-out, so one that already holds runs no frame. The
    // limit uses real time because workers do not follow the manual clock.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Headless::settle(int maxFrames) {
    for (int i = 0; i < maxFrames && Director::i().isSceneChanging(); ++i) runFrames(1);
    return !Director::i().isSceneChanging();
}

bool Headless::launch(engine::Application& app) {
    (void)app.getGLContextAttrs();
    return app.applicationDidFinishLaunching();
}

void Headless::touchDown(Vec2 point, int id) {
    engine::TouchInput::i().touchBegan(id, point);
}
void Headless::touchMove(Vec2 point, int id) {
    engine::TouchInput::i().touchMoved(id, point);
}
void Headless::touchUp(Vec2 point, int id) {
    engine::TouchInput::i().touchEnded(id, point);
}

void Headless::tap(Vec2 point, int id) {
    touchDown(point, id);
    // The frame in between lets the scene handle the press before the release arrives.
    runFrames(1);
    touchUp(point, id);
    runFrames(1);
}

engine::Node* Headless::findNode(const std::string& path) const {
    return engine::findByNamePath(engine::shownScene(), path).best();
}

bool Headless::tapNode(const std::string& path, int id) {
    engine::Node* node = engine::findByNamePath(engine::shownScene(), path).node;
    if (!node) return false;
    engine::Size size = node->getContentSize();
    tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)), id);
    return true;
}

}  // namespace testsupport
