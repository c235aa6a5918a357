/*
 * Finds the pixel size of a PNG or JPEG from the first bytes of the file, without decoding it.
 * checkImage calls readImageHeader, which loads a short prefix, extends it only when that is not a
 * PNG header, and passes it to imageHeaderFrom to try PNG, then JPEG. Failure travels back as an
 * empty optional, with the reason in words from the functions that take a path.
 */
#include "engine/base/ImageHeader.h"

#include <fstream>

namespace engine {

namespace {

uint32_t bigEndian(std::string_view b, size_t at, size_t count) {
    uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended over the higher bits: 07 80 gives
    // 0x780, or 1920. Callers check beforehand that at + count lies within b.
    for (size_t i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<ImageHeader> pngHeader(std::string_view b) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (b.size() < 24 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR") return std::nullopt;
    if (bigEndian(b, 8, 4) != 13) return std::nullopt;  // IHDR's own length
    return ImageHeader{ImageFormat::Png, bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
}

// Walks the segments from the start-of-image marker to the first start-of-frame (SOF0..SOF15
// less DHT, JPG and DAC), whose height and width follow its length and precision.
std::optional<ImageHeader> jpegHeader(std::string_view b) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;   // end, or scan before any frame
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // stand-alone markers
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's two, hence the step of 2 +
        // length below: a segment at 2 with length 16 puts the next marker at 20.
        const size_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The width ends 8 bytes after the marker's start, so nine bytes must be present; a
            // length of 7 covers itself, the precision and both sizes.
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            return ImageHeader{ImageFormat::Jpeg, bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> imageHeaderFrom(std::string_view bytes) {
    if (auto png = pngHeader(bytes)) return png;
    return jpegHeader(bytes);
}

std::optional<ImageHeader> readImageHeader(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot be read";
        return std::nullopt;
    }
    // A PNG's size is in its first 24 bytes; only a JPEG needs more of the file.
    std::string head(64, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    // Fewer than 64 bytes means the file has already ended, so there is no more to fetch.
    if (!pngHeader(head) && head.size() == 64) {
        head.resize(kImageHeaderBytes);
        in.read(head.data() + 64, static_cast<std::streamsize>(head.size() - 64));
        // gcount covers only the latest read, so the first 64 bytes are added back.
        head.resize(64 + static_cast<size_t>(in.gcount()));
    }
    std::optional<ImageHeader> header = imageHeaderFrom(head);
    if (!header && error) *error = "has no PNG or JPEG header that gives its size";
    return header;
}

std::optional<ImageHeader> checkImage(const std::string& path, std::string* refusal) {
    const std::optional<ImageHeader> header = readImageHeader(path, refusal);
    if (!header) return std::nullopt;
    if (header->width == 0 || header->height == 0 || header->width > kMaxImageSide ||
        header->height > kMaxImageSide) {
        *refusal = "declares " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                   " pixels, outside 1 to " + std::to_string(kMaxImageSide) + " each way";
        return std::nullopt;
    }
    return header;
}

}  // namespace engine
