#include "engine/base/MainQueue.h"

#include "engine/base/Singleton.h"

namespace engine {

MainQueue& MainQueue::i() {
    return Singleton<MainQueue>::get();  // never destroyed: workers may post during exit
}

void MainQueue::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

int MainQueue::drain() {
    // A function that drains again (a nested frame loop) would swap running_ while it is walked;
    // it runs nothing instead, and what it would have run waits for the next drain.
    if (draining_) return 0;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(draining_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return 0;
        running_.swap(queue_);
    }
    int n = 0;
    for (auto& fn : running_) {
        if (fn) fn();
        ++n;
    }
    running_.clear();
    return n;
}

size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace engine
