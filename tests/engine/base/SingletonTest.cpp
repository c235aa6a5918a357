/*
 * Checks that a Singleton slot builds its object lazily, once, even when several threads ask
 * together, and that a reset destroys it so the next get() builds another. Atomic counters raised
 * in the constructor and destructor of Counted are the evidence.
 */
#include "engine/base/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_destroyed{0};

class Counted {
public:
    int value = 0;

private:
    // Construction and destruction are private, so the slot needs friendship to do either.
    friend class engine::Singleton<Counted>;
    Counted() { ++g_made; }
    ~Counted() { ++g_destroyed; }
};

using Slot = engine::Singleton<Counted>;

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Slot::resetForTests();
        // Zeroed after the reset, which may destroy a leftover instance and raise g_destroyed.
        g_made = 0;
        g_destroyed = 0;
    }
    void TearDown() override { Slot::resetForTests(); }
};

TEST_F(SingletonTest, MadeOnFirstUseOnceAndFreshAfterAReset) {
    EXPECT_FALSE(Slot::exists());
    EXPECT_EQ(g_made, 0);
    Counted& first = Slot::get();
    first.value = 7;
    EXPECT_TRUE(Slot::exists());
    EXPECT_EQ(&Slot::get(), &first);
    EXPECT_EQ(g_made, 1);

    Slot::resetForTests();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(Slot::exists());
    EXPECT_EQ(Slot::get().value, 0);  // a fresh instance, not the old state
    EXPECT_EQ(g_made, 2);
}

TEST_F(SingletonTest, ThreadsThatAskFirstTogetherShareOneInstance) {
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<Counted*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads spin until go is set, to make their first calls overlap. Each writes its own
        // element, so the vector needs no lock.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            seen[static_cast<size_t>(t)] = &Slot::get();
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(g_made, 1);
    for (Counted* instance : seen) EXPECT_EQ(instance, &Slot::get());
}

}  // namespace
