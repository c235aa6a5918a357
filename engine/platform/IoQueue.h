#pragma once
// The ordered I/O task queue: one worker thread runs the tasks it is given one after another,
// in the order they were posted (profile and settings writes, other slow file work).
// A task must not touch nodes; to report back it posts to engine::MainQueue. A task may post
// further tasks; they queue behind the ones already waiting.
//
// Lifetime: the tasks still queued when the queue shuts down (destructor or shutdown()) are
// run first, so a write posted just before the end is never lost. The process-wide queue i()
// is never destroyed; it shuts down at process exit (registered with atexit on first use), so
// the profile writes still queued when main() returns reach the disk.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class IoQueue {
public:
    /// The process-wide queue, started on first use. Any thread.
    static IoQueue& i();

    IoQueue();
    ~IoQueue();  ///< shutdown(): runs the remaining tasks, then joins the worker
    IoQueue(const IoQueue&) = delete;
    IoQueue& operator=(const IoQueue&) = delete;

    /// Any thread, also from inside a task. Queues the task behind every task posted before it.
    /// After shutdown the worker is gone: the task then runs at once on the calling thread
    /// (still one at a time), so late work is not lost.
    void post(std::function<void()> task);
    /// Any thread but the worker (from a task it would wait for itself: asserts, and returns at
    /// once in release builds). Blocks until every task posted before the call has run; tasks
    /// posted meanwhile by other threads are not waited for.
    void waitIdle();
    /// Any thread but the worker. Runs every queued task (and those they post), then joins the
    /// worker. Idempotent; concurrent callers all return once the worker has finished.
    void shutdown();

private:
    void run();

    std::mutex mutex_;              // guards every member below down to workerId_
    std::condition_variable wake_;  // worker: a task arrived or shutdown began
    std::condition_variable idle_;  // waiters: done_ advanced or the worker finished
    std::deque<std::function<void()>> tasks_;
    uint64_t posted_ = 0;       // tasks ever posted
    uint64_t done_ = 0;         // tasks ever finished; tasks run in order, so done_ counts a prefix
    bool stopping_ = false;     // shutdown began: the worker leaves once tasks_ is empty
    bool stopped_ = false;      // the worker has left; post() runs tasks inline
    bool joinClaimed_ = false;  // one shutdown() caller joins, the others wait for stopped_
    std::thread::id workerId_;

    std::recursive_mutex inlineMutex_;  // serialises tasks run inline after shutdown
    std::thread worker_;                // last: starts after the members above exist
};

}  // namespace engine
