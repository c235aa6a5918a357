#pragma once
// Functions handed to the main thread by workers. Any thread may post; the director runs
// everything posted so far once per frame, in posting order, on the main thread.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    static MainQueue& i();

    /// Any thread. The function runs on the main thread at the next drain.
    void post(std::function<void()> fn);
    /// Main thread. Runs what was posted before the call; functions posted while running wait
    /// for the next drain. Returns how many ran.
    int drain();
    /// Number of functions waiting. Any thread.
    size_t pending() const;

private:
    mutable std::mutex mutex_;  // guards queue_
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;  // main thread only; capacity reused
};

}  // namespace engine
