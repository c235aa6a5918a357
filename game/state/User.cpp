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
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Whole seconds that still fit in 64-bit nanoseconds.
constexpr int64_t kMaxSeconds = INT64_MAX / kNanosPerSecond;
// Training a skill takes this many steps per point the skill already has.
constexpr int kTrainingStepsPerPoint = 15;

int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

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
    engine::IoQueue::i().waitIdle();
    engine::Singleton<User>::resetForTests();
}

User::User() : file_(engine::FileUtils::i().writablePath() + kProfileFile), profile_(file_.map()) {
    engine::FileUtils& files = engine::FileUtils::i();
    for (auto [name, map] : {std::pair{kDefaultsFile, &defaults_}, std::pair{kCatalogueFile, &catalogue_}}) {
        const std::string path = files.fullPathForFilename(name);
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

void User::setValue(ValueMap& map, const std::string& key, const char* value) {
    setValue(map, key, std::string(value ? value : ""));
}

// ---- 2. Account ------------------------------------------------------------------------------

bool User::isGuest() const {
    return getToken().empty();
}

std::string User::getToken() const {
    return getStringValue(profile_, "token", "");
}
void User::setToken(const std::string& token) {
    setValue(profile_, "token", token);
}

int User::getServerId() const {
    return getIntValue(profile_, "id_server", -1);
}
void User::setServerId(int id) {
    setValue(profile_, "id_server", id);
}

std::string User::getNameFull() const {
    return getStringValue(profile_, "name_full", "");
}
void User::setNameFull(const std::string& name) {
    setValue(profile_, "name_full", name);
}

int User::getCoins() const {
    return getIntValue(profile_, "coins", 0);
}
void User::setCoins(int coins) {
    setValue(profile_, "coins", coins);
}

void User::addCoins(int delta) {
    setCoins(clampToInt(static_cast<int64_t>(getCoins()) + delta));
    if (!isGuest()) ProfileSync::current().addUserCoins(delta);
}

void User::setSync(bool sync) {
    setValue(profile_, "sync", sync);
}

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
    return getIntValue(profile_, "character", 0);
}
void User::selectChar(int id) {
    setValue(profile_, "character", id);
}

ValueMap& User::getChars() {
    return childMap(profile_, "characters");
}

ValueMap& User::getChar(int id) {
    return childMap(getChars(), std::to_string(id));
}

const ValueMap& User::getCharConf(int id) const {
    const Value* list = find(catalogue_, "list");
    if (!list || list->getType() != Value::Type::Vector) return emptyConf_;
    const ValueVector& entries = list->asValueVector();
    if (id < 0 || static_cast<size_t>(id) >= entries.size()) return emptyConf_;
    const Value& entry = entries[static_cast<size_t>(id)];
    return entry.getType() == Value::Type::Map ? entry.asValueMap() : emptyConf_;
}

int User::seededInt(const std::string& key) {
    ValueMap& entry = currentChar();
    if (const Value* v = find(entry, key)) return v->asInt();
    const int seed = getIntValue(getCharConf(getCharId()), key, 0);
    entry[key] = Value(seed);
    return seed;
}

float User::seededFloat(const std::string& key) {
    ValueMap& entry = currentChar();
    if (const Value* v = find(entry, key)) return v->asFloat();
    const float seed = getFloatValue(getCharConf(getCharId()), key, 0.0f);
    entry[key] = Value(seed);
    return seed;
}

void User::setCharValue(const std::string& key, Value value) {
    currentChar()[key] = std::move(value);
    save();
}

std::string User::getCharName() {
    ValueMap& entry = currentChar();
    if (const Value* v = find(entry, "name")) return v->asString();
    std::string seed = getStringValue(getCharConf(getCharId()), "name", kDefaultCharName);
    entry["name"] = Value(seed);
    return seed;
}

void User::setCharName(const std::string& name) {
    setCharValue("name", Value(name));
}

int User::getStyle() {
    return getIntValue(currentChar(), "style", 0);
}
void User::setStyle(int style) {
    setCharValue("style", Value(style));
}

bool User::isCharBought(int id) {
    return getBoolValue(getChar(id), "bought", false);
}
void User::setCharBought(int id, bool bought) {
    setValue(getChar(id), "bought", bought);
}

bool User::isCharStyleBought(int i) {
    const Value* styles = find(currentChar(), "styles");
    if (!styles || i < 0) return false;
    const ValueVector& list = styles->asValueVector();
    if (static_cast<size_t>(i) >= list.size()) return false;
    return getBoolValue(list[static_cast<size_t>(i)].asValueMap(), "bought", false);
}

void User::setCharStyleBought(int i, bool bought) {
    if (i < 0) return;
    ValueVector& styles = currentChar()["styles"].asValueVector();
    while (styles.size() <= static_cast<size_t>(i)) styles.emplace_back(ValueMap());
    styles[static_cast<size_t>(i)].asValueMap()["bought"] = Value(bought);
    save();
}

int User::getEndurMax() {
    return seededInt("endurMax");
}
int User::getBreathMax() {
    return seededInt("breathMax");
}
int User::getSpeedMax() {
    return seededInt("speedMax");
}
int User::getEndurCount() {
    return seededInt("endur_count");
}
int User::getBreathCount() {
    return seededInt("breath_count");
}
int User::getSpeedCount() {
    return seededInt("speed_count");
}
float User::getMoral() {
    return seededFloat("moral");
}

void User::setEndurCount(int count) {
    setCharValue("endur_count", Value(count));
}
void User::setBreathCount(int count) {
    setCharValue("breath_count", Value(count));
}
void User::setSpeedCount(int count) {
    setCharValue("speed_count", Value(count));
}

void User::setCharParams(int id, int endur, int breath, int speed, float moral, int xp, int level, int sp) {
    ValueMap& entry = getChar(id);
    entry["endur"] = Value(endur);
    entry["breath"] = Value(breath);
    entry["speed"] = Value(speed);
    entry["moral"] = Value(moral);
    entry["xp"] = Value(xp);
    entry["sp"] = Value(sp);
    entry["level"] = Value(level);
    save();
}

void User::syncChars(const std::vector<CharData>& list) {
    for (const CharData& c : list) {
        setCharParams(c.charId, c.stamina, c.breath, c.speed, moraleFromSportingSpirit(c.sportingSpirit),
                      c.experience, c.level, c.skillPoints);
    }
}

// ---- 4. Progression --------------------------------------------------------------------------

namespace {
// The threshold in 64 bits; levels far past any reachable total are given an unreachable one.
int64_t xpForLevel64(int n) {
    if (n <= 1) return 0;
    if (n > 1'000'000) return INT64_MAX;
    const int64_t m = n;
    return 20 * m * m + 80 * m - 180;
}
}  // namespace

int User::getXpForLevel(int n) {
    return clampToInt(xpForLevel64(n));
}

int User::getSpForLevel(int) {
    return 2;
}

int User::calcBonusXp(int place, bool competition) {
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
    if (p <= 2) return 25;
    if (p <= 5) return 20;
    if (p <= 9) return 15;
    if (p <= 15) return 10;
    return 5;
}

int User::moralBonusFor(float moral) {
    if (!(moral >= 0.25f)) return 0;  // also a morale that is not a number
    if (moral < 0.5f) return 1;
    if (moral < 0.75f) return 2;
    if (moral < 1.0f) return 4;
    return 6;
}

int User::getLevel() {
    return clampToInt(static_cast<int64_t>(seededInt("level")) + 1);
}

int User::getXp() {
    ValueMap& entry = currentChar();
    int xp;
    if (const Value* v = find(entry, "xp")) {
        xp = v->asInt();
    } else {
        xp = getXpForLevel(getLevel());
        currentChar()["xp"] = Value(xp);
    }
    const int next = getXpForLevel(getLevel() + 1);
    return xp > next ? next - 1 : xp;
}

float User::getXpPart() {
    const float xp = static_cast<float>(getXp());
    const int level = getLevel();
    const float sum = static_cast<float>(getXpForLevel(level + 1)) + static_cast<float>(getXpForLevel(level));
    return sum > 0.0f ? xp / sum : 0.0f;
}

int User::getSp() {
    return getIntValue(currentChar(), "sp", 0);
}

int User::getEndur(bool raw) {
    return seededInt("endur") + (raw ? 0 : calcMoralBonus());
}
int User::getBreath(bool raw) {
    return seededInt("breath") + (raw ? 0 : calcMoralBonus());
}
int User::getSpeed(bool raw) {
    return seededInt("speed") + (raw ? 0 : calcMoralBonus());
}

int User::calcMoralBonus() {
    return moralBonusFor(getMoral());
}

float User::calcBreathDur() {
    return static_cast<float>(getBreath(false)) * 0.2f + 4.0f + static_cast<float>(getLevel()) * 0.05f;
}

void User::pushCurrentChar() {
    if (!isGuest()) ProfileSync::current().updateCurrentCharDataOnServer();
}

bool User::addXp(int total) {
    setCharValue("xp", Value(total));
    bool levelled = false;
    while (total >= xpForLevel64(getLevel() + 1)) {
        incLevel();
        setCharValue("sp", Value(clampToInt(static_cast<int64_t>(getSp()) + getSpForLevel(getLevel()))));
        levelled = true;
    }
    pushCurrentChar();
    return levelled;
}

bool User::addXp(int place, int factor, bool competition) {
    if (isGuest()) return false;
    int64_t bonus =
        competition ? calcBonusXp(place, true)
                    : static_cast<int64_t>(calcBonusXp(place, false)) * (static_cast<int64_t>(factor) + 1);
    bonus += 5 * (static_cast<int64_t>(getLevel()) - 1);
    if (bonus < 0) return false;
    return addXp(clampToInt(bonus + getXp()));
}

void User::incLevel() {
    setCharValue("level", Value(clampToInt(static_cast<int64_t>(seededInt("level")) + 1)));
}

void User::decSp() {
    const int sp = getSp();
    setCharValue("sp", Value(sp > 0 ? sp - 1 : 0));
}

void User::incSkill(const std::string& key, int max) {
    // The stored value itself, deliberately not seeded: an absent skill counts as 0.
    const int value = clampToInt(static_cast<int64_t>(getIntValue(currentChar(), key, 0)) + 1);
    setCharValue(key, Value(value > max ? max : value));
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
    if (std::isnan(moral) || moral < 0.0f) moral = 0.0f;
    if (moral > 1.0f) moral = 1.0f;
    setCharValue("moral", Value(moral));
    pushCurrentChar();
}

bool User::advanceCount(const std::string& countKey, int threshold, void (User::*increment)()) {
    const int64_t next = static_cast<int64_t>(seededInt(countKey)) + 1;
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

ValueMap& User::getTrack(int id) {
    return childMap(childMap(profile_, "tracks"), std::to_string(id));
}

bool User::isTrackBought(int id) {
    return getBoolValue(getTrack(id), "bought", false);
}

void User::setTrackBought(int id, bool bought) {
    setValue(getTrack(id), "bought", bought);
    if (bought && !isGuest()) ProfileSync::current().attachTrackToUser(id);
}

void User::syncTraks(const std::vector<int>& trackIndices) {
    for (int id : trackIndices) setValue(getTrack(id), "bought", true);
}

GhostPath User::getGhostPath(int id) {
    return file_.ghost(std::to_string(id));
}

void User::setGhostPath(int id, const GhostPath& path) {
    (void)getTrack(id);  // the entry exists in the profile like any other track's
    file_.setGhost(std::to_string(id), path);
    save();
}

size_t User::deferredGhostCountForTests() const {
    return file_.deferredGhostCount();
}

void User::setCompet(const Competition& competition) {
    ValueMap stored;
    stored["id"] = Value(competition.id);
    stored["dtBg"] = Value(static_cast<int64_t>(competition.dtBeg / kNanosPerSecond));
    stored["dtEnd"] = Value(static_cast<int64_t>(competition.dtEnd / kNanosPerSecond));
    profile_["stored_compet"] = Value(std::move(stored));
    save();
}

std::optional<Competition> User::getCompet() const {
    const Value* stored = find(profile_, "stored_compet");
    if (!stored) return std::nullopt;
    const ValueMap& map = stored->asValueMap();
    auto nanos = [&map](const char* key) {
        const Value* v = find(map, key);
        const int64_t seconds = v ? std::clamp(v->asInt64(), -kMaxSeconds, kMaxSeconds) : 0;
        return seconds * kNanosPerSecond;
    };
    Competition competition;
    competition.id = getIntValue(map, "id", competition.id);
    competition.dtBeg = nanos("dtBg");
    competition.dtEnd = nanos("dtEnd");
    return competition;
}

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
