#pragma once
// The course of a track: its map record (the dictionary under the key "map" of a track of
// res/data/tracks.plist) read into values, checked, and written back. The one place that knows
// the record's keys, the tile size and what a course may hold. The tile baker writes records
// with it; the race, its tests, the content tests and the server's run check read them with it.
//
// The record (all coordinates in layout units, origin at the grid's bottom-left corner, x to the
// right, y up; points "{x, y}", sizes "{w, h}", rectangles "{{x, y}, {w, h}}", see
// engine/base/GeometryText.h):
//   "path"          prefix of the tile files under res/ (optional, empty by default); tile k
//                   (k = column + row × columns, rows counted from the top) is "<path>map_<k>"
//   "tiles_size"    columns and rows, each a number from 1 to kMaxGridSide (truncated)
//   "start_sprite"  centre of the start marker (optional, the origin by default)
//   "borders"       list of lists of points: each an open polyline of the course's edge
//   "bonuses"       optional list of {"type", "position", "radius", "value"}
//   "margin_top", "margin_right"  parts of the top row and right column the view never shows,
//                   each from 0 to less than a tile (optional, 0 by default)
//   "center"        the skier's start position and the map's reset point
//   "shoot_places"  the shooting ranges, at least one
//   "route"         the way points of the wrong-way check, at least two different ones
//   "finish_line"   the start/finish line's rectangle, of positive width and height
//
// What a course may hold, checked by read() before anything uses it (a race builds physics
// from it, and the server reads what any client uploads):
// - the grid: whole numbers of columns and rows from 1 to kMaxGridSide;
// - the path: no "..", no absolute path, no backslash (the tiles stay inside res/);
// - every point, the finish line and the bonuses within the grid plus kPointMargin on every
//   side; the centre and the shooting places on the grid itself;
// - at most kMaxBorders borders, kMaxBorderPoints points in one border and kMaxSegments
//   segments in all borders; kMaxRoutePoints route points, kMaxShootPlaces places and
//   kMaxBonuses bonuses;
// - a bonus's "type" a whole number from 0 to kMaxBonusType, its "radius" above 0 and at most
//   a tile, its "value" from 0 to kMaxBonusValue.
// Repeated points are dropped: a point of a border or of the route that lies within kSamePoint
// of the one before it, and a border equal to one before it (after its own repeats are
// dropped); a border left with fewer than two points is dropped too. Every number is checked
// before it is converted to an integer.
//
// Failure: read() gives no record and one line naming the key and what is wrong with it, for
// the caller's "[EE]". Plain values, any thread (but findWrongTile).

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace game {

struct CourseBonus {
    int type = 0;  ///< selects the layout "csd/Track/Bonus/TrackBonus<type>.csb"
    engine::Vec2 position;
    float radius = 0;
    float value = 0;
};

struct CourseRecord {
    // --- keys ---------------------------------------------------------------------------------
    static constexpr const char* kPath = "path";
    static constexpr const char* kTilesSize = "tiles_size";
    static constexpr const char* kStartSprite = "start_sprite";
    static constexpr const char* kBorders = "borders";
    static constexpr const char* kBonuses = "bonuses";
    static constexpr const char* kMarginTop = "margin_top";
    static constexpr const char* kMarginRight = "margin_right";
    static constexpr const char* kCenter = "center";
    static constexpr const char* kShootPlaces = "shoot_places";
    static constexpr const char* kRoute = "route";
    static constexpr const char* kFinishLine = "finish_line";
    static constexpr const char* kBonusType = "type";
    static constexpr const char* kBonusPosition = "position";
    static constexpr const char* kBonusRadius = "radius";
    static constexpr const char* kBonusValue = "value";

    // --- sizes and limits ---------------------------------------------------------------------
    static constexpr float kTileSize = 320;  ///< layout units, both ways, of every tile image
    static constexpr int kMaxGridSide = 64;  ///< columns, rows
    static constexpr float kPointMargin = kTileSize;
    static constexpr float kSamePoint = 1;  ///< layout units
    static constexpr size_t kMaxBorders = 256;
    static constexpr size_t kMaxBorderPoints = 4096;
    static constexpr size_t kMaxSegments = 16384;
    static constexpr size_t kMaxRoutePoints = 4096;
    static constexpr size_t kMaxShootPlaces = 64;
    static constexpr size_t kMaxBonuses = 1024;
    static constexpr int kMaxBonusType = 999;
    static constexpr float kMaxBonusValue = 1000;

    // --- the course ---------------------------------------------------------------------------
    std::string path;
    int columns = 0;
    int rows = 0;
    engine::Vec2 startSprite;
    std::vector<std::vector<engine::Vec2>> borders;
    std::vector<CourseBonus> bonuses;
    float marginTop = 0;
    float marginRight = 0;
    engine::Vec2 center;
    std::vector<engine::Vec2> shootPlaces;
    std::vector<engine::Vec2> route;
    engine::Rect finishLine;

    /// The grid's size: columns × kTileSize by rows × kTileSize.
    engine::Size gridSize() const;
    /// The part of the grid the view may show: the grid less the right and top margins.
    engine::Size extent() const;
    /// The file of tile k of a course with the path: "<path>map_<k>".
    static std::string tileFile(const std::string& path, int k);

    /// The course of a map record, checked (see the top of this file); nothing when it breaks a
    /// rule, and then *error (when given) names the key and the fault.
    static std::optional<CourseRecord> read(const engine::ValueMap& record, std::string* error);
    /// The map record of this course, in the text forms read() reads back to the same values.
    engine::ValueMap write() const;

    /// The first tile whose file (found through FileUtils' search paths) declares another size
    /// than kTileSize × kTileSize in its header, named with its size; nothing when every tile
    /// found is the right size (a missing tile shows as missing, it is not refused here).
    /// Main thread (FileUtils' search paths); reads the start of every tile file.
    std::optional<std::string> findWrongTile() const;
};

}  // namespace game
