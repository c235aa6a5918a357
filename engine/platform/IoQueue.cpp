/*
 * Runs posted tasks in order on one worker thread, and on the caller's thread once that worker has
 * left. The counters posted_ and done_, guarded by mutex_, let waitIdle tell when earlier work is
 * finished, while stopping_ and stopped_ mark the start and the end of shutdown. Tasks run with
 * mutex_ released, so they can post more.
 */
#include "engine/platform/IoQueue.h"

#include <cassert>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"

namespace engine {

IoQueue& IoQueue::i() {
    // Never destroyed: other threads may still post during exit. The atexit hook is registered
    // after the queue exists, so it runs before the statics created earlier are torn down.
    static const bool registered = [] {
        (void)Singleton<IoQueue>::get();
        return std::atexit([] { Singleton<IoQueue>::get().shutdown(); }) == 0;
    }();
    (void)registered;
    return Singleton<IoQueue>::get();
}

IoQueue::IoQueue() : worker_([this] { run(); }) {
    // The worker is already running here, so its id is written under the mutex that other threads
    // read it with.
    std::lock_guard<std::mutex> lock(mutex_);
    workerId_ = worker_.get_id();
}

IoQueue::~IoQueue() {
    shutdown();
}

void IoQueue::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopped_) {
            tasks_.push_back(std::move(task));
            ++posted_;
            wake_.notify_one();
            return;
        }
        // Inline tasks are counted too, so waitIdle also covers one running on another thread.
        ++posted_;
    }
    // Recursive, because an inline task may post another, which then runs nested on the same
    // thread.
    std::lock_guard<std::recursive_mutex> inlineLock(inlineMutex_);
    if (task) task();
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    idle_.notify_all();
}

void IoQueue::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == workerId_) {
        log("[EE] IoQueue::waitIdle called from a task: it would wait for itself");
        assert(false && "IoQueue::waitIdle from the worker");
        return;
    }
    // Fixes the goal at the time of the call: with 5 posted and 3 done it waits for 5, even if
    // posted_ grows to 8 meanwhile.
    const uint64_t target = posted_;
    idle_.wait(lock, [&] { return done_ >= target; });
}

void IoQueue::shutdown() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == workerId_ && !stopped_) {
        log("[EE] IoQueue::shutdown called from a task: the worker cannot join itself");
        assert(false && "IoQueue::shutdown from the worker");
        return;
    }
    if (joinClaimed_) {
        idle_.wait(lock, [&] { return stopped_; });
        return;
    }
    joinClaimed_ = true;
    stopping_ = true;
    wake_.notify_one();
    // The worker needs mutex_ to finish its tasks, so joining with it held would deadlock.
    lock.unlock();
    worker_.join();
}

void IoQueue::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) break;  // stopping and nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        if (task) task();
        task = nullptr;  // release what the task captured before counting it done
        lock.lock();
        ++done_;
        idle_.notify_all();
    }
    stopped_ = true;
    idle_.notify_all();
}

}  // namespace engine
