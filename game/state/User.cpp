/*
 * Reads, seeds, changes and saves the player's profile, a tree of property-list maps held by file_
 * and reached through profile_. Typed getters go through known(), which checks the kind, and
 * mostly inRange(), which clamps; both report a bad key once and leave the stored value alone.
 * Values a character lacks are seeded from the catalogue loaded at construction. Setters change
 * the map in memory and then call save(); for a player with a token, changes of experience, skill,
 * morale, coins and bought tracks are then pushed through ProfileSync. Progress methods work on
 * the selected character, so selectChar() decides whose values they touch.
 */
#include "game/state/User.h"

// Contents
//   0. Creation and loading    1. Typed access    2. Account    3. Characters    4. Progression
//   5. Defaults, tracks, ghosts, competition    6. Saving

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Singleton.h"
#include "engine/base/System.h"
#include "engine/platform/IoQueue.h"
#include "game/state/ProfileSync.h"

namespace game {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

constexpr const char* kProfileFile = "user.plist";
constexpr const char* kDefaultsFile = "res/data/user.plist";
constexpr const char* kCatalogueFile = "res/data/characters.plist";
constexpr const char* kSignedOutName = "Игрок";
constexpr const char* kDefaultCharName = "Player";
// Competition times are nanoseconds in memory and whole seconds in the profile; this converts both
// ways.
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Whole seconds that still fit in 64-bit nanoseconds.
constexpr int64_t kMaxSeconds = INT64_MAX / kNanosPerSecond;
// Training a skill takes this many steps per point the skill already has.
constexpr int kTrainingStepsPerPoint = 15;

// Callers add in 64 bits and narrow here, so a sum past the int range stops at its end: INT_MAX
// coins plus 1 stays INT_MAX instead of overflowing.
int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Null means absent. The pointer leads into the map, so it must not be used after the entry is
// erased.
const Value* find(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// A map entry of the map under key, created (replacing a value of another kind) when needed.
ValueMap& childMap(ValueMap& map, const std::string& key) {
    return map[key].asValueMap();
}

}  // namespace

// ---- 0. Creation and loading
// --------------------------------------------------------------------------------

// Never destroyed (only tests drop it): code running at exit may still read the profile, and
// queued writes hold only the save slot.
User* User::i() {
    return &engine::Singleton<User>::get();
}

void User::resetForTests() {
    // Queued writes are finished first, so that the next i() does not read the file while an
    // earlier write is still replacing it.
    engine::IoQueue::i().waitIdle();
    engine::Singleton<User>::resetForTests();
}

// profile_ is taken from file_.map(), and members are initialised in the order of their
// declaration, so file_ has to be declared before profile_.
User::User() : file_(engine::FileUtils::i().writablePath() + kProfileFile), profile_(file_.map()) {
    engine::FileUtils& files = engine::FileUtils::i();
    for (auto [name, map] : {std::pair{kDefaultsFile, &defaults_}, std::pair{kCatalogueFile, &catalogue_}}) {
        const std::string path = files.fullPathForFilename(name);
        // A missing list leaves its map empty and the game runs on the fallbacks in the getters:
        // getSpeedForwMax() gives 600, and a skill absent from the profile is seeded as 0.
        if (path.empty()) {
            engine::log("[EE] Can't read property list %s: no such file", name);
            continue;
        }
        *map = engine::plist::readMapFile(path);
    }
}

User::~User() = default;

// ---- 1. Typed access -------------------------------------------------------------------------

int User::getIntValue(const ValueMap& map, const std::string& key, int fallback) {
    const Value* v = find(map, key);
    return v ? v->asInt() : fallback;
}

float User::getFloatValue(const ValueMap& map, const std::string& key, float fallback) {
    const Value* v = find(map, key);
    return v ? v->asFloat() : fallback;
}

bool User::getBoolValue(const ValueMap& map, const std::string& key, bool fallback) {
    const Value* v = find(map, key);
    return v ? v->asBool() : fallback;
}

std::string User::getStringValue(const ValueMap& map, const std::string& key, const std::string& fallback) {
    const Value* v = find(map, key);
    return v ? v->asString() : fallback;
}

// The map must be part of the profile, since save() writes the profile and not the map it is
// given. Each call saves, so code that changes several keys writes them directly and saves once,
// as setCharParams() does.
void User::setValue(ValueMap& map, const std::string& key, int value) {
    map[key] = Value(value);
    save();
}

void User::setValue(ValueMap& map, const std::string& key, bool value) {
    map[key] = Value(value);
    save();
}

void User::setValue(ValueMap& map, const std::string& key, const std::string& value) {
    map[key] = Value(value);
    save();
}

// Without this overload a string literal would go to the bool one, because pointer to bool is a
// built-in conversion and is preferred to building a std::string. A null pointer is stored as an
// empty string.
void User::setValue(ValueMap& map, const std::string& key, const char* value) {
    setValue(map, key, std::string(value ? value : ""));
}

// ---- 1b. Checked reads of the profile's own keys ----------------------------------------------

namespace {

// The match is on the stored type, with no conversion: an integer under a boolean key is the wrong
// kind, even though asBool() could be called on it.
bool isKind(const Value& v, User::Kind kind) {
    switch (kind) {
        case User::Kind::Integer:
            return v.getType() == Value::Type::Integer;
        case User::Kind::Number:
            return v.isNumber();
        case User::Kind::Boolean:
            return v.getType() == Value::Type::Boolean;
        case User::Kind::String:
            return v.getType() == Value::Type::String;
        case User::Kind::Array:
            return v.getType() == Value::Type::Vector;
        case User::Kind::Dict:
            return v.getType() == Value::Type::Map;
    }
    return false;
}

const char* kindName(User::Kind kind) {
    switch (kind) {
        case User::Kind::Integer:
            return "an integer";
        case User::Kind::Number:
            return "a number";
        case User::Kind::Boolean:
            return "a boolean";
        case User::Kind::String:
            return "a string";
        case User::Kind::Array:
            return "an array";
        case User::Kind::Dict:
            return "a dictionary";
    }
    return "";
}

// What a value is, in the property list's own words.
const char* valueName(const Value& v) {
    // Float and Double share one name because a property list has a single real type. Null leaves
    // the switch and is called empty.
    switch (v.getType()) {
        case Value::Type::Integer:
            return "an integer";
        case Value::Type::Float:
        case Value::Type::Double:
            return "a real";
        case Value::Type::Boolean:
            return "a boolean";
        case Value::Type::String:
            return "a string";
        case Value::Type::Vector:
            return "an array";
        case Value::Type::Map:
            return "a dictionary";
        case Value::Type::Null:
            break;
    }
    return "empty";
}

}  // namespace

// Builds the path used in log lines: group "characters", id "2" and key "sp" give
// "characters/2/sp", while group "tracks" with no id and key "3" gives "tracks/3".
std::string User::KeyName::str() const {
    std::string name(group);
    if (!name.empty()) name += '/';
    if (id) name += *id + "/";
    name += key;
    return name;
}

// The path alone decides whether a line was already logged, not the text: a key reported for its
// kind is not reported again for its range while this User lives.
void User::reportOnce(const KeyName& name, const std::string& what) const {
    const std::string key = name.str();
    if (reported_.insert(key).second) engine::log("[EE] Profile key \"%s\" is %s", key.c_str(), what.c_str());
}

// Null stands for both an absent value and one of the wrong kind. A caller that may write to the
// key afterwards has to tell the two apart itself, as seededInt() does with count().
const Value* User::known(const ValueMap& map, const std::string& key, const KeyName& name, Kind kind) const {
    const Value* v = find(map, key);
    if (!v || isKind(*v, kind)) return v;
    reportOnce(name, std::string(valueName(*v)) + ", not " + kindName(kind) + "; read as if absent");
    return nullptr;
}

// Only the returned number is clamped; the stored one stays. The value is read in 64 bits, so
// 3000000000 under "coins" reads as 2147483647 instead of wrapping. lo must not be greater than
// hi, as std::clamp requires.
int64_t User::inRange(const Value& v, const KeyName& name, int64_t lo, int64_t hi) const {
    const int64_t value = v.asInt64();
    const int64_t clamped = std::clamp(value, lo, hi);
    if (clamped != value) {
        reportOnce(name, std::to_string(value) + ", outside " + std::to_string(lo) + " to " +
                             std::to_string(hi) + "; read as " + std::to_string(clamped));
    }
    return clamped;
}

// The fallback is returned as given, without the range check. The narrowing cast loses nothing,
// because both bounds are ints.
int User::knownInt(const ValueMap& map, const KeyName& name, int fallback, int lo, int hi) const {
    const std::string key(name.key);
    const Value* v = known(map, key, name, Kind::Integer);
    return v ? static_cast<int>(inRange(*v, name, lo, hi)) : fallback;
}

bool User::knownBool(const ValueMap& map, const KeyName& name, bool fallback) const {
    const Value* v = known(map, std::string(name.key), name, Kind::Boolean);
    return v ? v->asBool() : fallback;
}

std::string User::knownString(const ValueMap& map, const KeyName& name, const std::string& fallback) const {
    const Value* v = known(map, std::string(name.key), name, Kind::String);
    return v ? v->asStringRef() : fallback;
}

// ---- 2. Account ------------------------------------------------------------------------------

bool User::isGuest() const {
    // A token of another kind reads as absent, so such a profile counts as a guest's and nothing
    // is pushed for it.
    return getToken().empty();
}

std::string User::getToken() const {
    return knownString(profile_, {"token"}, "");
}
void User::setToken(const std::string& token) {
    setValue(profile_, "token", token);
}

// -1 stands for no server id; clear() stores the same value.
int User::getServerId() const {
    return knownInt(profile_, {"id_server"}, -1, INT_MIN, INT_MAX);
}
void User::setServerId(int id) {
    setValue(profile_, "id_server", id);
}

std::string User::getNameFull() const {
    return knownString(profile_, {"name_full"}, "");
}
void User::setNameFull(const std::string& name) {
    setValue(profile_, "name_full", name);
}

int User::getCoins() const {
    return knownInt(profile_, {"coins"}, 0, INT_MIN, INT_MAX);
}
void User::setCoins(int coins) {
    setValue(profile_, "coins", coins);
}

// The new balance is clamped and saved before the push, which carries delta and not the balance.
// There is no floor at 0: -30 on a balance of 10 stores -20.
void User::addCoins(int delta) {
    setCoins(clampToInt(static_cast<int64_t>(getCoins()) + delta));
    if (!isGuest()) ProfileSync::current().addUserCoins(delta);
}

void User::setSync(bool sync) {
    setValue(profile_, "sync", sync);
}

// The two erasures and clearGhosts() do not call save() here; the closing selectChar(0) does, so
// it has to stay after them. References obtained earlier from getChars(), getChar() or getTrack()
// dangle once the maps are erased. "stored_compet" is left in place.
void User::clear() {
    setToken("");
    setCoins(0);
    setSync(false);
    setNameFull(kSignedOutName);
    setServerId(-1);
    profile_.erase("characters");
    profile_.erase("tracks");
    file_.clearGhosts();
    selectChar(0);
}

// ---- 3. Characters ---------------------------------------------------------------------------

int User::getCharId() const {
    const KeyName name{"character"};
    const Value* v = known(profile_, "character", name, Kind::Integer);
    if (!v) return 0;
    // Outside the catalogue the first character, not the nearest: it is the one every player has.
    const int64_t last = std::max<int64_t>(catalogueSize(), 1) - 1;
    // Compared in 64 bits before narrowing, so a huge stored number cannot wrap into a valid
    // index. With five characters a stored 7 reads as 0, and the profile keeps the 7.
    const int64_t id = v->asInt64();
    if (id >= 0 && id <= last) return static_cast<int>(id);
    reportOnce(name, std::to_string(id) + ", outside 0 to " + std::to_string(last) + "; read as 0");
    return 0;
}
void User::selectChar(int id) {
    setValue(profile_, "character", id);
}

// known() is called just for its log line: childMap() then puts a dictionary in place of a value
// of another kind, and afterwards nothing would show what had been there.
ValueMap& User::getChars() {
    (void)known(profile_, "characters", {"characters"}, Kind::Dict);
    return childMap(profile_, "characters");
}

// Creates the entry for whatever id it is given, in memory, without saving. A mere question such
// as isCharBought() therefore leaves an empty dictionary behind, which goes to the file with the
// next save.
ValueMap& User::getChar(int id) {
    ValueMap& chars = getChars();
    const std::string key = std::to_string(id);
    (void)known(chars, key, {"characters", std::nullopt, key}, Kind::Dict);
    return childMap(chars, key);
}

size_t User::catalogueSize() const {
    const Value* list = find(catalogue_, "list");
    return list ? list->asValueVector().size() : 0;
}

// With no list, an id outside it or an entry that is not a dictionary, the shared empty map is
// returned, so the caller's lookup ends in its own fallback and needs no null check.
const ValueMap& User::getCharConf(int id) const {
    const Value* list = find(catalogue_, "list");
    if (!list || list->getType() != Value::Type::Vector) return emptyConf_;
    const ValueVector& entries = list->asValueVector();
    if (id < 0 || static_cast<size_t>(id) >= entries.size()) return emptyConf_;
    const Value& entry = entries[static_cast<size_t>(id)];
    return entry.getType() == Value::Type::Map ? entry.asValueMap() : emptyConf_;
}

// Names a key of the selected character for the log: "xp" becomes "characters/0/xp" while
// character 0 is selected.
User::KeyName User::charKey(std::string_view key) const {
    return KeyName{"characters", std::to_string(getCharId()), key};
}

// A stored integer wins, clamped to lo..hi. Otherwise the catalogue's value is used: if it says 12
// and the key is absent, 12 is returned and also put into the entry, so later reads find it there.
// The seed is not saved here; it reaches the file with the next setter's save.
int User::seededInt(const std::string& key, int lo, int hi) {
    ValueMap& entry = currentChar();
    const KeyName name = charKey(key);
    if (const Value* v = known(entry, key, name, Kind::Integer))
        return static_cast<int>(inRange(*v, name, lo, hi));
    // The catalogue is our own content, brought into range without a word.
    const int seed = std::clamp(getIntValue(getCharConf(getCharId()), key, 0), lo, hi);
    // Absent: seeded. Of another kind: read as absent but kept, so that reading loses nothing.
    if (!entry.count(key)) entry[key] = Value(seed);
    return seed;
}

// The counterpart of seededInt() for a fraction from 0 to 1: a stored 1.5 reads as 1 and -0.2 as
// 0, with the stored value left as it is.
float User::seededMoral() {
    ValueMap& entry = currentChar();
    const std::string key = "moral";
    const KeyName name = charKey(key);
    if (const Value* v = known(entry, key, name, Kind::Number)) {
        const float moral = v->asFloat();
        if (moral >= 0.0f && moral <= 1.0f) return moral;
        const float clamped = moral > 1.0f ? 1.0f : 0.0f;  // not a number reads as 0
        reportOnce(name, v->asString() + ", outside 0 to 1; read as " + Value(clamped).asString());
        return clamped;
    }
    const float seed = std::clamp(getFloatValue(getCharConf(getCharId()), key, 0.0f), 0.0f, 1.0f);
    if (!entry.count(key)) entry[key] = Value(seed);
    return seed;
}

// Replaces whatever was under the key in the selected character's entry, of any kind, and saves.
// It does not push; callers whose change the server needs call pushCurrentChar() after it.
void User::setCharValue(const std::string& key, Value value) {
    currentChar()[key] = std::move(value);
    save();
}

// The stored name comes first, then the catalogue's, then "Player". The name found for a character
// without one is put into its entry in memory, and a later save writes it.
std::string User::getCharName() {
    ValueMap& entry = currentChar();
    if (const Value* v = known(entry, "name", charKey("name"), Kind::String)) return v->asStringRef();
    std::string seed = getStringValue(getCharConf(getCharId()), "name", kDefaultCharName);
    if (!entry.count("name")) entry["name"] = Value(seed);
    return seed;
}

void User::setCharName(const std::string& name) {
    setCharValue("name", Value(name));
}

int User::getStyle() {
    return knownInt(currentChar(), charKey("style"), 0, 0, INT_MAX);
}
void User::setStyle(int style) {
    setCharValue("style", Value(style));
}

bool User::isCharBought(int id) {
    return knownBool(getChar(id), {"characters", std::to_string(id), "bought"}, false);
}
void User::setCharBought(int id, bool bought) {
    setValue(getChar(id), "bought", bought);
}

bool User::isCharStyleBought(int i) {
    const Value* styles = known(currentChar(), "styles", charKey("styles"), Kind::Array);
    if (!styles || i < 0) return false;
    const ValueVector& list = styles->asValueVector();
    // An index past the end is an ordinary style not yet bought, so nothing is logged for it.
    if (static_cast<size_t>(i) >= list.size()) return false;
    const Value& style = list[static_cast<size_t>(i)];
    const std::string styleKey = "styles/" + std::to_string(i);
    if (!isKind(style, Kind::Dict)) {
        reportOnce(charKey(styleKey),
                   std::string(valueName(style)) + ", not a dictionary; read as if absent");
        return false;
    }
    return knownBool(style.asValueMap(),
                     KeyName{"characters", std::to_string(getCharId()) + "/" + styleKey, "bought"}, false);
}

// The list grows to reach i, with empty dictionaries in the gap: with one style stored, i = 3
// appends entries 1, 2 and 3 and marks the last. The fillers have no "bought" and read as not
// bought. A negative index is ignored.
void User::setCharStyleBought(int i, bool bought) {
    if (i < 0) return;
    ValueVector& styles = currentChar()["styles"].asValueVector();
    while (styles.size() <= static_cast<size_t>(i)) styles.emplace_back(ValueMap());
    styles[static_cast<size_t>(i)].asValueMap()["bought"] = Value(bought);
    save();
}

int User::getEndurMax() {
    return seededInt("endurMax", 0, kMaxSkill);
}
int User::getBreathMax() {
    return seededInt("breathMax", 0, kMaxSkill);
}
int User::getSpeedMax() {
    return seededInt("speedMax", 0, kMaxSkill);
}
int User::getEndurCount() {
    return seededInt("endur_count", 0, kMaxCount);
}
int User::getBreathCount() {
    return seededInt("breath_count", 0, kMaxCount);
}
int User::getSpeedCount() {
    return seededInt("speed_count", 0, kMaxCount);
}
float User::getMoral() {
    return seededMoral();
}

// The count is stored as given; the range 0 to kMaxCount is applied when it is read back.
void User::setEndurCount(int count) {
    setCharValue("endur_count", Value(count));
}
void User::setBreathCount(int count) {
    setCharValue("breath_count", Value(count));
}
void User::setSpeedCount(int count) {
    setCharValue("speed_count", Value(count));
}

namespace {

// A value from the server brought into the range the game can reach, with one line when it was
// outside.
int received(int value, const char* key, int id, int lo, int hi) {
    const int stored = std::clamp(value, lo, hi);
    // Unlike reportOnce(), this logs for every such value, and it is the corrected number that
    // goes into the profile.
    if (stored != value) {
        engine::log("[EE] Server value \"%s\" of character %d is %d, outside %d to %d; stored %d", key, id,
                    value, lo, hi, stored);
    }
    return stored;
}

float receivedMoral(float value, int id) {
    if (value >= 0.0f && value <= 1.0f) return value;
    const float stored = value > 1.0f ? 1.0f : 0.0f;  // not a number stores 0
    engine::log("[EE] Server value \"moral\" of character %d is %s, outside 0 to 1; stored %s", id,
                Value(value).asString().c_str(), Value(stored).asString().c_str());
    return stored;
}

}  // namespace

// Stores the server's values without pushing them, so they are not echoed back. The keys are set
// together and saved once; name, styles and "bought" of the entry stay. level is the zero-based
// form that getLevel() adds 1 to, so a 4 from the server is shown as level 5.
void User::setCharParams(int id, int endur, int breath, int speed, float moral, int xp, int level, int sp) {
    ValueMap& entry = getChar(id);
    entry["endur"] = Value(received(endur, "endur", id, 0, kMaxSkill));
    entry["breath"] = Value(received(breath, "breath", id, 0, kMaxSkill));
    entry["speed"] = Value(received(speed, "speed", id, 0, kMaxSkill));
    entry["moral"] = Value(receivedMoral(moral, id));
    entry["xp"] = Value(received(xp, "xp", id, 0, INT_MAX));
    entry["sp"] = Value(received(sp, "sp", id, 0, kMaxSp));
    entry["level"] = Value(received(level, "level", id, 0, kMaxLevel - 1));
    save();
}

// Each character is saved separately, and characters missing from the list keep their local
// values. A spirit value is converted to the 0 to 1 morale before it is stored.
void User::syncChars(const std::vector<CharData>& list) {
    for (const CharData& c : list) {
        setCharParams(c.charId, c.stamina, c.breath, c.speed, moraleFromSportingSpirit(c.sportingSpirit),
                      c.experience, c.level, c.skillPoints);
    }
}

// ---- 4. Progression --------------------------------------------------------------------------

namespace {
// The threshold in 64 bits, exact up to any level the game can reach; levels far past any
// reachable total are given an unreachable one.
int64_t xpForLevel64(int n) {
    // Level 1 needs nothing, and the formula would give -80 for it. Level 2 needs 80 + 160 - 180 =
    // 60, level 3 needs 240 and level 4 needs 460. These are totals from the start, not steps
    // between levels.
    if (n <= 1) return 0;
    if (n > 1'000'000) return INT64_MAX;
    const int64_t m = n;
    return 20 * m * m + 80 * m - 180;
}
}  // namespace

int User::getXpForLevel(int n) {
    return clampToInt(xpForLevel64(n));
}

// addXp() asks once for each level gained, with that level's number, so the reward could be made
// to depend on the level here alone.
int User::getSpForLevel(int) {
    return 2;
}

int User::calcBonusXp(int place, bool competition) {
    // Places count from 1. In a competition place 1 gives 60, 5 gives 36, 6 gives 30, 7 gives 28,
    // 12 gives 18, 13 gives 17, 19 gives 11 and 20 to 24 give 10. The 64-bit copy keeps the
    // multiplication from overflowing for an extreme argument.
    const int64_t p = place;
    if (competition) {
        if (p <= 5) return clampToInt(66 - 6 * p);
        if (p == 6) return 30;
        if (p <= 12) return static_cast<int>(2 * (21 - p));
        if (p <= 19) return static_cast<int>(30 - p);
        if (p <= 24) return 10;
        if (p <= 30) return 5;
        if (p <= 40) return 1;
        return 0;
    }
    // Outside competitions this is only the base amount; addXp() multiplies it by factor + 1.
    if (p <= 2) return 25;
    if (p <= 5) return 20;
    if (p <= 9) return 15;
    if (p <= 15) return 10;
    return 5;
}

// Each bound belongs to the higher step: 0.5 gives 2, 0.74 gives 2 and 0.75 gives 4. The full 6
// takes a morale of 1.
int User::moralBonusFor(float moral) {
    if (!(moral >= 0.25f)) return 0;  // also a morale that is not a number
    if (moral < 0.5f) return 1;
    if (moral < 0.75f) return 2;
    if (moral < 1.0f) return 4;
    return 6;
}

// The profile holds the level from 0 to kMaxLevel - 1, while the code and the thresholds count
// from 1. Writers of "level" must subtract the 1 again, as addXp() does.
int User::getLevel() {
    return seededInt("level", 0, kMaxLevel - 1) + 1;
}

int User::getXp() {
    const int level = getLevel();
    ValueMap& entry = currentChar();
    const KeyName name = charKey("xp");
    int64_t xp;
    if (const Value* v = known(entry, "xp", name, Kind::Integer)) {
        xp = inRange(*v, name, 0, INT_MAX);
    } else {
        // A character without a total starts at the threshold of its level, for example 60 at
        // level 2, so that total and level agree.
        xp = xpForLevel64(level);
        if (!entry.count("xp")) entry["xp"] = Value(static_cast<int>(xp));
    }
    // At the highest level the next threshold lies past every total: nothing to cap.
    const int64_t next = xpForLevel64(level + 1);
    // setCharParams() stores total and level independently, so the total may lie beyond the level.
    // At level 1 a stored 100 passes the next threshold of 60 and reads as 59; the profile keeps
    // the 100.
    return static_cast<int>(xp > next ? next - 1 : xp);
}

float User::getXpPart() {
    const float xp = static_cast<float>(getXp());
    const int level = getLevel();
    const float sum = static_cast<float>(getXpForLevel(level + 1)) + static_cast<float>(getXpForLevel(level));
    return sum > 0.0f ? xp / sum : 0.0f;
}

// Points have no catalogue seed: an absent count reads as 0 and nothing is written.
int User::getSp() {
    return knownInt(currentChar(), charKey("sp"), 0, 0, kMaxSp);
}

// raw gives the trained value alone. Otherwise the morale bonus is added after the clamp, so the
// result can exceed kMaxSkill: a stored 10 with morale 0.8 gives 14.
int User::getEndur(bool raw) {
    return seededInt("endur", 0, kMaxSkill) + (raw ? 0 : calcMoralBonus());
}
int User::getBreath(bool raw) {
    return seededInt("breath", 0, kMaxSkill) + (raw ? 0 : calcMoralBonus());
}
int User::getSpeed(bool raw) {
    return seededInt("speed", 0, kMaxSkill) + (raw ? 0 : calcMoralBonus());
}

int User::calcMoralBonus() {
    return moralBonusFor(getMoral());
}

// Uses the breath skill with its morale bonus: a breath of 10 at level 4 gives 2 + 4 + 0.2 = 6.2.
float User::calcBreathDur() {
    return static_cast<float>(getBreath(false)) * 0.2f + 4.0f + static_cast<float>(getLevel()) * 0.05f;
}

// Call it after the change is in the profile, since the push takes no values and reads them from
// User.
void User::pushCurrentChar() {
    if (!isGuest()) ProfileSync::current().updateCurrentCharDataOnServer();
}

// Takes the new total, not an increment. At level 1 a total of 250 passes 60 and 240 but not 460,
// so the level becomes 3 (stored as 2) and 4 skill points are added. A lower total than before is
// stored too, but never takes a level back. Returns whether a level was gained.
bool User::addXp(int total) {
    total = std::max(total, 0);
    const int from = getLevel();
    int level = from;
    int64_t sp = getSp();
    // One pass per level gained, none past the highest level; the result is stored and saved
    // once, however many levels it spans.
    while (level < kMaxLevel && total >= xpForLevel64(level + 1)) {
        ++level;
        sp += getSpForLevel(level);
    }
    ValueMap& entry = currentChar();
    entry["xp"] = Value(total);
    // Level and points are written only when a level was gained; otherwise their stored values
    // stay untouched, even ones that read as clamped.
    if (level > from) {
        entry["level"] = Value(level - 1);
        entry["sp"] = Value(static_cast<int>(std::min<int64_t>(sp, kMaxSp)));
    }
    save();
    pushCurrentChar();
    return level > from;
}

// Turns a finishing place into experience. Place 3 outside a competition with factor 1 at level 3
// gives 20 * 2 = 40, plus 5 * 2 for the level, so 50 is added to getXp(). A competition ignores
// factor. Guests and a negative bonus change nothing and return false.
bool User::addXp(int place, int factor, bool competition) {
    if (isGuest()) return false;
    int64_t bonus =
        competition ? calcBonusXp(place, true)
                    : static_cast<int64_t>(calcBonusXp(place, false)) * (static_cast<int64_t>(factor) + 1);
    bonus += 5 * (static_cast<int64_t>(getLevel()) - 1);
    if (bonus < 0) return false;
    return addXp(clampToInt(bonus + getXp()));
}

// Works on the stored zero-based level, whose highest value is kMaxLevel - 1. Only the level
// changes: total and points stay, and nothing is pushed.
void User::incLevel() {
    setCharValue("level", Value(std::min(seededInt("level", 0, kMaxLevel - 1) + 1, kMaxLevel - 1)));
}

void User::decSp() {
    const int sp = getSp();
    setCharValue("sp", Value(sp > 0 ? sp - 1 : 0));
}

void User::incSkill(const std::string& key, int max) {
    // The stored value itself, deliberately not seeded: an absent skill counts as 0.
    const int value = knownInt(currentChar(), charKey(key), 0, 0, kMaxSkill) + 1;
    // A value already above max is brought down to max, not left where it was.
    setCharValue(key, Value(std::min(value, max)));
    pushCurrentChar();
}

void User::incEndur() {
    if (isGuest()) return;
    incSkill("endur", getEndurMax());
}

void User::incBreath() {
    if (isGuest()) return;
    incSkill("breath", getBreathMax());
}

void User::incSpeed() {
    if (isGuest()) return;
    incSkill("speed", getSpeedMax());
}

void User::setMoral(float moral) {
    // A value that is not a number fails both comparisons and would pass through to the profile,
    // so it is tested for by itself and stored as 0.
    if (std::isnan(moral) || moral < 0.0f) moral = 0.0f;
    if (moral > 1.0f) moral = 1.0f;
    setCharValue("moral", Value(moral));
    pushCurrentChar();
}

// Counts one training step and raises the skill when the threshold is reached. With skill 10 and a
// bonus of 2 the threshold is 12 * 15 = 180: a stored 179 becomes 180, the skill is raised and the
// count restarts at 0. With a threshold of 0 the first step is enough. The return value tells
// whether the threshold was met.
bool User::advanceCount(const std::string& countKey, int threshold, void (User::*increment)()) {
    const int64_t next = static_cast<int64_t>(seededInt(countKey, 0, kMaxCount)) + 1;
    // "At least" for every skill: the threshold moves with the morale bonus, so a count can be
    // past it, and equality would then never be met again.
    const bool trained = next >= threshold;
    if (trained) {
        (this->*increment)();
        setCharValue(countKey, Value(0));
    } else {
        setCharValue(countKey, Value(clampToInt(next)));
    }
    return trained;
}

// The threshold uses the skill with its morale bonus, so high morale makes training longer: a
// morale of 0.6 adds 2 points, which is 30 more steps. It is worked out before the step is
// counted.
bool User::advanceEndurCount() {
    return advanceCount("endur_count", getEndur(false) * kTrainingStepsPerPoint, &User::incEndur);
}

bool User::advanceBreathCount() {
    return advanceCount("breath_count", getBreath(false) * kTrainingStepsPerPoint, &User::incBreath);
}

bool User::advanceSpeedCount() {
    return advanceCount("speed_count", getSpeed(false) * kTrainingStepsPerPoint, &User::incSpeed);
}

// ---- 5. Defaults, tracks, ghosts, competition -------------------------------------------------

const ValueMap& User::getSimulator() const {
    const Value* simulator = find(defaults_, "simulator");
    return simulator ? simulator->asValueMap() : emptyConf_;
}

float User::getSpeedForwMax() const {
    return getFloatValue(getSimulator(), "speed_forw_max", 600.0f);
}
float User::getSpeedBackMax() const {
    return getFloatValue(getSimulator(), "speed_back_max", -60.0f);
}
float User::getForceMax() const {
    return getFloatValue(getSimulator(), "force_max", 200.0f);
}

// Works as getChar() does: the entry is created in memory for whatever id is asked for, and a
// value of another kind is logged before a dictionary replaces it.
ValueMap& User::getTrack(int id) {
    (void)known(profile_, "tracks", {"tracks"}, Kind::Dict);
    ValueMap& tracks = childMap(profile_, "tracks");
    const std::string key = std::to_string(id);
    (void)known(tracks, key, {"tracks", std::nullopt, key}, Kind::Dict);
    return childMap(tracks, key);
}

bool User::isTrackBought(int id) {
    return knownBool(getTrack(id), {"tracks", std::to_string(id), "bought"}, false);
}

void User::setTrackBought(int id, bool bought) {
    setValue(getTrack(id), "bought", bought);
    // Only a purchase is pushed; setting bought to false stays local.
    if (bought && !isGuest()) ProfileSync::current().attachTrackToUser(id);
}

// Writes the flag directly instead of calling setTrackBought(), which would send each track
// straight back to the server. It only marks tracks: one bought locally but absent from the list
// stays bought.
void User::syncTraks(const std::vector<int>& trackIndices) {
    for (int id : trackIndices) setValue(getTrack(id), "bought", true);
}

GhostPath User::getGhostPath(int id) {
    return file_.ghost(std::to_string(id));
}

void User::setGhostPath(int id, const GhostPath& path) {
    (void)getTrack(id);  // the entry exists in the profile like any other track's
    // The path is handed to file_ under the track's number as text, not put into the track's
    // entry; getGhostPath() asks file_ with the same text.
    file_.setGhost(std::to_string(id), path);
    save();
}

size_t User::deferredGhostCountForTests() const {
    return file_.deferredGhostCount();
}

// Division drops the part of a second: 5,900,000,000 ns is stored as 5 and getCompet() gives back
// 5,000,000,000. An earlier stored competition is replaced whole.
void User::setCompet(const Competition& competition) {
    ValueMap stored;
    stored["id"] = Value(competition.id);
    stored["dtBg"] = Value(static_cast<int64_t>(competition.dtBeg / kNanosPerSecond));
    stored["dtEnd"] = Value(static_cast<int64_t>(competition.dtEnd / kNanosPerSecond));
    profile_["stored_compet"] = Value(std::move(stored));
    save();
}

std::optional<Competition> User::getCompet() const {
    const Value* stored = known(profile_, "stored_compet", {"stored_compet"}, Kind::Dict);
    if (!stored) return std::nullopt;
    const ValueMap& map = stored->asValueMap();
    auto nanos = [&](const char* key) {
        const KeyName name{"stored_compet", std::nullopt, key};
        const Value* v = known(map, key, name, Kind::Integer);
        // Clamping to kMaxSeconds (9,223,372,036) before multiplying keeps the product within 64
        // bits. An absent time, or one of another kind, becomes 0.
        return (v ? inRange(*v, name, -kMaxSeconds, kMaxSeconds) : 0) * kNanosPerSecond;
    };
    Competition competition;
    // The default of a fresh Competition is the fallback, so an entry without a usable id keeps
    // it.
    competition.id = knownInt(map, {"stored_compet", std::nullopt, "id"}, competition.id, INT_MIN, INT_MAX);
    competition.dtBeg = nanos("dtBg");
    competition.dtEnd = nanos("dtEnd");
    return competition;
}

// True from the moment dtEnd is reached, that nanosecond included. A guest gets false even when a
// competition is stored.
bool User::checkStoredCompet() const {
    if (isGuest()) return false;
    const std::optional<Competition> competition = getCompet();
    return competition && engine::sys::nowNanos() >= competition->dtEnd;
}

void User::ClearCompet() {
    profile_.erase("stored_compet");
}

// ---- 6. Saving -------------------------------------------------------------------------------

void User::save() {
    file_.save();
}

}  // namespace game
