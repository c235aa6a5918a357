#pragma once
// The headless runner: the engine's frame loop without a window, for tests and flow tests.
//
//   testsupport::Headless run;                 // fresh director, 960 x 640, clock under control
//   engine::Director::i().runWithScene(scene);
//   run.runFrames(12);                          // 12 frames of exactly 1/60 s
//   ASSERT_TRUE(run.tapNode("butPlay"));        // touch down and up on a node found by name
//   EXPECT_TRUE(run.log().contains("----------> push : "));
//
// What it sets up, and undoes when it goes:
// - a fresh Director (resetForTests), with the frame and design sizes of the options and no
//   renderer (set one with Director::setRenderer to count or draw);
// - a ManualClock installed as the system clock; every frame advances it by 1/60 s (exactly
//   one second per 60 frames, in whole nanoseconds) and then runs Director::mainLoop(1/60);
// - a View factory that makes HeadlessViews of the options' frame size, so that a launch that
//   "creates a window" gets a view the size of the simulated screen;
// - a LogCapture of every line logged while it lives (stderr logging off meanwhile).
// A director that is not animating (application in the background) runs no frames, but the
// clock still advances: time passes for a stopped application as it would on a device.
// Main thread only; one Headless at a time.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/System.h"

namespace engine {
class Application;
class Director;
class Node;
}  // namespace engine

namespace testsupport {

/// The captured log a Headless keeps (engine::LogCapture: lines(), contains(), count(), clear()).
using LogCapture = engine::LogCapture;

class Headless {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    struct Options {
        engine::Size frame{960, 640};   ///< the simulated screen, in pixels
        engine::Size design{960, 640};  ///< fixed-height design resolution; {0, 0} = leave unset
    };

    Headless();
    explicit Headless(const Options& options);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    engine::Director& director() const;
    engine::sys::ManualClock& clock() { return clock_; }
    LogCapture& log() { return log_; }
    /// Frames run (or skipped while not animating) since construction.
    int frames() const { return frames_; }

    /// Runs n frames of 1/60 s, advancing the clock before each.
    void runFrames(int n);
    /// Runs whole frames until at least `seconds` have passed.
    void runFor(double seconds);
    /// Runs frames (pausing a millisecond of real time after each, so that workers such as the
    /// HTTP client can deliver) until done() holds; false when `timeout` of real time passed.
    [[nodiscard]] bool runUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Runs frames until no scene change is waiting or in progress; false when one still is
    /// after maxFrames.
    [[nodiscard]] bool settle(int maxFrames = 600);

    /// As the platform does at start: asks the GL attributes, then the launch hook.
    [[nodiscard]] bool launch(engine::Application& app);

    // --- touches (design space, y up) ------------------------------------------------------
    // Reported at once; dispatched at the start of the next frame, in order.
    void touchDown(engine::Vec2 point, int id = 0);
    void touchMove(engine::Vec2 point, int id = 0);
    void touchUp(engine::Vec2 point, int id = 0);
    /// Down, one frame, up, one frame.
    void tap(engine::Vec2 point, int id = 0);

    /// The node at a name path in the shown scene (the incoming scene while a transition runs),
    /// found as the headless driver finds it (engine::findByNamePath: the nearest named
    /// ancestors end the chain, nodes drawn on top first): the match tapNode would touch, else
    /// the first match even if hidden, else nullptr.
    engine::Node* findNode(const std::string& path) const;
    /// Taps the centre of the first match that is on the screen (running, and visible with
    /// every ancestor). False when there is none.
    [[nodiscard]] bool tapNode(const std::string& path, int id = 0);

private:
    engine::sys::ManualClock clock_;
    LogCapture log_;
    int frames_ = 0;
};

}  // namespace testsupport
