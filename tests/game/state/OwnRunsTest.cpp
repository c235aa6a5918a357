// The player's own best runs: only a faster run replaces the best, the runs and the choice come
// back at the next start, and a run read from the file is checked like any outside data.

#include "game/state/OwnRuns.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

using game::GhostPath;
using game::GhostPoint;
using game::OwnRuns;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Builds a run that readRun accepts: the splits rise and the last equals the total time. A
// different x gives a different path, so tests can tell which run was kept even when the times are
// equal.
OwnRuns::Run run(int64_t seconds, float x) {
    OwnRuns::Run r;
    r.time = seconds * kSecond;
    r.splits = {seconds * kSecond / 2, seconds * kSecond};
    r.path.points = {GhostPoint(0.5f, x, 2, 0.25f), GhostPoint(0.5f, x + 1, 3, 1)};
    return r;
}

// The stored runs are dropped from memory around each test, and home_ gives each one its own empty
// folder, so no saved run carries over.
class OwnRunsTest : public ::testing::Test {
protected:
    void SetUp() override { OwnRuns::resetForTests(); }
    void TearDown() override { OwnRuns::resetForTests(); }
    testsupport::TempDir home_;
};

// The offers for track 3 go 90 s kept, 95 s refused, 90 s refused, 80 s kept. The path is compared
// as well as the time, since a new best must replace the whole run and not just its number.
TEST_F(OwnRunsTest, OnlyAFasterRunReplacesTheBestAndAllOfItComesBack) {
    OwnRuns& runs = *OwnRuns::i();
    EXPECT_EQ(runs.best("3"), nullptr);
    EXPECT_TRUE(runs.offer("3", run(90, 10)));
    EXPECT_FALSE(runs.offer("3", run(95, 20)));
    EXPECT_FALSE(runs.offer("3", run(90, 30))) << "a tie keeps the first";
    EXPECT_FALSE(runs.offer("", run(10, 1))) << "a track without a server id keeps nothing";
    EXPECT_TRUE(runs.offer("3", run(80, 40)));
    runs.choose("3", true);

    OwnRuns::resetForTests();  // the next start reads the file
    const OwnRuns::Run* best = OwnRuns::i()->best("3");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->time, 80 * kSecond);
    EXPECT_EQ(best->splits, (std::vector<int64_t>{40 * kSecond, 80 * kSecond}));
    EXPECT_EQ(best->path, run(80, 40).path);
    EXPECT_TRUE(OwnRuns::i()->isChosen("3"));
    EXPECT_FALSE(OwnRuns::i()->isChosen("4"));
}

TEST(OwnRunsRead, RefusesRunsOutsideWhatARaceCanRecord) {
    const engine::ValueMap good = OwnRuns::runMap(run(60, 5));
    // Copies the valid map and changes one key, so a refusal can only come from that key and the
    // cases don't build on one another.
    auto with = [&](const char* key, engine::Value v) {
        engine::ValueMap m = good;
        m[key] = std::move(v);
        return m;
    };
    engine::ValueMap badSample = good;
    badSample["ghost"].asValueVector()[0].asValueMap()["x"] = engine::Value(1e9);
    engine::ValueMap noGhost = good;
    noGhost.erase("ghost");
    // Times in the map are in milliseconds. For this 60 s run a split of 70000 lies past the
    // finish, 2000 followed by 1000 runs backwards, and "60000" has a fitting value but is text,
    // not a number.
    const engine::ValueMap cases[] = {
        with("time", engine::Value(0)),
        with("time", engine::Value(OwnRuns::kMaxTime + 1)),
        with("time", engine::Value("60000")),
        with("splits", engine::Value(engine::ValueVector{engine::Value(2000), engine::Value(1000)})),
        with("splits", engine::Value(engine::ValueVector{engine::Value(70000)})),
        with("ghost", engine::Value(engine::ValueVector{})),
        badSample,
        noGhost,
    };
    OwnRuns::Run out;
    std::string why;
    // The unchanged map has to pass first; otherwise the refusals below would prove nothing about
    // the changed keys.
    EXPECT_TRUE(OwnRuns::readRun(good, out, why)) << why;
    for (const engine::ValueMap& c : cases) {
        EXPECT_FALSE(OwnRuns::readRun(c, out, why)) << engine::Value(c).asString();
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(OwnRunsTest, AnUnreadableFileIsKeptAsideAndTheRunsStartEmpty) {
    // The file must be in place before the first i() call, which leads to it being read. Its dict
    // and plist are never closed, so parsing fails.
    ASSERT_TRUE(home_.write(OwnRuns::kFileName, "<plist><dict><key>tracks</key>"));
    engine::LogCapture log;
    EXPECT_EQ(OwnRuns::i()->best("3"), nullptr);
    EXPECT_EQ(log.count("[EE] Own runs unreadable; kept as "), 1);
    // The unreadable file has left its usual name, so a later save there can't overwrite it.
    EXPECT_FALSE(home_.read(OwnRuns::kFileName).has_value());
}

}  // namespace
