#pragma once
// The course's picture: scenery placed from the course's geometry and its seed (trees off the
// trail, flags on the outside of turns, fences at the start and at the ranges, the ranges'
// decks), written as one SVG of the whole tile grid in the art direction's course style, then
// rasterised and cut into 320 x 320 tiles.

#include <string>

#include "tools/course-baker/Course.h"

namespace coursebaker {

/// The SVG text of the whole course (grid size, 1 unit = 1 pixel). `art` is the folder of the
/// course's pictures (content/img/Track), whose trees, flag, deck and snow it reuses. With
/// `overview`, the picture is drawn at 1/`overview` of its size with the route, its direction,
/// the ranges, the start and the finish line drawn over it.
/// Empty, with `error` set, when a picture of `art` cannot be read.
std::string courseSvg(const Course& course, const std::string& art, int overview, std::string* error);

/// Renders `svg` with the rsvg-convert program `rsvg` into `png`. False with `error` set on
/// failure.
bool render(const std::string& rsvg, const std::string& svg, const std::string& png, std::string* error);

/// Cuts the picture `png` (columns x rows tiles) into the files `folder`/map_<k>, k = column +
/// row x columns with row 0 at the top, written as PNG without an extension; removes any
/// other map_* file of the folder. The tiles share one palette of 256 colours made from the
/// whole picture. Uses several threads. False with `error` set on failure.
bool cutTiles(const std::string& png, int columns, int rows, const std::string& folder, std::string* error);

/// Rewrites the PNG file with a palette of 256 colours made from it (the overview pictures).
bool reducePalette(const std::string& png, std::string* error);

}  // namespace coursebaker
