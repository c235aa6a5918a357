/*
 * Keeps the best run per track in memory and mirrors it to a property list. The constructor reads
 * the file into tracks_, passing each run through readRun(); offer() sends new runs through
 * runMap() and the same readRun(), so memory holds only what the file can give back. Changes made
 * by offer() and choose() end in save(), which builds a complete document and hands it to the I/O
 * worker. The race ghost set by setRaceGhost() is held in memory only and is not written.
 */
#include "game/state/OwnRuns.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/IoQueue.h"
#include "game/state/KeptFile.h"

namespace game {

namespace {

// Runs are held in nanoseconds and stored in milliseconds; runMap() divides by this and readRun()
// multiplies.
constexpr int64_t kNanosPerMilli = 1'000'000;

std::string filePath() {
    return engine::FileUtils::i().writablePath() + OwnRuns::kFileName;
}

// Tests the stored kind, not convertibility: a real or a string holding a number does not count.
bool isInteger(const engine::Value& v) {
    return v.getType() == engine::Value::Type::Integer;
}

bool finiteWithin(float v, float limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

}  // namespace

// The key is rebuilt from the number, so the string "42" and the integer 42 give the same key.
// Strings are limited to ten characters because the largest int, 2147483647, has ten digits; a
// ten-digit value above it, such as 9999999999, is refused by the range check below.
std::string trackKeyOf(const engine::ValueMap& track) {
    auto id = track.find("id_server");
    if (id == track.end()) return "";
    const engine::Value& v = id->second;
    if (v.getType() == engine::Value::Type::String) {
        const std::string& s = v.asStringRef();
        if (s.empty() || s.size() > 10) return "";
        for (char c : s) {
            if (c < '0' || c > '9') return "";
        }
    } else if (!isInteger(v)) {
        return "";
    }
    // The race reads the ghost under the id as an int: a larger one names no track.
    const int64_t number = v.asInt64();
    if (number < 0 || number > std::numeric_limits<int>::max()) return "";
    return std::to_string(number);
}

OwnRuns* OwnRuns::i() {
    return &engine::Singleton<OwnRuns>::get();
}

void OwnRuns::resetForTests() {
    // A write still queued could otherwise land after the next instance has read the older file.
    engine::IoQueue::i().waitIdle();
    engine::Singleton<OwnRuns>::resetForTests();
}

OwnRuns::OwnRuns() {
    const std::string path = filePath();
    if (!engine::FileUtils::isFileExist(path)) return;
    auto text = engine::FileUtils::readFile(path);
    auto root = text ? engine::plist::parseMap(*text, path) : std::nullopt;
    if (!root) {
        int error = 0;
        auto kept = keepAside(path, path + ".bad-", error);
        engine::log("[EE] Own runs unreadable; %s",
                    kept ? ("kept as " + *kept).c_str() : "could not be kept aside");
        return;
    }
    auto tracks = root->find("tracks");
    if (tracks == root->end() || tracks->second.getType() != engine::Value::Type::Map) return;
    for (const auto& [key, value] : tracks->second.asValueMap()) {
        if (value.getType() != engine::Value::Type::Map) {
            engine::log("[EE] Own run %s is not a dictionary; left out", key.c_str());
            continue;
        }
        const engine::ValueMap& map = value.asValueMap();
        Entry entry;
        auto chosen = map.find("chosen");
        entry.chosen = chosen != map.end() && chosen->second.getType() == engine::Value::Type::Boolean &&
                       chosen->second.asBool();
        std::string why;
        entry.hasRun = readRun(map, entry.run, why);
        if (!entry.hasRun) {
            engine::log("[EE] Own run %s %s; left out", key.c_str(), why.c_str());
            // The entry stays without a run, which the lookups treat as absent and save() skips.
            // Clearing the flag keeps a run offered later from starting out as chosen.
            entry.chosen = false;
        }
        tracks_[key] = std::move(entry);
    }
}

// Fills run as it goes, so after false it may be partly filled and must not be used. On failure
// why receives a phrase that completes the log line "Own run <key> ...".
bool OwnRuns::readRun(const engine::ValueMap& map, Run& run, std::string& why) {
    auto time = map.find("time");
    if (time == map.end() || !isInteger(time->second)) {
        why = "has no integer \"time\"";
        return false;
    }
    const int64_t ms = time->second.asInt64();
    if (ms <= 0 || ms > kMaxTime) {
        why = "has a \"time\" out of range";
        return false;
    }
    run.time = ms * kNanosPerMilli;

    run.splits.clear();
    auto splits = map.find("splits");
    if (splits != map.end()) {
        const engine::ValueVector& list = splits->second.asValueVector();
        if (splits->second.getType() != engine::Value::Type::Vector || list.size() > kMaxSplits) {
            why = "has bad \"splits\"";
            return false;
        }
        // Starting from 0 refuses negative splits. Equal neighbours pass, and so does a last split
        // equal to the time.
        int64_t last = 0;
        for (const engine::Value& v : list) {
            if (!isInteger(v) || v.asInt64() < last || v.asInt64() > ms) {
                why = "has \"splits\" out of order or range";
                return false;
            }
            last = v.asInt64();
            run.splits.push_back(last * kNanosPerMilli);
        }
    }

    auto ghost = map.find("ghost");
    if (ghost == map.end() || ghost->second.getType() != engine::Value::Type::Vector ||
        ghost->second.asValueVector().empty() || ghost->second.asValueVector().size() > kMaxSamples) {
        why = "has no \"ghost\" of 1 to " + std::to_string(kMaxSamples) + " samples";
        return false;
    }
    run.path = GhostPath::create(ghost->second.asValueVector());
    for (const GhostPoint& p : run.path.points) {
        // The value test is written as a negated range so that a NaN, which fails both
        // comparisons, is refused too.
        if (!finiteWithin(p.x, kMaxCoordinate) || !finiteWithin(p.y, kMaxCoordinate) ||
            !finiteWithin(p.angle, 1000.0f) || !(p.value >= 0.0f && p.value <= 1.0f)) {
            why = "has a ghost sample out of range";
            return false;
        }
    }
    return true;
}

// Division drops the fraction of a millisecond: 61,234,567,890 ns is written as 61234 and reads
// back as 61,234,000,000 ns. "chosen" belongs to the entry, not the run, so save() adds it.
engine::ValueMap OwnRuns::runMap(const Run& run) {
    engine::ValueMap map;
    map["time"] = engine::Value(static_cast<int64_t>(run.time / kNanosPerMilli));
    engine::ValueVector splits;
    for (int64_t s : run.splits) splits.emplace_back(static_cast<int64_t>(s / kNanosPerMilli));
    map["splits"] = engine::Value(std::move(splits));
    map["ghost"] = engine::Value(run.path.asValueVector());
    return map;
}

const OwnRuns::Run* OwnRuns::best(const std::string& key) {
    auto it = tracks_.find(key);
    return it != tracks_.end() && it->second.hasRun ? &it->second.run : nullptr;
}

bool OwnRuns::offer(const std::string& key, Run run) {
    // Cheap limits come first, before the run is converted to its dictionary form and back.
    if (key.empty() || run.path.empty() || run.time <= 0 || run.time > kMaxTime * kNanosPerMilli ||
        run.path.size() > kMaxSamples || run.splits.size() > kMaxSplits) {
        return false;
    }
    // What is written must read back: the file keeps milliseconds, so the run is kept as the
    // file will give it back.
    std::string why;
    Run checked;
    // Also catches what the limits above let through, such as a time under one millisecond, which
    // becomes 0 here and is refused.
    if (!readRun(runMap(run), checked, why)) {
        engine::log("[EE] Own run %s %s; not kept", key.c_str(), why.c_str());
        return false;
    }
    // Looked up only after the checks, so a refused run leaves no empty entry behind.
    Entry& entry = tracks_[key];
    // Both times are whole milliseconds, so a gain within the same millisecond counts as a tie and
    // the earlier run stays. A replacement leaves the player's choice as it was.
    if (entry.hasRun && entry.run.time <= checked.time) return false;
    entry.run = std::move(checked);
    entry.hasRun = true;
    save();
    return true;
}

bool OwnRuns::isChosen(const std::string& key) {
    auto it = tracks_.find(key);
    return it != tracks_.end() && it->second.hasRun && it->second.chosen;
}

void OwnRuns::choose(const std::string& key, bool chosen) {
    auto it = tracks_.find(key);
    // A track without a run cannot be chosen, and an unchanged choice causes no write.
    if (it == tracks_.end() || !it->second.hasRun || it->second.chosen == chosen) return;
    it->second.chosen = chosen;
    save();
}

void OwnRuns::setRaceGhost(const std::string& key, bool own) {
    raceKey_ = key;
    raceOwn_ = own;
}

// The run is looked up at each call, not remembered by setRaceGhost(): once offer() has kept a
// faster run on this track, the splits are that run's.
const std::vector<int64_t>* OwnRuns::raceGhostSplits(const std::string& key) {
    if (!raceOwn_ || key.empty() || key != raceKey_) return nullptr;
    const Run* run = best(key);
    return run ? &run->splits : nullptr;
}

void OwnRuns::save() {
    engine::ValueMap tracks;
    for (const auto& [key, entry] : tracks_) {
        if (!entry.hasRun) continue;
        engine::ValueMap map = runMap(entry.run);
        map["chosen"] = engine::Value(entry.chosen);
        tracks[key] = engine::Value(std::move(map));
    }
    engine::ValueMap root;
    root["tracks"] = engine::Value(std::move(tracks));
    // The task owns its document and path, so later changes to tracks_ on the main thread do not
    // reach a write in progress.
    engine::IoQueue::i().post([copy = engine::Value(std::move(root)), path = filePath()] {
        (void)engine::plist::writeFile(copy, path);  // a failure is logged by the writer
    });
}

}  // namespace game
