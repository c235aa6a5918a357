#pragma once
// The failed saves of a run, told to the player once. A save that cannot be written (a full
// disk, a folder that turned read-only) is logged by the file utilities and leaves the old file
// whole, but the screens still show what was changed, and it is gone at the next start: the
// player must hear of it. The profile's and the settings' saves report here; the application
// sets the listener that shows the native alert.
//
// Threads: report() from any thread (the profile is written on the I/O worker); the listener
// runs on the main thread, through engine::MainQueue, at most once per run. setListener and
// resetForTests on the main thread.

#include <functional>

namespace game {

class SaveFailures {
public:
    using Listener = std::function<void()>;

    /// A save failed. The first report of the run queues the listener on the main queue; later
    /// ones do nothing.
    static void report();
    /// Called once, on the main thread, after the first failed save (empty: nobody is told).
    static void setListener(Listener listener);
    /// Whether a save of this run has failed.
    static bool anyFailed();
    /// Forgets the failures and the listener. Tests only.
    static void resetForTests();
};

}  // namespace game
