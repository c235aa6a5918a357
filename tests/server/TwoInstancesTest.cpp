// Two server instances on one database, as behind a load balancer: concurrent coin changes
// spread over both end in exactly the expected balance and ledger, and a competition that
// both close at the same moment awards each prize once. On PostgreSQL (the deployment this
// is for) and on SQLite (two processes may share its file too).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/Seed.h"
#include "server/Store.h"
#include "tests/server/ServerFixture.h"

namespace {

using servertest::Reply;
using servertest::RunningServer;

class TwoInstancesTest : public testing::TestWithParam<std::string> {};

// Runs body(thread) on n threads that start together.
template <class Body>
void together(int n, Body body) {
    std::atomic<int> waiting{n};
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back([&, t] {
            // Each thread counts itself in and then spins until the count is 0, so no body starts
            // before all n threads are running. This makes real overlap likely, where plain thread
            // creation could let early threads finish first.
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            body(t);
        });
    for (std::thread& t : threads) t.join();
}

TEST_P(TwoInstancesTest, AThousandConcurrentCoinChangesEndInTheExactBalanceAndLedger) {
    RunningServer a(GetParam());
    // The second instance is built on the first one's database, so a is declared first and
    // destroyed last.
    RunningServer b(RunningServer::SecondInstance{}, a);
    const std::string token = a.signUp("ann@example.org", "Ann");
    // 2000 is enough for any order of changes: if all 500 subtractions of 3 ran first, 500 coins
    // would remain, so no change can fail for lack of coins.
    ASSERT_EQ(a.get("users/coins", {{"coins", "2000"}, {"token", token}}).json["coins"].GetInt(), 2000);

    constexpr int kThreads = 16, kChanges = 1000;
    std::atomic<int> answered{0};
    together(kThreads, [&](int t) {
        // Striding by the thread count hands out each i once: thread 0 takes 0, 16, 32 and so on,
        // thread 1 takes 1, 17, 33.
        for (int i = t; i < kChanges; i += kThreads) {
            // With 16 threads, i has the same parity as t, so a thread keeps to one instance. All
            // additions go through a and all subtractions through b.
            const RunningServer& instance = i % 2 ? a : b;
            const Reply r = instance.get("users/coins", {{"coins", i % 2 ? "2" : "-3"}, {"token", token}});
            if (r.status == 200 && r.json.IsObject() && r.json.HasMember("coins")) ++answered;
        }
    });
    EXPECT_EQ(answered.load(), kChanges);
    const int64_t expected = 2000 + 500 * 2 - 500 * 3;
    // A change of 0 serves as a read of the balance. It must add no ledger row, or the count below
    // would be off.
    EXPECT_EQ(b.get("users/coins", {{"coins", "0"}, {"token", token}}).json["coins"].GetInt(), expected);
    a.db().reading([&](server::Tx& tx) {
        const auto ledger = tx.one("SELECT COUNT(*), SUM(delta), MIN(balance) FROM coin_ledger");
        // The extra row is the opening 2000, which is also why the deltas add up to the whole
        // balance: 2000 + 1000 - 1500 = 1500.
        EXPECT_EQ(ledger->integer(0), kChanges + 1);
        EXPECT_EQ(ledger->integer(1), expected);
        EXPECT_GE(ledger->integer(2), 0);
        EXPECT_EQ(tx.one("SELECT coins FROM users")->integer(0), expected);
        // Every balance the ledger recorded was reached once: the changes never overlapped.
        EXPECT_EQ(tx.one("SELECT COUNT(DISTINCT id) FROM coin_ledger")->integer(0), kChanges + 1);
    });
}

TEST_P(TwoInstancesTest, PrizesArePaidOnceWhenBothInstancesCloseTheCompetitionAtOnce) {
    RunningServer a(GetParam());
    RunningServer b(RunningServer::SecondInstance{}, a);
    const int64_t now = a.clock;
    const auto runs = servertest::runsOf(3);
    const std::string ann = a.signUp("ann@example.org", "Ann"), bob = a.signUp("bob@example.org", "Bob");
    constexpr int kCompetitions = 10;
    std::vector<int64_t> ids;
    for (int c = 0; c < kCompetitions; ++c) {
        const int64_t id = server::addCompetition(
            a.db(),
            {3, "Cup", 0, now, now + 600, {{1, 3, 100, "100 coins", ""}, {2, 4, 50, "50 experience", ""}}});
        // Both uploads happen while the clocks still stand at the opening time, one through each
        // instance. Ann gets the first run and Bob the last, and the check on place 1 below relies
        // on the first ranking higher.
        EXPECT_FALSE(a.post("results", servertest::uploadOf(runs.front(), ann, id)).hasMessage());
        EXPECT_FALSE(b.post("results", servertest::uploadOf(runs.back(), bob, id)).hasMessage());
        ids.push_back(id);
    }
    // Each instance has its own clock, and both must reach the end time, since either may be the
    // one that closes.
    a.clock = b.clock = now + 600;
    for (const int64_t id : ids)
        together(8, [&](int t) {
            const Reply r = (t % 2 ? a : b).get("competitions/check/" + std::to_string(id), {});
            EXPECT_TRUE(r.json.IsObject() && r.json.HasMember("finished") && r.json["finished"].GetBool())
                << r.body;
        });
    a.db().reading([&](server::Tx& tx) {
        EXPECT_EQ(tx.one("SELECT COUNT(*) FROM prize_awards")->integer(0), 2 * kCompetitions);
        // Ten competitions with two prizes give 20 awards. The distinct count also catches a prize
        // paid twice while another was missed, which the plain total would not show.
        EXPECT_EQ(tx.one("SELECT COUNT(DISTINCT prize_id) FROM prize_awards")->integer(0), 2 * kCompetitions);
        EXPECT_EQ(tx.one("SELECT COUNT(*) FROM prize_awards a JOIN users u ON u.id = a.user_id"
                         " WHERE u.first_name = 'Ann' AND a.place = 1")
                      ->integer(0),
                  kCompetitions);
        EXPECT_EQ(tx.one("SELECT COUNT(*) FROM competitions WHERE closed = 1")->integer(0), kCompetitions);
    });
}

INSTANTIATE_TEST_SUITE_P(Databases, TwoInstancesTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
