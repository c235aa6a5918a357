/*
 * Exercises the logger through its three outlets: captures, registered sinks and standard error.
 * The tests open a LogCapture or add a sink, log something, then compare the lines that arrived.
 * Sinks and the stderr switch are shared by the whole process, so tests remove their sinks by id
 * and turn stderr output back on before they end. The last tests repeat the checks with several
 * threads logging at once.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::LogCapture;

TEST(LogTest, FormatsOneLinePerCall) {
    LogCapture capture;
    engine::log("[II] %s has %d coins (%.1f%%)", "Игрок", 120, 12.5);
    // logLine takes its text literally, so the %d must arrive unformatted, while log applies
    // printf rules and turns %% into a single %.
    engine::logLine("as it stands: %d");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"[II] Игрок has 120 coins (12.5%)", "as it stands: %d"}));
}

TEST(LogTest, LongLinesAreKeptWhole) {
    LogCapture capture;
    // The whole line is 6 + 5000 + 4 = 5010 characters, so formatting into a small fixed buffer
    // would show up as a cut line.
    const std::string big(5000, 'x');
    engine::log("start %s end", big.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "start " + big + " end");
}

TEST(LogTest, SinksGetLinesInOrderUntilRemoved) {
    std::vector<std::string> first, second;
    int a = engine::addLogSink([&](const std::string& line) { first.push_back("a:" + line); });
    int b = engine::addLogSink([&](const std::string& line) { second.push_back("b:" + line); });
    EXPECT_NE(a, b);
    engine::logLine("one");
    engine::removeLogSink(a);
    engine::logLine("two");
    engine::removeLogSink(b);
    engine::removeLogSink(b);  // unknown ids are ignored
    engine::logLine("three");
    EXPECT_EQ(first, (std::vector<std::string>{"a:one"}));
    EXPECT_EQ(second, (std::vector<std::string>{"b:one", "b:two"}));
}

TEST(LogTest, StderrCanBeSwitchedOff) {
    testing::internal::CaptureStderr();
    engine::logLine("visible line");
    engine::setLogToStderr(false);
    engine::logLine("hidden line");
    // Put back before the checks, because the setting outlives this test and later ones read
    // stderr.
    engine::setLogToStderr(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("visible line\n"), std::string::npos);
    EXPECT_EQ(err.find("hidden line"), std::string::npos);
}

TEST(LogTest, ASinkThatLogsDoesNotHang) {
    LogCapture capture;
    int id = engine::addLogSink([](const std::string& line) {
        // The test for "outer" keeps the sink from answering its own message, which would
        // otherwise start an endless chain.
        if (line == "outer") engine::log("inner from a sink");
    });
    testing::internal::CaptureStderr();
    engine::logLine("outer");
    const std::string err = testing::internal::GetCapturedStderr();
    engine::removeLogSink(id);
    // A line logged from inside a sink goes to stderr but is not handed to the capture, so the
    // capture holds the outer line alone.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"outer"});
    EXPECT_NE(err.find("inner from a sink"), std::string::npos);
}

TEST(LogTest, CaptureQueriesAndClear) {
    std::vector<std::string> before;
    {
        LogCapture capture;
        engine::logLine("[EE] Can't write a");
        engine::logLine("[EE] Can't write b");
        engine::logLine("[II] fine");
        EXPECT_TRUE(capture.contains("fine"));
        EXPECT_FALSE(capture.contains("absent"));
        EXPECT_EQ(capture.count("[EE]"), 2);
        EXPECT_EQ(capture.count("Can't write b"), 1);
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
        engine::logLine("after clear");
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"after clear"});
    }
    LogCapture outer;
    {
        LogCapture inner;
        // Open captures don't take lines from each other: the outer one must hold this line as
        // well as the next.
        engine::logLine("both");
    }
    engine::logLine("outer only");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST(LogCaptureThreadsTest, CollectsEveryLineOfEveryThreadInEachThreadsOrder) {
    LogCapture capture;
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) engine::log("thread %d line %d", t, i);
        });
    }
    // Joining first means each line has been logged before the capture is read, so the totals can
    // be exact.
    for (auto& th : threads) th.join();

    std::vector<int> next(kThreads, 0);
    int seen = 0;
    for (const auto& line : capture.lines()) {
        int t = -1, i = -1;
        if (std::sscanf(line.c_str(), "thread %d line %d", &t, &i) != 2) continue;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // next[t] is the line number expected from thread t. Threads may interleave freely, but a
        // lost, repeated or swapped line breaks the sequence of its own thread.
        EXPECT_EQ(i, next[static_cast<size_t>(t)]) << line;
        next[static_cast<size_t>(t)] = i + 1;
        ++seen;
    }
    EXPECT_EQ(seen, kThreads * kLines);
}

TEST(LogCaptureThreadsTest, CapturesComeAndGoWhileOtherThreadsLog) {
    engine::setLogToStderr(false);
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    loggers.reserve(3);
    for (int t = 0; t < 3; ++t) {
        loggers.emplace_back([&stop] {
            while (!stop.load()) engine::logLine("background line");
        });
    }
    // Opening and closing 200 captures sets their registration and removal against deliveries
    // running on three other threads.
    for (int round = 0; round < 200; ++round) {
        LogCapture capture;
        engine::logLine("own line");
        EXPECT_TRUE(capture.contains("own line"));
    }
    // A capture hears the other threads too; on a busy machine they may need a moment to run.
    bool heard = false;
    {
        LogCapture capture;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!heard && std::chrono::steady_clock::now() < deadline) {
            heard = capture.contains("background line");
            if (!heard) std::this_thread::yield();
        }
    }
    // The threads hold a reference to stop, and destroying a joinable std::thread ends the
    // program, so they are stopped and joined before the result is checked.
    stop = true;
    for (auto& th : loggers) th.join();
    engine::setLogToStderr(true);
    EXPECT_TRUE(heard);
}

}  // namespace
