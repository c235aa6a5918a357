#pragma once
// The track catalogue the game ships ("res/data/tracks.plist"), read once at start: which
// track ids exist, each track's course (game::CourseRecord, checked as the game checks it) with
// its borders indexed for the run check, and the fastest a skier can go ("speed_forw_max" of
// the "simulator" in the "user.plist" beside the catalogue).
// Read-only after construction; any thread.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/race/CourseRecord.h"

namespace server {

/// The border segments of a course in square cells, so that a step of the skier meets only
/// the few segments near it.
class BorderGrid {
public:
    explicit BorderGrid(const game::CourseRecord& course);
    /// True when the segment a-b crosses a border.
    bool crosses(engine::Vec2 a, engine::Vec2 b) const;

private:
    static constexpr float kCell = 200;
    long cellOf(float v) const;
    std::map<std::pair<long, long>, std::vector<size_t>> cells_;
    std::vector<std::pair<engine::Vec2, engine::Vec2>> segments_;
};

struct Course {
    game::CourseRecord record;
    BorderGrid borders;
};

class Courses {
public:
    /// Reads the catalogue and the skier's settings beside it; throws std::runtime_error when
    /// the catalogue has no track or a course breaks the record's rules.
    explicit Courses(const std::string& tracksPlist);

    bool has(int trackId) const { return courses_.count(trackId) != 0; }
    /// The track's course; nullptr for an unknown id.
    const Course* course(int trackId) const;
    const std::map<int, Course>& all() const { return courses_; }
    /// Layout units per second at full push, the fastest character's top speed.
    float topSpeed() const { return topSpeed_; }

private:
    std::map<int, Course> courses_;  // by the track's server id
    float topSpeed_ = 600;
};

}  // namespace server
