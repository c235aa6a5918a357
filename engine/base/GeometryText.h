#pragma once
// The text forms of points, sizes and rectangles that data files use:
//   point "{x, y}"   size "{w, h}"   rectangle "{{x, y}, {w, h}}"
// Numbers are decimal (sign, fraction and exponent allowed, "C" locale whatever the process's
// locale); spaces may stand around every number and brace. Anything else - a missing brace or
// comma, a number that does not parse or is not finite, text after the closing brace - gives
// no result. Any thread.

#include <optional>
#include <string_view>

#include "engine/base/Geometry.h"

namespace engine {

std::optional<Vec2> pointFromString(std::string_view text);
std::optional<Size> sizeFromString(std::string_view text);
std::optional<Rect> rectFromString(std::string_view text);

}  // namespace engine
