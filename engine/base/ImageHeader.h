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

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(ImageSize o) const { return width == o.width && height == o.height; }
};

/// The largest picture, each way, that the game takes from its runtime folder: its largest
/// image (the 1400 × 720 backgrounds) with room to spare.
constexpr uint32_t kMaxImageSide = 2048;
/// The most of a file's start read for its header (a JPEG's frame may follow other segments).
constexpr size_t kImageHeaderBytes = 256 * 1024;

/// The size the bytes' header declares (the bytes may stop anywhere after the header).
std::optional<ImageSize> imageSizeFromHeader(std::string_view bytes);

/// The size the file's header declares; nothing when the file cannot be read or its header is
/// not one of the formats above (then *error, when given, says which).
std::optional<ImageSize> readImageSize(const std::string& path, std::string* error);

/// The reason the file must not be decoded, or nothing when it may be: it cannot be read, its
/// header declares no size, or a side larger than kMaxImageSide.
std::optional<std::string> imageRefusal(const std::string& path);

}  // namespace engine
