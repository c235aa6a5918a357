#pragma once
// Functions handed to the main thread by workers. Any thread may post; the director runs
// everything posted so far once per frame, in posting order, on the main thread. The queue
// lives until the process ends, so a worker may post at any time.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    static MainQueue& i();

    /// Any thread. The function runs on the main thread at the next drain.
    void post(std::function<void()> fn);
    /// Main thread. Runs what was posted before the call, in posting order (for posts from one
    /// thread; posts from different threads in the order they took the queue's lock). Functions
    /// posted while running wait for the next drain, as does everything when drain is called
    /// from inside a running function (it returns 0 then). Returns how many ran (an empty
    /// function counts but does nothing). The functions are destroyed after all have run.
    int drain();
    /// Number of functions waiting. Any thread.
    size_t pending() const;

private:
    mutable std::mutex mutex_;  // guards queue_
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;  // main thread only; capacity reused
    bool draining_ = false;                       // main thread only
};

}  // namespace engine
