#include "engine/base/MainQueue.h"

namespace engine {

MainQueue& MainQueue::i() {
    static MainQueue* queue = new MainQueue;  // never destroyed: workers may post during exit
    return *queue;
}

void MainQueue::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

int MainQueue::drain() {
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
