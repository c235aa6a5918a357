/*
 * Loads two property lists on demand and hands out views of them. Each accessor calls loadOnce on
 * its own table first, so callers need no separate load step. The views point into the tables
 * instead of copying them, and missing numbers read as 0.
 */
#include "game/state/Database.h"

#include <cstdio>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Singleton.h"

namespace game {

namespace {

const char* const kTracksFile = "res/data/tracks.plist";
const char* const kShootFile = "res/data/shoot.plist";

void loadOnce(engine::ValueMap& target, const char* name) {
    // Emptiness is the only sign of "not loaded yet"; a filled table is not replaced here, so
    // views into it keep their entries.
    if (!target.empty()) return;
    const std::string path = engine::FileUtils::i().fullPathForFilename(name);
    // A missing file stays unreported here: the dictionary stays empty and is tried again at
    // the next call; the catalogue's users report the missing "list" themselves.
    if (path.empty()) return;
    target = engine::plist::readMapFile(path);
}

float floatEntry(const engine::ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0.0f : it->second.asFloat();
}

}  // namespace

float DbShootWindcorr::value(int wind) const {
    // Levels out of range are not clamped to the nearest end: 3 reads the entry "0", not "2".
    const int level = (wind >= -2 && wind <= 2) ? wind : 0;
    char key[8];
    std::snprintf(key, sizeof key, "%d", level);
    return floatEntry(*map_, key);
}

DbShootWindcorr DbShoot::wind_corr() const {
    const auto it = map_->find("wind_corr");
    if (it == map_->end()) {
        // Static because the returned view keeps only a pointer; a plain local map would be gone
        // once this function returns.
        static const engine::ValueMap kEmpty;
        return DbShootWindcorr(kEmpty);
    }
    // asValueMap gives a shared empty map for a value of another kind.
    return DbShootWindcorr(it->second.asValueMap());
}

float DbShoot::target_radius_to_width_2() const {
    return floatEntry(*map_, "target_radius_to_width_2");
}

Database* Database::i() {
    return &engine::Singleton<Database>::get();
}

const engine::ValueMap& Database::tracks() {
    loadOnce(tracks_, kTracksFile);
    return tracks_;
}

DbShoot Database::shoot() {
    loadOnce(shoot_, kShootFile);
    return DbShoot(shoot_);
}

const engine::ValueVector* Database::trackList() {
    const engine::ValueMap& root = tracks();
    const auto it = root.find("list");
    if (it == root.end()) {
        engine::logLine(
            "[EE] Internal data format error: tracks.plist don't contains key at path \"/list\".");
        return nullptr;
    }
    // The kind is checked before the conversion so that a wrong entry is logged, not mistaken for
    // an empty catalogue.
    if (it->second.getType() != engine::Value::Type::Vector) {
        engine::logLine(
            "[EE] Internal data format error: tracks.plist contains at path \"/list\" not a Vector.");
        return nullptr;
    }
    return &it->second.asValueVector();
}

void Database::resetForTests() {
    engine::Singleton<Database>::resetForTests();
}

}  // namespace game
