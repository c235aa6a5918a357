/*
 * Runs game::plateNumber over a table of values at the edges of its format: the last full number,
 * each change of letter, and negative input.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/app/NodeText.h"

namespace {

TEST(PlateNumberTest, FullUpToSixDigitsThenAbbreviatedWithoutOverstating) {
    struct Case {
        long long value;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},
        {999'999, "999999"},
        {1'000'000, "1M"},
        {1'234'567, "1.2M"},
        {1'999'999, "1.9M"},  // cut off, not rounded up to 2M
        {12'345'678, "12M"},
        {999'999'999, "999M"},
        {1'000'000'000, "1B"},
        {INT_MAX, "2.1B"},
        {-5, "-5"},
        {-1'500'000, "-1.5M"},
        {LLONG_MIN, "-9.2E"},
    };
    // LLONG_MIN has no positive counterpart, so negating it as a long long would overflow.
    for (const Case& c : cases) EXPECT_EQ(game::plateNumber(c.value), c.shown) << c.value;
}

}  // namespace
