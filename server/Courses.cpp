/*
 * Loads the track catalogue into courses keyed by server id and answers whether a skier's step
 * crosses a border. The constructor reads each usable track, builds a BorderGrid from its record
 * and stores both together, then takes the top speed from the settings file in the same folder.
 * BorderGrid files border segments under square cells, and crosses looks up the cells around a
 * step before doing the exact test.
 */
#include "server/Courses.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/base/Plist.h"

namespace server {

namespace {

// Positive when b lies to one side of the line from o through a, negative on the other, 0 on the
// line.
double cross(engine::Vec2 o, engine::Vec2 a, engine::Vec2 b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}

// The segments meet at a point inside both (touching an end counts).
bool meet(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d) {
    // Each segment's ends must lie on different sides of the other's line. For (0,0)-(2,2) against
    // (0,2)-(2,0) the values are -4, 4, 4, -4, so they meet. A step of no length has d1 == d2 and
    // never counts as a crossing.
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)) &&
           !(d1 == 0 && d2 == 0);  // collinear pieces do not cross
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

BorderGrid::BorderGrid(const game::CourseRecord& course) {
    for (const auto& border : course.borders)
        for (size_t i = 1; i < border.size(); ++i) segments_.emplace_back(border[i - 1], border[i]);
    for (size_t s = 0; s < segments_.size(); ++s) {
        const auto [a, b] = segments_[s];
        // A segment is filed under all cells of its bounding box. A step searches its own box the
        // same way, so the cell holding a meeting point is in both.
        for (long cx = cellOf(std::min(a.x, b.x)); cx <= cellOf(std::max(a.x, b.x)); ++cx)
            for (long cy = cellOf(std::min(a.y, b.y)); cy <= cellOf(std::max(a.y, b.y)); ++cy)
                cells_[{cx, cy}].push_back(s);
    }
}

long BorderGrid::cellOf(float v) const {
    // floor, not a plain cast: -10 belongs to cell -1, while a cast would put it in cell 0 with
    // +10.
    return static_cast<long>(std::floor(v / kCell));
}

bool BorderGrid::crosses(engine::Vec2 a, engine::Vec2 b) const {
    for (long cx = cellOf(std::min(a.x, b.x)); cx <= cellOf(std::max(a.x, b.x)); ++cx)
        for (long cy = cellOf(std::min(a.y, b.y)); cy <= cellOf(std::max(a.y, b.y)); ++cy) {
            const auto it = cells_.find({cx, cy});
            if (it == cells_.end()) continue;
            for (size_t s : it->second)
                if (meet(a, b, segments_[s].first, segments_[s].second)) return true;
        }
    return false;
}

Courses::Courses(const std::string& tracksPlist) {
    const engine::ValueMap root = engine::plist::readMapFile(tracksPlist);
    const auto list = root.find("list");
    if (list == root.end() || list->second.getType() != engine::Value::Type::Vector)
        throw std::runtime_error("no track list in " + tracksPlist);
    for (const engine::Value& entry : list->second.asValueVector()) {
        const engine::ValueMap& track = entry.asValueMap();
        const auto id = track.find("id_server");
        const auto map = track.find("map");
        // Entries without a map or a positive server id are skipped, but a map that breaks the
        // record's rules stops the start.
        if (id == track.end() || id->second.asInt() < 1 || map == track.end()) continue;
        std::string error;
        auto record = game::CourseRecord::read(map->second.asValueMap(), &error);
        if (!record)
            throw std::runtime_error("track " + id->second.asString() + " of " + tracksPlist + ": " + error);
        BorderGrid grid(*record);
        // emplace keeps the first course if an id appears twice.
        courses_.emplace(id->second.asInt(), Course{std::move(*record), std::move(grid)});
    }
    if (courses_.empty()) throw std::runtime_error("no track with a course in " + tracksPlist);

    const engine::ValueMap user = engine::plist::readMapFile(folderOf(tracksPlist) + "user.plist");
    const auto simulator = user.find("simulator");
    if (simulator != user.end()) {
        const engine::ValueMap& s = simulator->second.asValueMap();
        const auto speed = s.find("speed_forw_max");
        if (speed != s.end() && speed->second.asFloat() > 0) topSpeed_ = speed->second.asFloat();
    }
}

const Course* Courses::course(int trackId) const {
    const auto it = courses_.find(trackId);
    return it == courses_.end() ? nullptr : &it->second;
}

}  // namespace server
