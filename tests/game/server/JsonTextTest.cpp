/*
 * Checks that parseJsonText accepts nesting up to its limit, and that a refusal leaves the
 * document null and logs one line with the caller's label and the offset of the fault.
 */
#include "game/server/JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "rapidjson/document.h"

using namespace game;

namespace {

// An array nested `depth` deep around `inner`, e.g. nested(2, "1") = "[[1]]".
std::string nested(int depth, const std::string& inner = "") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonTextTest, ParsesUpToTheDepthLimitAndRefusesOneMore) {
    engine::LogCapture log;
    rapidjson::Document document;
    ASSERT_TRUE(parseJsonText(nested(kMaxJsonDepth, "7"), document, "Server data"));
    const rapidjson::Value* v = &document;
    for (int k = 0; k < kMaxJsonDepth; ++k) v = &(*v)[0];
    EXPECT_EQ(v->GetInt(), 7);

    // Objects and arrays count alike.
    std::string mixed = "7";
    // Counting k from 0 to the limit inclusive wraps the 7 in 65 levels, one too many. Read from
    // outside, each "[" and "{\"a\":" pair takes 6 characters, so 32 pairs fill offsets 0 to 191
    // and the 65th level opens at 192, the offset in the message.
    for (int k = 0; k <= kMaxJsonDepth; ++k) mixed = k % 2 ? "{\"a\":" + mixed + "}" : "[" + mixed + "]";
    EXPECT_FALSE(parseJsonText(mixed, document, "Server data"));
    EXPECT_TRUE(document.IsNull());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "[EE] Server data format error: nesting deeper than 64 levels (at offset 192)."});
}

TEST(JsonTextTest, RefusesWhatIsNoJsonWithOneLine) {
    struct Case {
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"", "[EE] Ghost path format error: The document is empty. (at offset 0)."},
        {"{\"id\":1",
         "[EE] Ghost path format error: Missing a comma or '}' after an object member. (at offset 7)."},
        {"[1] x",
         "[EE] Ghost path format error: The document root must not be followed by other values. (at offset "
         "4)."},
        {std::string("[]\0[1]", 6),
         "[EE] Ghost path format error: the text holds a NUL character (at offset 2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture log;
        rapidjson::Document document;
        // A new document is null already; making it an object first lets the check below show that
        // the failed call cleared it.
        document.SetObject();
        EXPECT_FALSE(parseJsonText(c.text, document, "Ghost path"));
        EXPECT_TRUE(document.IsNull());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

}  // namespace
