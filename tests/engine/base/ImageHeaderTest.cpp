// The image header: the size a PNG or JPEG declares, read without decoding, and the refusal of
// a file that declares more than the game takes.

#include "engine/base/ImageHeader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using engine::ImageFormat;
using engine::ImageHeader;

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string be16(uint32_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The signature and IHDR of a PNG (the rest of the file does not matter to the header).
std::string png(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\0\0\0", 5) + be32(0);
}

// A JPEG: start of image, an APP0 segment, then a baseline frame.
std::string jpeg(uint32_t w, uint32_t h) {
    const std::string app0 =
        std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    return std::string("\xFF\xD8", 2) + app0 + std::string("\xFF\xC0", 2) + be16(17) + "\x08" + be16(h) +
           be16(w) + "\x03";
}

TEST(ImageHeader, ReadsTheDeclaredSize) {
    const struct {
        const char* what;
        std::string bytes;
        std::optional<ImageHeader> header;
    } cases[] = {
        {"a tile", png(320, 320), ImageHeader{ImageFormat::Png, 320, 320}},
        {"a PNG declaring 20000 x 20000", png(20000, 20000), ImageHeader{ImageFormat::Png, 20000, 20000}},
        {"a JPEG after its APP0", jpeg(640, 480), ImageHeader{ImageFormat::Jpeg, 640, 480}},
        {"a PNG cut in its IHDR", png(320, 320).substr(0, 20), std::nullopt},
        {"a JPEG cut in its frame", jpeg(640, 480).substr(0, 25), std::nullopt},
        {"a JPEG segment claiming to run past the end", std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6),
         std::nullopt},
        {"a JPEG whose scan comes before any frame", std::string("\xFF\xD8\xFF\xDA\0\x02", 6), std::nullopt},
        {"text", "not a picture at all", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::imageHeaderFrom(c.bytes), c.header) << c.what;
}

TEST(ImageHeader, RefusesWhatTheGameWouldNotTake) {
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.write("tile", png(320, 320)));
    ASSERT_TRUE(dir.write("huge", png(20000, 20000)));
    ASSERT_TRUE(dir.write("empty", png(0, 10)));
    ASSERT_TRUE(dir.write("text", "hello"));
    const struct {
        const char* file;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"tile", nullptr},
        {"huge", "declares 20000 x 20000 pixels, outside 1 to 2048 each way"},
        {"empty", "declares 0 x 10 pixels, outside 1 to 2048 each way"},
        {"text", "has no PNG or JPEG header that gives its size"},
        {"missing", "cannot be read"},
    };
    for (const auto& c : cases) {
        std::string refusal;
        const std::optional<ImageHeader> header = engine::checkImage(dir.file(c.file), &refusal);
        EXPECT_EQ(header.has_value(), c.refusal == nullptr) << c.file;
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "") << c.file;
    }
}

}  // namespace
