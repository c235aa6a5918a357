/*
 * Tests UTF-8 validation, decoding, appending and length on well-formed and broken text.
 * Validation reports the offset of the first bad sequence, while decoding carries on past damage
 * by giving U+FFFD, so text rebuilt with append comes out valid.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine;

TEST(Utf8Test, FirstInvalidByteOfEachKindOfBrokenText) {
    const struct {
        const char* name;
        std::string text;
        // Offset of the byte where the broken sequence starts, or npos for valid text. In "cut
        // short", D0 98 is a whole character and the lone D0 at offset 2 is the broken one.
        size_t firstInvalid;
    } cases[] = {
        {"ascii", "Frostvale", std::string::npos},
        {"cyrillic", "Игрок", std::string::npos},
        {"four bytes", "\xF0\x9F\x8E\xBF!", std::string::npos},
        {"stray continuation", "a\x80", 1},
        {"overlong slash", "\xC0\xAF", 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0},
        {"surrogate", "ok\xED\xA0\x80", 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "\xD0\x98\xD0", 2},
        {"bad lead", "\xFF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8::firstInvalid(c.text), c.firstInvalid);
        EXPECT_EQ(utf8::isValid(c.text), c.firstInvalid == std::string::npos);
    }
}

TEST(Utf8Test, DecodeAndAppendRoundTripAndReplaceWhatIsBroken) {
    const std::string text = "Да\xF0\x9F\x8E\xBF";
    std::string back;
    // The loop has no step of its own: decode moves pos past what it read.
    for (size_t pos = 0; pos < text.size();) utf8::append(back, utf8::decode(text, pos));
    EXPECT_EQ(back, text);
    EXPECT_EQ(utf8::length(text), 3u);

    // The literal is split because b is a hex digit and would otherwise be read as part of \xAF.
    const std::string broken =
        "a\xC0\xAF"
        "b";
    std::string repaired;
    for (size_t pos = 0; pos < broken.size();) utf8::append(repaired, utf8::decode(broken, pos));
    EXPECT_EQ(repaired,
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");  // one U+FFFD per byte that starts nothing

    std::string out;
    // A surrogate and a number above U+10FFFF have no UTF-8 form, so append writes U+FFFD for
    // each.
    utf8::append(out, 0xD800);
    utf8::append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
