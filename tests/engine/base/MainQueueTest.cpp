/*
 * Tests a queue that takes functions from several threads and runs them when drain is called. The
 * tests share the one instance behind MainQueue::i(), so the fixture empties it around each of
 * them. They post, drain, and compare the count drain returns with what the functions recorded. A
 * drain handles what was queued when it began; later posts wait for the next one.
 */
#include "engine/base/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using engine::MainQueue;

class MainQueueTest : public ::testing::Test {
protected:
    // The queue outlives each test. A function left behind would run in a later one, with
    // references to locals that no longer exist.
    void SetUp() override { queue().drain(); }
    void TearDown() override { queue().drain(); }
    static MainQueue& queue() { return MainQueue::i(); }
};

TEST_F(MainQueueTest, PostsFromSeveralThreadsRunInOrderPerThread) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    std::vector<std::pair<int, int>> ran;  // touched only by the functions, on this thread
    std::vector<std::thread> workers;
    workers.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &ran] {
            for (int i = 0; i < kPosts; ++i) MainQueue::i().post([t, i, &ran] { ran.emplace_back(t, i); });
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(queue().pending(), static_cast<size_t>(kThreads * kPosts));
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";

    EXPECT_EQ(queue().drain(), kThreads * kPosts);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPosts));
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) {
        // Order is kept per thread, not between threads, so each thread has its own expected
        // counter.
        EXPECT_EQ(i, next[static_cast<size_t>(t)]);
        next[static_cast<size_t>(t)] = i + 1;
    }
    EXPECT_EQ(queue().pending(), 0u);
}

TEST_F(MainQueueTest, DrainingWhileWorkersPostRunsEverythingOnce) {
    constexpr int kPosts = 2000;
    std::atomic<bool> go{false};
    // A plain int is enough: the worker just posts, and the increments happen inside drain on this
    // thread.
    int ran = 0;
    std::thread worker([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kPosts; ++i) MainQueue::i().post([&ran] { ++ran; });
    });
    go = true;
    // The deadline turns a lost function into a failed count instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ran < kPosts && std::chrono::steady_clock::now() < deadline) queue().drain();
    worker.join();
    // After the join nothing more can arrive, so this takes whatever the loop left when it ran out
    // of time.
    queue().drain();
    EXPECT_EQ(ran, kPosts);
}

TEST_F(MainQueueTest, FunctionsPostedDuringADrainWaitForTheNext) {
    std::vector<std::string> ran;
    queue().post([&] {
        ran.push_back("first");
        MainQueue::i().post([&] { ran.push_back("posted while draining"); });
    });
    queue().post([&] { ran.push_back("second"); });
    EXPECT_EQ(queue().drain(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue().pending(), 1u);
    EXPECT_EQ(queue().drain(), 1);
    EXPECT_EQ(ran.back(), "posted while draining");
    EXPECT_EQ(queue().drain(), 0);
}

TEST_F(MainQueueTest, ADrainFromInsideARunningFunctionRunsNothing) {
    std::vector<int> ran;
    int nested = -1;
    queue().post([&] {
        ran.push_back(1);
        MainQueue::i().post([&] { ran.push_back(3); });
        // The nested call returns 0 and leaves the function that pushes 3 in the queue, so the
        // outer drain still runs 2 next, and 3 waits for the drain after it.
        nested = MainQueue::i().drain();
    });
    queue().post([&] { ran.push_back(2); });
    EXPECT_EQ(queue().drain(), 2);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue().drain(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainQueueTest, EmptyFunctionsCountButDoNothing) {
    // Calling an empty std::function throws std::bad_function_call, so drain has to pass over the
    // call yet still count the entry.
    queue().post(std::function<void()>());
    EXPECT_EQ(queue().drain(), 1);
}

TEST_F(MainQueueTest, FunctionsAreDestroyedAfterRunning) {
    auto token = std::make_shared<int>(0);
    queue().post([token] { ++*token; });
    // One reference is held here and one by the lambda waiting in the queue.
    EXPECT_EQ(token.use_count(), 2);
    queue().drain();
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1) << "the queue keeps no copy of what it ran";
}

}  // namespace
