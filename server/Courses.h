#pragma once
// The track catalogue the game ships ("res/data/tracks.plist"), read once at start: which
// track ids exist and each track's map record, against which uploaded runs are checked.
// Read-only after construction; any thread.

#include <map>
#include <string>

#include "engine/base/Value.h"

namespace server {

class Courses {
public:
    /// Reads the catalogue file; throws std::runtime_error when it has no track list.
    explicit Courses(const std::string& tracksPlist);
    /// A catalogue of given records (tests).
    explicit Courses(std::map<int, engine::ValueMap> records) : records_(std::move(records)) {}

    bool has(int trackId) const { return records_.count(trackId) != 0; }
    /// The track's whole catalogue entry ("map", "laps", ...); nullptr for an unknown id.
    const engine::ValueMap* track(int trackId) const;
    const std::map<int, engine::ValueMap>& all() const { return records_; }

private:
    std::map<int, engine::ValueMap> records_;  // by the track's server id
};

}  // namespace server
