#pragma once
// The ordered I/O task queue: one worker thread runs the tasks it is given one after another,
// in the order they were posted (profile and settings writes, other slow file work).
// post() may be called from any thread. A task must not touch nodes; to report back it posts
// to engine::MainQueue. Tasks still queued when the queue is destroyed are run first.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class IoQueue {
public:
    /// The process-wide queue, started on first use.
    static IoQueue& i();

    IoQueue();
    ~IoQueue();  ///< runs the remaining tasks, then joins the worker
    IoQueue(const IoQueue&) = delete;
    IoQueue& operator=(const IoQueue&) = delete;

    /// Any thread. Queues the task behind every task posted before it.
    void post(std::function<void()> task);
    /// Any thread but the worker. Blocks until every task posted before the call has run.
    void waitIdle();

private:
    void run();

    std::mutex mutex_;  // guards tasks_, busy_, stopping_
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;  // last: starts after the members above exist
};

}  // namespace engine
