#pragma once
// Pictures as tests compare them: RGBA pixels read from a PNG file or a surface, and the
// number of pixels in which two pictures differ by more than a tolerance per channel.
//
//   auto shot = testsupport::Picture::load(file);
//   ASSERT_TRUE(shot);
//   EXPECT_EQ(shot->differingPixels(reference), 0);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

struct SDL_Surface;

namespace testsupport {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  ///< width × height pixels, rows top down, 4 bytes each

    /// The PNG file's pixels, or nothing when it cannot be read.
    static std::optional<Picture> load(const std::string& file);
    /// A copy of the surface's pixels (any format), or nothing when SDL cannot convert it.
    static std::optional<Picture> of(SDL_Surface* surface);

    engine::Color4B at(int x, int y) const;
    /// Pixels where some channel differs by more than tolerance; every pixel when the sizes
    /// differ.
    int differingPixels(const Picture& other, int tolerance = 0) const;
    /// Pixels not within tolerance of colour (alpha ignored).
    int pixelsOtherThan(engine::Color4B colour, int tolerance = 0) const;
};

}  // namespace testsupport
