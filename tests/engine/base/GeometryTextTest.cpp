/*
 * Checks the parsers that turn brace-delimited text into points, sizes and rectangles: well-formed
 * text must give exact values, and anything else must give an empty result.
 */
#include "engine/base/GeometryText.h"

#include <gtest/gtest.h>

namespace {

using engine::pointFromString;
using engine::rectFromString;
using engine::sizeFromString;

TEST(GeometryTextTest, ReadsTheThreeFormsWithSpacesSignsAndFractions) {
    EXPECT_EQ(pointFromString("{12, 34}"), engine::Vec2(12, 34));
    EXPECT_EQ(pointFromString(" { -1.5 ,+2e1 } "), engine::Vec2(-1.5f, 20));
    EXPECT_EQ(sizeFromString("{20,9}"), engine::Size(20, 9));
    const auto rect = rectFromString("{{100, 200}, {30.5, 4}}");
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, engine::Rect(100, 200, 30.5f, 4));
}

TEST(GeometryTextTest, RefusesWhatIsNotExactlyTheForm) {
    // 1e999 has the right shape but overflows a float, and nan reads as a number in strtod-style
    // parsers, so neither may pass.
    for (const char* bad : {"", "{}", "{1}", "{1,}", "1,2", "{1,2", "{1,2}x", "{1;2}", "{a,2}", "{1e999,2}",
                            "{nan,1}", "{{1,2},{3,4}}"}) {
        EXPECT_FALSE(pointFromString(bad)) << bad;
    }
    for (const char* bad : {"{1,2}", "{{1,2},{3,4}", "{{1,2}{3,4}}", "{{1,2},{3,4}} 5"}) {
        EXPECT_FALSE(rectFromString(bad)) << bad;
    }
}

}  // namespace
