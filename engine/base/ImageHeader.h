#pragma once
// The pixel size an image file declares in its header, read before the file is decoded: a
// small file may declare a picture of any size, and a decoder allocates what it declares (a
// 389 KB PNG that declares 20000 × 20000 pixels asks for 1.6 GB).
//
// Formats: PNG (the IHDR chunk that must come first) and JPEG (the first start-of-frame
// segment, after any others). Anything else, or a header cut short, reads as no size.
// Plain functions, any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(ImageHeader o) const {
        return format == o.format && width == o.width && height == o.height;
    }
};

/// The largest picture, each way, that the game takes from its runtime folder: its largest
/// image (the 1400 × 720 backgrounds) with room to spare.
constexpr uint32_t kMaxImageSide = 2048;
/// The most of a file's start read for its header (a JPEG's frame may follow other segments).
constexpr size_t kImageHeaderBytes = 256 * 1024;

/// The format and size the bytes' header declares (the bytes may stop anywhere after it).
std::optional<ImageHeader> imageHeaderFrom(std::string_view bytes);

/// The header of the file; nothing when the file cannot be read or its header is not one of
/// the formats above (then *error, when given, says which).
std::optional<ImageHeader> readImageHeader(const std::string& path, std::string* error);

/// The header of a file that may be decoded: one of the formats above, 1 to kMaxImageSide
/// pixels each way. Otherwise nothing, and *refusal says why. A decoder must then be told the
/// format: one that guesses by content takes a file that starts as a JPEG and holds "<svg" for
/// a drawing of any size.
std::optional<ImageHeader> checkImage(const std::string& path, std::string* refusal);

}  // namespace engine
