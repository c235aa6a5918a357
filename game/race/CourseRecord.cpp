/*
 * Turns a course dictionary into a checked CourseRecord and back, and checks the tile pictures
 * found on disk. read() lets a Reader fill the course field by field; the first fault is kept as
 * text, and the half-filled course is then thrown away. The grid has to come first, because the
 * bounds of the points derive from it. findWrongTile() is a separate step that needs a course with
 * its path and grid set, and it reads files, while read() works on the dictionary alone.
 */
#include "game/race/CourseRecord.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/GeometryText.h"
#include "engine/base/ImageHeader.h"

namespace game {

using engine::Rect;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;

namespace {

// Reads one record; the first fault it meets is kept and every later step is skipped.
class Reader {
public:
    // Both arguments are held by reference and must outlive the Reader. The course is written to
    // while reading goes on, so after a fault it is only partly filled.
    Reader(const ValueMap& record, CourseRecord& out) : record_(record), out_(out) {}

    bool failed() const { return !fault_.empty(); }
    const std::string& fault() const { return fault_; }

    // Calls after the first change nothing, so the message names the earliest fault in reading
    // order, not a later one that may follow from it.
    void fail(const char* key, const std::string& what) {
        if (!failed()) fault_ = "\"" + std::string(key) + "\" " + what;
    }

    const Value* find(const char* key) const {
        auto it = record_.find(key);
        return it == record_.end() ? nullptr : &it->second;
    }

    // A record without a path keeps the default one. A path that is present must be relative, use
    // forward slashes and stay below the game's folder.
    void readPath() {
        const Value* v = find(CourseRecord::kPath);
        if (!v) return;
        const std::string& path = v->asStringRef();
        if (v->getType() != Value::Type::String) return fail(CourseRecord::kPath, "is not a text");
        if (!path.empty() && path.front() == '/') return fail(CourseRecord::kPath, "is an absolute path");
        if (path.find('\\') != std::string::npos) return fail(CourseRecord::kPath, "holds a backslash");
        // The added slashes make ".." match only as a whole folder name: "a/../b" becomes
        // "/a/../b/" and is refused, as is a bare "..", while "a..b" passes.
        if (("/" + path + "/").find("/../") != std::string::npos)
            return fail(CourseRecord::kPath, "climbs out of the game's folder with \"..\"");
        out_.path = path;
    }

    void readGrid() {
        const Value* v = find(CourseRecord::kTilesSize);
        const auto size = v ? engine::sizeFromString(v->asStringRef()) : std::nullopt;
        if (!size) return fail(CourseRecord::kTilesSize, "is missing or not a size");
        const float most = CourseRecord::kMaxGridSide + 1;  // below: truncated to at most the side
        // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
        // too. It also has to precede the casts below, since converting an out-of-range float to
        // int is undefined.
        if (!(size->width >= 1 && size->width < most && size->height >= 1 && size->height < most))
            return fail(CourseRecord::kTilesSize,
                        "needs 1 to " + std::to_string(CourseRecord::kMaxGridSide) + " columns and rows");
        // Fractions are dropped: a width of 3.7 gives 3 columns, and half a column above the
        // largest side still gives the largest side.
        out_.columns = static_cast<int>(size->width);
        out_.rows = static_cast<int>(size->height);
    }

    // A missing margin means none. The result is also 0 once any fault is known, which does no
    // harm as read() then discards the course.
    float readMargin(const char* key) {
        const Value* v = find(key);
        if (!v) return 0;
        const double margin = v->asDouble();
        if (!(margin >= 0 && margin < CourseRecord::kTileSize))
            fail(key, "must be from 0 to less than a tile");
        return failed() ? 0 : static_cast<float>(margin);
    }

    /// A point of the grid plus the margin (or of the grid itself, onGrid).
    bool inBounds(Vec2 p, bool onGrid) const {
        // Relies on readGrid() having set the columns and rows. Points on the edge itself count as
        // inside, and the course's own top and right margins play no part here.
        const engine::Size grid = out_.gridSize();
        const float m = onGrid ? 0 : CourseRecord::kPointMargin;
        return p.x >= -m && p.y >= -m && p.x <= grid.width + m && p.y <= grid.height + m;
    }

    /// The point v, in bounds; false (and the fault) otherwise. (A plain out value: GCC takes
    /// an optional point for uninitialised.)
    bool point(const char* key, const Value& v, bool onGrid, Vec2* out) {
        const std::string_view text = v.asStringRef();
        if (!engine::pointFromString(text)) {
            fail(key, "holds something that is not a point");
            return false;
        }
        const Vec2 p = *engine::pointFromString(text);
        if (!inBounds(p, onGrid)) {
            fail(key, onGrid ? "holds a point off the grid" : "holds a point far off the grid");
            return false;
        }
        *out = p;
        return true;
    }

    // Only absence is forgiven, leaving a default point; a value that is present but malformed or
    // out of bounds is still a fault.
    Vec2 optionalPoint(const char* key) {
        const Value* v = find(key);
        Vec2 p;
        if (v) point(key, *v, false, &p);
        return p;
    }

    // The length is checked before the caller walks the entries, so an oversized list costs no
    // parsing. The pointer leads into the record and is valid as long as that is unchanged.
    const ValueVector* list(const char* key, size_t most) {
        const Value* v = find(key);
        if (!v || v->getType() != Value::Type::Vector) {
            fail(key, "is missing or not a list");
            return nullptr;
        }
        if (v->asValueVector().size() > most) {
            fail(key, "holds more than " + std::to_string(most) + " entries");
            return nullptr;
        }
        return &v->asValueVector();
    }

    /// The points of a polyline, each one that repeats the one before it dropped.
    std::vector<Vec2> polyline(const char* key, const ValueVector& list, bool onGrid) {
        std::vector<Vec2> points;
        for (const Value& entry : list) {
            Vec2 p;
            // The empty result is not itself a sign of failure, as an empty list gives the same;
            // callers have to ask failed().
            if (!point(key, entry, onGrid, &p)) return {};
            // Distance is measured from the last point kept, not the last one read, so small steps
            // still add up. With s for kSamePoint, points at 0, 0.6s and 1.2s along a line keep
            // the first and the third.
            if (points.empty() || points.back().distance(p) >= CourseRecord::kSamePoint) points.push_back(p);
        }
        return points;
    }

    void readBorders() {
        const ValueVector* borders = list(CourseRecord::kBorders, CourseRecord::kMaxBorders);
        if (!borders) return;
        size_t segments = 0;
        for (const Value& line : *borders) {
            if (line.getType() != Value::Type::Vector)
                return fail(CourseRecord::kBorders, "holds a border that is not a list");
            // This limit counts the points as listed, before repeated ones are dropped.
            if (line.asValueVector().size() > CourseRecord::kMaxBorderPoints)
                return fail(CourseRecord::kBorders, "holds a border of more than " +
                                                        std::to_string(CourseRecord::kMaxBorderPoints) +
                                                        " points");
            std::vector<Vec2> points = polyline(CourseRecord::kBorders, line.asValueVector(), false);
            if (failed()) return;
            // A border that shrinks to fewer than two points has no segment to build, and one
            // equal to an earlier border adds nothing; both are skipped without a fault. Equality
            // goes point by point in order, so the same line listed backwards is kept.
            if (points.size() < 2 ||
                std::find(out_.borders.begin(), out_.borders.end(), points) != out_.borders.end())
                continue;
            // A line of 5 points has 4 segments. The sum runs over all the borders kept, so many
            // short borders can reach the limit as well as a few long ones.
            segments += points.size() - 1;
            if (segments > CourseRecord::kMaxSegments)
                return fail(CourseRecord::kBorders,
                            "holds more than " + std::to_string(CourseRecord::kMaxSegments) + " segments");
            out_.borders.push_back(std::move(points));
        }
    }

    void readRoute() {
        const ValueVector* route = list(CourseRecord::kRoute, CourseRecord::kMaxRoutePoints);
        if (!route) return;
        out_.route = polyline(CourseRecord::kRoute, *route, false);
        // The count is taken after repeats are dropped, so a route that lists one point twice is
        // refused.
        if (!failed() && out_.route.size() < 2)
            fail(CourseRecord::kRoute, "needs at least two different points");
    }

    void readShootPlaces() {
        const ValueVector* places = list(CourseRecord::kShootPlaces, CourseRecord::kMaxShootPlaces);
        if (!places) return;
        for (const Value& entry : *places) {
            Vec2 p;
            // Shooting places must lie on the grid itself, without the extra margin that borders
            // and the route are allowed. Repeated places are kept.
            if (!point(CourseRecord::kShootPlaces, entry, true, &p)) return;
            out_.shootPlaces.push_back(p);
        }
        if (out_.shootPlaces.empty()) fail(CourseRecord::kShootPlaces, "needs at least one place");
    }

    void readCenter() {
        const Value* v = find(CourseRecord::kCenter);
        if (!v) return fail(CourseRecord::kCenter, "is missing");
        // The returned flag can be ignored: a bad point has already recorded its fault, and read()
        // checks for that at the end.
        point(CourseRecord::kCenter, *v, true, &out_.center);
    }

    void readFinishLine() {
        const Value* v = find(CourseRecord::kFinishLine);
        const auto rect = v ? engine::rectFromString(v->asStringRef()) : std::nullopt;
        if (!rect) return fail(CourseRecord::kFinishLine, "is missing or not a rectangle");
        if (!(rect->size.width > 0 && rect->size.height > 0))
            return fail(CourseRecord::kFinishLine, "needs a positive width and height");
        // Checking two opposite corners is enough, because the size is known to be positive here
        // and the allowed area is itself an upright rectangle.
        if (!inBounds(rect->origin, false) || !inBounds(Vec2(rect->maxX(), rect->maxY()), false))
            return fail(CourseRecord::kFinishLine, "lies far off the grid");
        out_.finishLine = *rect;
    }

    void readBonuses() {
        const Value* v = find(CourseRecord::kBonuses);
        if (!v || v->getType() != Value::Type::Vector) return;  // a course without bonuses
        // The type is already known to be a list, so this call serves to apply the limit on its
        // length.
        const ValueVector* bonuses = list(CourseRecord::kBonuses, CourseRecord::kMaxBonuses);
        if (!bonuses) return;
        for (const Value& entry : *bonuses) {
            if (entry.getType() != Value::Type::Map)
                return fail(CourseRecord::kBonuses, "holds an entry that is not a dictionary");
            std::optional<CourseBonus> bonus = readBonus(entry.asValueMap());
            if (!bonus) return;
            out_.bonuses.push_back(*bonus);
        }
    }

    // Returns nothing after a fault, which makes readBonuses() stop at the first bad entry.
    std::optional<CourseBonus> readBonus(const ValueMap& entry) {
        auto number = [&entry](const char* key) {
            auto it = entry.find(key);
            // A missing number reads as 0. That is an accepted type and value, but not an accepted
            // radius, so in effect the radius is required and the other two are optional.
            return it == entry.end() ? 0.0 : it->second.asDouble();
        };
        const double type = number(CourseRecord::kBonusType);
        const double radius = number(CourseRecord::kBonusRadius);
        const double value = number(CourseRecord::kBonusValue);
        auto position = entry.find(CourseRecord::kBonusPosition);
        CourseBonus bonus;
        // The range and whole-number tests come before the cast to int below, which would
        // otherwise turn a type of 2.5 into 2 without a word.
        if (!(type >= 0 && type <= CourseRecord::kMaxBonusType && type == std::floor(type))) {
            fail(CourseRecord::kBonuses, "holds a \"type\" that is not a whole number from 0 to " +
                                             std::to_string(CourseRecord::kMaxBonusType));
        } else if (!(radius > 0 && radius <= CourseRecord::kTileSize)) {
            fail(CourseRecord::kBonuses, "holds a \"radius\" that is not above 0 and at most a tile");
        } else if (!(value >= 0 && value <= CourseRecord::kMaxBonusValue)) {
            fail(CourseRecord::kBonuses, "holds a \"value\" that is not from 0 to " +
                                             engine::formatNumber(CourseRecord::kMaxBonusValue));
        } else if (position == entry.end()) {
            fail(CourseRecord::kBonuses, "holds an entry without a \"position\"");
        } else {
            point(CourseRecord::kBonuses, position->second, false, &bonus.position);
        }
        // Covers both the checks above and a position that point() refused.
        if (failed()) return std::nullopt;
        bonus.type = static_cast<int>(type);
        bonus.radius = static_cast<float>(radius);
        bonus.value = static_cast<float>(value);
        return bonus;
    }

private:
    const ValueMap& record_;
    CourseRecord& out_;
    std::string fault_;
};

// Gives the text form "{x, y}", the numbers formatted by Value.
Value pointText(Vec2 p) {
    return Value("{" + Value(p.x).asString() + ", " + Value(p.y).asString() + "}");
}

ValueVector pointsText(const std::vector<Vec2>& points) {
    ValueVector out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back(pointText(p));
    return out;
}

}  // namespace

// The full area of the tiles, margins included. Points are checked against this, not against
// extent().
engine::Size CourseRecord::gridSize() const {
    return engine::Size(static_cast<float>(columns) * kTileSize, static_cast<float>(rows) * kTileSize);
}

// The margins come off the right and the top only, so the origin stays put and coordinates need no
// shift. Three columns with a right margin of 10 give a width of three tiles less 10.
engine::Size CourseRecord::extent() const {
    const engine::Size grid = gridSize();
    return engine::Size(grid.width - marginRight, grid.height - marginTop);
}

// No separator is put in between, so a path that names a folder has to end in a slash: "maps/" and
// 7 give "maps/map_7".
std::string CourseRecord::tileFile(const std::string& path, int k) {
    return path + "map_" + std::to_string(k);
}

// Gives either a course that passed every check or nothing. On failure the fault goes to error if
// one was passed; on success error is left as it was.
std::optional<CourseRecord> CourseRecord::read(const ValueMap& record, std::string* error) {
    CourseRecord course;
    Reader reader(record, course);
    // The grid first: every point is checked against it.
    reader.readGrid();
    // Without a grid the bounds would be meaningless, and the points would be blamed for a fault
    // that lies in the grid.
    if (!reader.failed()) {
        reader.readPath();
        course.marginTop = reader.readMargin(kMarginTop);
        course.marginRight = reader.readMargin(kMarginRight);
        course.startSprite = reader.optionalPoint(kStartSprite);
        reader.readCenter();
        reader.readBorders();
        reader.readShootPlaces();
        reader.readRoute();
        reader.readFinishLine();
        reader.readBonuses();
    }
    if (reader.failed()) {
        if (error) *error = reader.fault();
        return std::nullopt;
    }
    return course;
}

// Returns a description of the first wrong tile, or nothing if none is found. Tiles are numbered
// from 0 to columns × rows - 1, so a grid of 4 by 3 looks for map_0 to map_11.
std::optional<std::string> CourseRecord::findWrongTile() const {
    const engine::FileUtils& files = engine::FileUtils::i();
    for (int k = 0; k < columns * rows; ++k) {
        const std::string name = tileFile(path, k);
        const std::string full = files.fullPathForFilename(name);
        // A tile without a file is not a fault here; only files that exist are checked.
        if (full.empty()) continue;
        std::string error;
        // Only the picture's header is consulted, so the size compared below is the one the file
        // declares.
        const std::optional<engine::ImageHeader> size = engine::readImageHeader(full, &error);
        const auto side = static_cast<uint32_t>(kTileSize);
        if (!size) return "tile \"" + name + "\" " + error;
        if (size->width != side || size->height != side)
            return "tile \"" + name + "\" declares " + std::to_string(size->width) + " x " +
                   std::to_string(size->height) + " pixels, not " + std::to_string(side) + " x " +
                   std::to_string(side);
    }
    return std::nullopt;
}

// Uses the same keys as read() but checks nothing itself. Optional entries are written even when
// the source had none, and points or borders that read() dropped do not come back, so the result
// can differ from the dictionary first read.
ValueMap CourseRecord::write() const {
    ValueMap map;
    map[kPath] = Value(path);
    map[kTilesSize] = Value("{" + std::to_string(columns) + ", " + std::to_string(rows) + "}");
    map[kStartSprite] = pointText(startSprite);
    map[kCenter] = pointText(center);
    map[kMarginTop] = Value(static_cast<double>(marginTop));
    map[kMarginRight] = Value(static_cast<double>(marginRight));
    ValueVector lines;
    for (const std::vector<Vec2>& border : borders) lines.emplace_back(pointsText(border));
    map[kBorders] = Value(std::move(lines));
    ValueVector bonusList;
    for (const CourseBonus& bonus : bonuses) {
        ValueMap b;
        b[kBonusType] = Value(bonus.type);
        b[kBonusPosition] = pointText(bonus.position);
        b[kBonusRadius] = Value(static_cast<double>(bonus.radius));
        b[kBonusValue] = Value(static_cast<double>(bonus.value));
        bonusList.emplace_back(std::move(b));
    }
    map[kBonuses] = Value(std::move(bonusList));
    map[kShootPlaces] = Value(pointsText(shootPlaces));
    map[kRoute] = Value(pointsText(route));
    // The rectangle nests two pairs, "{{x, y}, {width, height}}"; pointText() supplies the first
    // with its braces, and the second is put together by hand.
    map[kFinishLine] = Value("{" + pointText(finishLine.origin).asString() + ", {" +
                             Value(finishLine.size.width).asString() + ", " +
                             Value(finishLine.size.height).asString() + "}}");
    return map;
}

}  // namespace game
