/*
 * Copies SDL surfaces into tightly packed RGBA bytes and counts differing pixels. Loading goes
 * through the surface conversion, so both comparisons can step through the same four-byte layout.
 */
#include "tests/support/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

namespace testsupport {

std::optional<Picture> Picture::of(SDL_Surface* surface) {
    if (!surface) return std::nullopt;
    // RGBA32 means the byte order R, G, B, A on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return std::nullopt;
    Picture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    const auto* rows = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because pitch may exceed width * 4 through padding.
        const uint8_t* row = rows + static_cast<ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4, picture.rgba.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return picture;
}

std::optional<Picture> Picture::load(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    // A failed load passes null on, which gives an empty result.
    std::optional<Picture> picture = of(loaded);
    if (loaded) SDL_FreeSurface(loaded);
    return picture;
}

engine::Color4B Picture::at(int x, int y) const {
    // Width 10 and point (3, 2) give (2 * 10 + 3) * 4 = 92. The caller must keep x and y inside
    // the picture.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return engine::Color4B{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

int Picture::differingPixels(const Picture& other, int tolerance) const {
    if (width != other.width || height != other.height) return width * height;
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            // Strictly greater: with tolerance 2, values 10 and 12 match, 10 and 13 differ.
            if (std::abs(rgba[i + c] - other.rgba[i + c]) > tolerance) {
                ++count;
                // Counts a pixel once, however many channels differ.
                break;
            }
        }
    }
    return count;
}

int Picture::pixelsOtherThan(engine::Color4B colour, int tolerance) const {
    const uint8_t want[3] = {colour.r, colour.g, colour.b};
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(rgba[i + c] - want[c]) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace testsupport
