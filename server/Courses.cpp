#include "server/Courses.h"

#include <stdexcept>

#include "engine/base/Plist.h"

namespace server {

Courses::Courses(const std::string& tracksPlist) {
    const engine::ValueMap root = engine::plist::readMapFile(tracksPlist);
    const auto list = root.find("list");
    if (list == root.end() || list->second.getType() != engine::Value::Type::Vector)
        throw std::runtime_error("no track list in " + tracksPlist);
    for (const engine::Value& entry : list->second.asValueVector()) {
        const engine::ValueMap& track = entry.asValueMap();
        const auto id = track.find("id_server");
        if (id == track.end() || id->second.asInt() < 1) continue;
        records_[id->second.asInt()] = track;
    }
    if (records_.empty()) throw std::runtime_error("no track with an id_server in " + tracksPlist);
}

const engine::ValueMap* Courses::track(int trackId) const {
    const auto it = records_.find(trackId);
    return it == records_.end() ? nullptr : &it->second;
}

}  // namespace server
