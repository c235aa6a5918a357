#include "engine/platform/IoQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using engine::IoQueue;

TEST(IoQueue, RunsTasksInPostingOrderAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    IoQueue queue;
    // A ticket taken under the same lock as the post gives the global posting order; the
    // worker must run the tasks in exactly that order.
    std::mutex postOrder;
    int nextTicket = 0;
    std::vector<int> ran;  // touched by the worker only, read after waitIdle
    std::vector<std::thread> posters;
    posters.reserve(kThreads);
    for (int p = 0; p < kThreads; ++p) {
        posters.emplace_back([&] {
            for (int k = 0; k < kPerThread; ++k) {
                std::lock_guard<std::mutex> lock(postOrder);
                const int ticket = nextTicket++;
                queue.post([&ran, ticket] { ran.push_back(ticket); });
            }
        });
    }
    for (auto& t : posters) t.join();
    queue.waitIdle();

    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    for (size_t k = 0; k < ran.size(); ++k) ASSERT_EQ(ran[k], static_cast<int>(k)) << "at " << k;
}

TEST(IoQueue, WaitIdleReturnsOnlyAfterEarlierTasksRan) {
    IoQueue queue;
    queue.waitIdle();  // nothing queued: returns at once

    std::atomic<bool> gate{false};
    int counter = 0;  // plain int: waitIdle must order the worker's writes before our read
    queue.post([&] {
        while (!gate.load()) std::this_thread::yield();
    });
    for (int k = 0; k < 100; ++k) queue.post([&] { ++counter; });
    std::thread opener([&] { gate.store(true); });
    queue.waitIdle();
    opener.join();
    EXPECT_EQ(counter, 100);
}

TEST(IoQueue, TasksPostedFromTasksRunAfterTheQueuedOnes) {
    IoQueue queue;
    std::vector<int> ran;
    // The worker is held until tasks 1 and 2 are both queued, so that task 1 posts task 3
    // behind task 2 whatever the threads' timing.
    std::atomic<bool> gate{false};
    queue.post([&] {
        while (!gate.load()) std::this_thread::yield();
    });
    queue.post([&] {
        ran.push_back(1);
        queue.post([&] { ran.push_back(3); });
    });
    queue.post([&] { ran.push_back(2); });
    gate.store(true);
    queue.waitIdle();  // task 1 has run, so the nested task is posted by now
    queue.waitIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(IoQueue, DestructorRunsEveryQueuedTaskThenJoins) {
    constexpr int kTasks = 5000;
    auto queue = std::make_unique<IoQueue>();
    std::atomic<bool> gate{false};
    int counter = 0;
    bool nestedRan = false;
    // The first task holds the worker until the destructor is about to start, so thousands of
    // tasks are still queued when it does; the last one posts one more during the shutdown.
    queue->post([&] {
        while (!gate.load()) std::this_thread::yield();
    });
    for (int k = 0; k < kTasks; ++k) queue->post([&] { ++counter; });
    queue->post([&, q = queue.get()] { q->post([&] { nestedRan = true; }); });
    gate.store(true);
    queue.reset();

    EXPECT_EQ(counter, kTasks);
    EXPECT_TRUE(nestedRan);
}

TEST(IoQueue, PostAfterShutdownRunsInlineInOrder) {
    IoQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.shutdown();
    queue.shutdown();  // idempotent
    queue.post([&] { ran.push_back(2); });
    queue.waitIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(IoQueue, ConcurrentShutdownsAllReturnAfterTheWorkerFinished) {
    IoQueue queue;
    std::atomic<int> counter{0};
    for (int k = 0; k < 1000; ++k) queue.post([&] { counter.fetch_add(1); });
    std::vector<std::thread> stoppers;
    stoppers.reserve(3);
    std::vector<int> seen(3, -1);
    for (int s = 0; s < 3; ++s) {
        stoppers.emplace_back([&, s] {
            queue.shutdown();
            seen[s] = counter.load();
        });
    }
    for (auto& t : stoppers) t.join();
    EXPECT_EQ(seen, (std::vector<int>{1000, 1000, 1000}));
}

}  // namespace
