#include "desktop/FrameLoop.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "desktop/DesktopView.h"
#include "desktop/FramePacer.h"
#include "engine/platform/Director.h"

namespace desktop {
namespace {

// Sleeps most of the wait and spins the last 0.1 ms: the system's sleep may overshoot a
// little, the frame should not. (Spinning the last 0.5 ms cost 0.3 ms of processor a frame;
// a frame that starts a few tens of microseconds late is still on its schedule: the pacer's
// deadlines do not drift.)
void waitUntilDue(const FramePacer& pacer) {
    constexpr double kSpin = 0.0001;
    for (;;) {
        const double left = pacer.secondsUntilDue(SDL_GetPerformanceCounter());
        if (left <= 0) return;
        if (left > kSpin) {
            std::this_thread::sleep_for(std::chrono::duration<double>(left - kSpin));
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

void runFrameLoop(DesktopView& view, const std::function<void()>& onFirstFrame) {
    constexpr int kIdleWaitMs = 250;
    engine::Director& director = engine::Director::i();
    FramePacer pacer(SDL_GetPerformanceFrequency());
    pacer.restart(SDL_GetPerformanceCounter());
    bool wasAnimating = true;
    bool first = true;
    while (!director.hasEnded()) {
        if (!director.isAnimating()) {
            wasAnimating = false;
            SDL_WaitEventTimeout(nullptr, kIdleWaitMs);  // leaves the event for pollEvents
            if (!view.pollEvents()) break;
            continue;
        }
        if (!wasAnimating) {
            pacer.restart(SDL_GetPerformanceCounter());
            wasAnimating = true;
        }
        waitUntilDue(pacer);
        if (!view.pollEvents()) break;
        if (!director.isAnimating()) continue;  // an event sent the application away
        const double dt = pacer.beginFrame(SDL_GetPerformanceCounter(), director.getAnimationInterval());
        director.mainLoop(static_cast<float>(dt));
        if (first) {
            first = false;
            if (onFirstFrame) onFirstFrame();
        }
    }
}

}  // namespace desktop
