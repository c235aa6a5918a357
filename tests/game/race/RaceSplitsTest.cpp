// Split times against a ghost: each range and the finish compared with the ghost's, nothing
// where the ghost has no split, a restart starting the count again, and the text shown.

#include "game/race/RaceSplits.h"

#include <gtest/gtest.h>

using game::RaceSplits;

namespace {

constexpr int64_t kMs = 1'000'000;

TEST(RaceSplits, ComparesEachRangeAndTheFinishWithTheGhosts) {
    RaceSplits splits;
    splits.start({30'000 * kMs, 60'000 * kMs, 95'000 * kMs});  // two ranges, then the finish
    EXPECT_EQ(splits.atRange(30'800 * kMs), 800 * kMs);
    EXPECT_EQ(splits.atRange(58'800 * kMs), -1'200 * kMs);
    EXPECT_EQ(splits.atRange(80'000 * kMs), std::nullopt) << "the ghost reached no third range";
    EXPECT_EQ(splits.atFinish(94'000 * kMs), -1'000 * kMs);
    EXPECT_EQ(splits.times(), (std::vector<int64_t>{30'800 * kMs, 58'800 * kMs, 80'000 * kMs, 94'000 * kMs}));

    splits.restart();
    EXPECT_TRUE(splits.times().empty());
    EXPECT_EQ(splits.atRange(29'000 * kMs), -1'000 * kMs) << "the first range again";

    splits.start({});
    EXPECT_EQ(splits.atRange(1), std::nullopt);
    EXPECT_EQ(splits.atFinish(2), std::nullopt);
}

TEST(RaceSplits, TextShowsTheSignAndTenthsCutTowardZero) {
    const std::pair<int64_t, const char*> cases[] = {
        {800 * kMs, "+0.8"}, {-1'200 * kMs, "\u22121.2"}, {0, "0.0"},
        {99 * kMs, "0.0"},   {-99 * kMs, "0.0"},          {61'290 * kMs, "+61.2"},
    };
    for (const auto& [difference, text] : cases) EXPECT_EQ(RaceSplits::text(difference), text) << difference;
}

}  // namespace
