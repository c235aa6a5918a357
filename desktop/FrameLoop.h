#pragma once
// The desktop program's frame loop over a window: waits for each frame's deadline
// (FramePacer, SDL's performance counter), handles the window's events, runs one
// Director::mainLoop. While the director is not animating (the application is in the
// background) it runs no frames and sleeps until the next window event; when animation starts
// again the schedule restarts, so the time away is not one long frame.
// Returns when the window is closed or the director ends. Main thread only.

#include <functional>

namespace desktop {

class DesktopView;

/// onFirstFrame runs once, right after the first frame was drawn and presented.
void runFrameLoop(DesktopView& view, const std::function<void()>& onFirstFrame);

}  // namespace desktop
