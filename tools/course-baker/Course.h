#pragma once
// A course as its source file describes it (docs/course-format.md) and the geometry derived
// from it: the trail's centre line sampled every few units with its width, the two edges, the
// finish line, the start, the ranges and the coins. Everything the picture and the map record
// hold comes from here, so the two cannot disagree.
//
// Coordinates are layout units with the origin at the bottom-left corner of the tile grid, y up.

#include <optional>
#include <string>
#include <vector>

#include "game/race/CourseRecord.h"

namespace coursebaker {

struct Vec {
    double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k};
}
double dot(Vec a, Vec b);
double cross(Vec a, Vec b);
double length(Vec a);
Vec normalized(Vec a);

constexpr double kTile = game::CourseRecord::kTileSize;

/// One line of the source: a control point of the centre line.
struct ControlPoint {
    Vec at;
    double width = 0;  // 0: the course's default
};

enum class Side { Left, Right };

struct RangeSpec {
    Vec near;  // projected on the centre line
    Side side = Side::Right;
};

struct IslandSpec {
    Vec at;
    double radius = 0;
};

struct CoinsSpec {
    Vec near;
    int count = 0;
    double offset = 0;  // to the right of the skiing direction
};

struct CourseSource {
    std::string file;
    int track = -1;    // index in the catalogue
    std::string name;  // folder of the tiles under img/Track/
    int columns = 0, rows = 0;
    double marginTop = 0, marginRight = 0;
    double width = 300;      // default trail width
    unsigned seed = 1;       // scenery
    double treeDensity = 1;  // 0 .. 1.5
    std::vector<ControlPoint> points;
    std::vector<RangeSpec> ranges;
    std::vector<CoinsSpec> coins;
    std::vector<IslandSpec> islands;
};

/// Reads a source file. On failure, nothing and `error` says "file:line: what".
std::optional<CourseSource> readSource(const std::string& path, std::string* error);

/// A point of the sampled centre line.
struct Sample {
    Vec at;
    Vec tangent;   // unit, skiing direction
    Vec normal;    // unit, to the right of the skiing direction
    double s = 0;  // arc length from the finish line
    double width = 0;
};

struct Range {
    Vec place;  // on the centre line
    double s = 0;
    Side side = Side::Right;
    Vec tangent, normal;
};

struct Coin {
    Vec at;
};

/// A clump of trees on a bank in a wide part of the trail, skied round; its outline runs
/// anticlockwise, so the trail lies to the right of it as of the edges.
struct Island {
    Vec at;
    double radius = 0;
    std::vector<Vec> outline;
};

struct Course {
    CourseSource source;
    double step = 0;                       // arc length between samples
    double length = 0;                     // of one lap
    std::vector<Sample> samples;           // a closed loop, samples[0] on the finish line
    std::vector<Vec> leftEdge, rightEdge;  // one per sample, in skiing order
    std::vector<Range> ranges;
    std::vector<Coin> coins;
    std::vector<Island> islands;
    Vec start;  // the skier's start, before the line
    Vec finishCentre;
    double finishWidth = 0, finishHeight = 0;
    double gridWidth() const { return source.columns * kTile; }
    double gridHeight() const { return source.rows * kTile; }
};

/// Samples the centre line and derives everything else; checks that the course can be skied
/// (no edge folds in a turn, no two parts of the trail touch, the trail stays on the grid,
/// the finish line crosses a straight running up or down, the ranges lie on the trail, the
/// islands lie inside the trail and off its centre line). On
/// failure, nothing and `error` says what and where.
std::optional<Course> buildCourse(const CourseSource& source, std::string* error);

/// The width of the lane past a range, narrow enough that every skier passes within 50
/// units of its place.
constexpr double kRangeLaneWidth = 120;
/// The least passage between an island and the trail's edge: the skier's bumper (80 units
/// across) with room to steer. A narrower gap is a wedge the skier sticks in.
constexpr double kIslandPassage = 120;
/// How far before the finish line the skier starts.
constexpr double kStartBeforeLine = 240;

}  // namespace coursebaker
