#include "game/state/User.h"

// Contents
//   0. Profile copies for the I/O worker (the flat form), the loaded text, creation
//   1. Typed access    2. Account    3. Characters    4. Progression
//   5. Defaults, tracks, ghosts, competition    6. Saving
//   7. Finding the ghosts in a profile's text (what lets loading defer them)    8. Loading

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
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

// ---- 0. Profile copies for the I/O worker ----------------------------------------------------

namespace {

// A compact copy of a value tree in one byte string: written by a single walk with no
// allocation per node, so that save() stays cheap on the main thread however often it runs;
// read back into values on the worker. Layout: a tag byte, then for integers and reals their
// bytes, for strings a 32-bit length and the bytes, for vectors a 32-bit count and the
// elements, for maps a 32-bit count and for each entry the key (as a string) and the value.
namespace flat {

enum Tag : char {
    kNull = 'N',
    kInt = 'I',
    kFloat = 'F',
    kDouble = 'D',
    kTrue = 'T',
    kFalse = 'f',
    kString = 'S',
    kVector = 'V',
    kMap = 'M'
};

// Appends to a string through a raw cursor: a profile copy is thousands of tiny appends, and
// std::string's own append checks and copies dominate them otherwise.
class Writer {
public:
    Writer(std::string& out, size_t sizeHint) : out_(out) {
        out_.resize(std::max<size_t>(sizeHint, 256));
        p_ = out_.data();
    }
    ~Writer() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void map(const ValueMap& m) {
        tag(kMap);
        put(static_cast<uint32_t>(m.size()));
        for (const auto& [key, e] : m) {
            string(key);
            value(e);
        }
    }

private:
    void value(const Value& v) {
        switch (v.getType()) {
            case Value::Type::Null:
                tag(kNull);
                break;
            case Value::Type::Integer:
                tag(kInt);
                put(v.asInt64());
                break;
            case Value::Type::Float:
                tag(kFloat);
                put(v.asFloat());
                break;
            case Value::Type::Double:
                tag(kDouble);
                put(v.asDouble());
                break;
            case Value::Type::Boolean:
                tag(v.asBool() ? kTrue : kFalse);
                break;
            case Value::Type::String:
                tag(kString);
                string(v.asString());
                break;
            case Value::Type::Vector:
                tag(kVector);
                put(static_cast<uint32_t>(v.asValueVector().size()));
                for (const Value& e : v.asValueVector()) value(e);
                break;
            case Value::Type::Map:
                map(v.asValueMap());
                break;
        }
    }
    void reserve(size_t n) {
        const size_t used = static_cast<size_t>(p_ - out_.data());
        if (out_.size() - used >= n) return;
        out_.resize(std::max(out_.size() * 2, used + n));
        p_ = out_.data() + used;
    }
    void tag(Tag t) {
        reserve(1);
        *p_++ = t;
    }
    template <typename T>
    void put(T raw) {
        reserve(sizeof raw);
        std::memcpy(p_, &raw, sizeof raw);
        p_ += sizeof raw;
    }
    void string(const std::string& s) {
        put(static_cast<uint32_t>(s.size()));
        reserve(s.size());
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }

    std::string& out_;
    char* p_;
};

// Reads what Writer wrote. The bytes never leave this process, but a short read still stops
// cleanly (with what was read so far) instead of running past the end.
class Reader {
public:
    explicit Reader(const std::string& data) : p_(data.data()), end_(data.data() + data.size()) {}

    Value read() {
        char tag = 0;
        if (!take(tag)) return Value();
        switch (tag) {
            case kInt:
                return readNumber<int64_t>();
            case kFloat:
                return readNumber<float>();
            case kDouble:
                return readNumber<double>();
            case kTrue:
                return Value(true);
            case kFalse:
                return Value(false);
            case kString:
                return Value(readString());
            case kVector: {
                uint32_t n = 0;
                if (!take(n)) return Value(ValueVector());
                ValueVector list;
                list.reserve(std::min<size_t>(n, static_cast<size_t>(end_ - p_)));
                for (uint32_t k = 0; k < n && p_ < end_; ++k) list.push_back(read());
                return Value(std::move(list));
            }
            case kMap: {
                uint32_t n = 0;
                if (!take(n)) return Value(ValueMap());
                ValueMap map;
                for (uint32_t k = 0; k < n && p_ < end_; ++k) {
                    std::string key = readString();
                    map[std::move(key)] = read();
                }
                return Value(std::move(map));
            }
            default:
                return Value();
        }
    }

private:
    template <typename T>
    bool take(T& raw) {
        if (static_cast<size_t>(end_ - p_) < sizeof raw) {
            p_ = end_;
            return false;
        }
        std::memcpy(&raw, p_, sizeof raw);
        p_ += sizeof raw;
        return true;
    }
    template <typename T>
    Value readNumber() {
        T raw{};
        (void)take(raw);
        return Value(raw);
    }
    std::string readString() {
        uint32_t n = 0;
        if (!take(n) || static_cast<size_t>(end_ - p_) < n) {
            p_ = end_;
            return {};
        }
        std::string s(p_, n);
        p_ += n;
        return s;
    }

    const char* p_;
    const char* end_;
};

}  // namespace flat

}  // namespace

// The newest copy waiting for the worker. A burst of saves replaces it; one queued task writes
// whatever is newest when it runs, so the last save of a burst is always the one on disk.
struct User::SaveSlot {
    // One save: the profile as it was at save() (flat form) and the ghosts of that moment.
    struct Copy {
        std::string profile;
        std::shared_ptr<const GhostTable> ghosts;  // immutable once shared
    };

    explicit SaveSlot(std::string file) : path(std::move(file)) {}
    const std::string path;       // fixed before the first task is posted
    std::mutex mutex;             // guards pending and taskQueued
    std::optional<Copy> pending;  // newest copy not yet taken by the worker
    bool taskQueued = false;      // a write task is queued and has not taken pending yet
};

// The profile file's text as loaded: mapped from the file, or a copy where mapping fails.
// Immutable; read by the main thread (deferred ghosts) and the worker (saves writing them).
class User::LoadedText {
public:
    /// The file's text, or null when it cannot be opened or is not a regular file.
    static std::shared_ptr<const LoadedText> read(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        auto loaded = std::shared_ptr<LoadedText>(new LoadedText());
        const size_t size = static_cast<size_t>(st.st_size);
        void* mapping = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
        if (mapping != MAP_FAILED) {
            loaded->fd_ = fd;
            loaded->mapping_ = mapping;
            loaded->size_ = st.st_size;
            loaded->mtime_ = st.st_mtim;
            loaded->text_ = std::string_view(static_cast<const char*>(mapping), size);
            return loaded;
        }
        ::close(fd);
        std::optional<std::string> copy = engine::FileUtils::readFile(path);
        if (!copy) return nullptr;
        loaded->copy_ = std::move(*copy);
        loaded->text_ = loaded->copy_;
        return loaded;
    }

    ~LoadedText() {
        if (mapping_) ::munmap(mapping_, text_.size());
        if (fd_ >= 0) ::close(fd_);
    }
    LoadedText(const LoadedText&) = delete;
    LoadedText& operator=(const LoadedText&) = delete;

    std::string_view text() const { return text_; }

    /// False once the mapped file has been changed in place by another program (its size or
    /// modification time is not what it was at load); the first call to find that logs one
    /// "[EE]" line. Always true for a copy. Any thread. Check before reading the text (a file
    /// cut shorter would fault) and again after copying from it.
    bool intact(const std::string& path) const {
        if (!mapping_) return true;
        struct stat st {};
        const bool same = ::fstat(fd_, &st) == 0 && st.st_size == size_ &&
                          st.st_mtim.tv_sec == mtime_.tv_sec && st.st_mtim.tv_nsec == mtime_.tv_nsec;
        if (!same && !changeLogged_.exchange(true)) {
            engine::log(
                "[EE] Another program changed the profile %s while it was loaded; its unread ghosts are "
                "lost to this run, and no save that holds them is written over that file",
                path.c_str());
        }
        return same;
    }

private:
    LoadedText() = default;

    std::string_view text_;                          // the mapping or copy_
    std::string copy_;                               // the text when it is not mapped
    void* mapping_ = nullptr;                        // the mapping, or null
    int fd_ = -1;                                    // the mapped file, kept open to check it
    off_t size_ = 0;                                 // the mapped file's size at load
    timespec mtime_{};                               // and its modification time
    mutable std::atomic<bool> changeLogged_{false};  // intact() has logged the change
};

// ---- Creation --------------------------------------------------------------------------------

namespace {
// Never destroyed (only tests drop it): code running at exit may still read the profile, and
// queued writes hold only the save slot.
User*& instance() {
    static User* user = nullptr;
    return user;
}
}  // namespace

User* User::i() {
    User*& user = instance();
    if (!user) user = new User();
    return user;
}

void User::resetForTests() {
    engine::IoQueue::i().waitIdle();
    delete instance();
    instance() = nullptr;
}

User::User() : ghosts_(std::make_shared<const GhostTable>()) {
    load();
    saveSlot_ = std::make_shared<SaveSlot>(profilePath_);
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
    ghosts_ = std::make_shared<const GhostTable>();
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

bool User::advanceCount(const std::string& countKey, int threshold, bool exact, void (User::*increment)()) {
    const int64_t next = static_cast<int64_t>(seededInt(countKey)) + 1;
    const bool trained = exact ? next == threshold : next >= threshold;
    if (trained) {
        (this->*increment)();
        setCharValue(countKey, Value(0));
    } else {
        setCharValue(countKey, Value(clampToInt(next)));
    }
    return trained;
}

bool User::advanceEndurCount() {
    return advanceCount("endur_count", getEndur(false) * kTrainingStepsPerPoint, false, &User::incEndur);
}

bool User::advanceBreathCount() {
    return advanceCount("breath_count", getBreath(false) * kTrainingStepsPerPoint, false, &User::incBreath);
}

bool User::advanceSpeedCount() {
    return advanceCount("speed_count", getSpeed(false) * kTrainingStepsPerPoint, true, &User::incSpeed);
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
    const std::string key = std::to_string(id);
    auto it = ghosts_->find(key);
    if (it == ghosts_->end() || it->second.unreadable) return GhostPath();
    return it->second.path ? *it->second.path : readDeferredGhost(key);
}

GhostPath User::readDeferredGhost(const std::string& key) {
    auto table = std::make_shared<GhostTable>(*ghosts_);
    StoredGhost& ghost = (*table)[key];
    // Copied out of the loaded text, which is checked before (a file cut shorter would fault)
    // and after (a change while copying).
    std::string text;
    bool readable = ghost.file->intact(profilePath_);
    if (readable) {
        text.assign(ghost.text);
        readable = ghost.file->intact(profilePath_);
    }
    // The reader's refusal line names the track through the source.
    std::optional<ValueVector> list;
    if (readable) list = engine::plist::parseVector(text, profilePath_ + " (ghost of track " + key + ")");
    GhostPath path;
    bool dropped = false;
    if (list) {
        path = GhostPath::create(*list);
        ghost = StoredGhost{std::make_shared<const GhostPath>(path), nullptr, {}, false};
    } else if (readable && keepUnreadableGhost(key, text)) {
        table->erase(key);
        dropped = true;
    } else {
        // Another program changed its text (no save that holds it is written over that file),
        // or it could not be kept aside (written back as it was, so nothing is lost).
        ghost.unreadable = true;
    }
    ghosts_ = std::move(table);
    // Once its text is safe beside the profile, the file should stop holding what the reader
    // refuses; without this save the next start would find and keep the same text again.
    if (dropped) save();
    return path;
}

void User::setGhostPath(int id, const GhostPath& path) {
    (void)getTrack(id);  // the entry exists in the profile like any other track's
    auto table = std::make_shared<GhostTable>(*ghosts_);
    (*table)[std::to_string(id)] = StoredGhost{std::make_shared<const GhostPath>(path), nullptr, {}, false};
    ghosts_ = std::move(table);
    save();
}

size_t User::deferredGhostCountForTests() const {
    return static_cast<size_t>(std::count_if(ghosts_->begin(), ghosts_->end(), [](const auto& entry) {
        return !entry.second.path && !entry.second.unreadable;
    }));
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
    if (savesBlocked_) return;
    SaveSlot::Copy copy;
    flat::Writer(copy.profile, saveSizeHint_).map(profile_);  // sized to allocate once
    saveSizeHint_ = copy.profile.size() + copy.profile.size() / 8;
    copy.ghosts = ghosts_;
    std::optional<SaveSlot::Copy> replaced;  // dropped after the lock is released
    bool postTask = false;
    {
        std::lock_guard<std::mutex> lock(saveSlot_->mutex);
        replaced = std::exchange(saveSlot_->pending, std::move(copy));
        postTask = !saveSlot_->taskQueued;
        saveSlot_->taskQueued = true;
    }
    // The task shares the slot, so a task still queued when this profile is dropped (tests
    // reset it) writes safely.
    if (postTask) engine::IoQueue::i().post([slot = saveSlot_] { runQueuedWrite(slot); });
}

void User::runQueuedWrite(const std::shared_ptr<SaveSlot>& slot) {
    std::optional<SaveSlot::Copy> copy;
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        copy = std::exchange(slot->pending, std::nullopt);
        slot->taskQueued = false;
    }
    if (!copy) return;
    // Nothing when a deferred ghost's text is gone (see LoadedText::intact): the file stays as
    // the other program wrote it.
    const std::optional<std::string> text = profileText(copy->profile, copy->ghosts.get(), slot->path);
    // A failure is logged by the file utilities; the old file stays whole and the profile in
    // memory stays authoritative, so there is nothing more to do here.
    if (text) (void)engine::FileUtils::writeFileAtomically(slot->path, *text);
}

namespace {

// A deferred ghost goes into the document as a string placeholder, which the written text then
// replaces with the ghost's own text. The placeholders are found by the DEL byte that starts
// them (the writer keeps it as it is); there is one per deferred ghost, numbered in the order
// the writer meets them (both go by sorted track key).
constexpr char kPlaceholderMark = '\x7f';
constexpr std::string_view kPlaceholderOpen = "<string>";
constexpr std::string_view kPlaceholderWord = "ghost ";
constexpr std::string_view kPlaceholderClose = "</string>";

std::string ghostPlaceholder(size_t index) {
    return kPlaceholderMark + std::string(kPlaceholderWord) + std::to_string(index);
}

// The text with each placeholder replaced by its ghost's text, or nothing when the placeholders
// found are not exactly 0, 1, ..., n - 1 in order (a string of the profile that equals one).
std::optional<std::string> spliceGhosts(const std::string& text,
                                        const std::vector<std::string_view>& ghosts) {
    size_t size = text.size();
    for (std::string_view ghost : ghosts) size += ghost.size();
    std::string out;
    out.reserve(size);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* copied = begin;  // text before this is in out
    size_t next = 0;             // the placeholder expected next
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, kPlaceholderMark, static_cast<size_t>(end - p))));
         ++p) {
        auto follows = [&](const char* at, std::string_view s) {
            return static_cast<size_t>(end - at) >= s.size() && std::memcmp(at, s.data(), s.size()) == 0;
        };
        const char* open = p - kPlaceholderOpen.size();
        if (p - begin < static_cast<std::ptrdiff_t>(kPlaceholderOpen.size()) ||
            !follows(open, kPlaceholderOpen) || !follows(p + 1, kPlaceholderWord))
            continue;  // a DEL of some other text
        const char* digits = p + 1 + kPlaceholderWord.size();
        size_t index = 0;
        auto [after, ec] = std::from_chars(digits, end, index);
        if (ec != std::errc() || !follows(after, kPlaceholderClose)) continue;
        if (next >= ghosts.size() || index != next) return std::nullopt;
        out.append(copied, open);
        out.append(ghosts[next++]);
        copied = after + kPlaceholderClose.size();
        p = copied - 1;
    }
    if (next != ghosts.size()) return std::nullopt;
    out.append(copied, end);
    return out;
}

}  // namespace

std::optional<std::string> User::profileText(const std::string& flatProfile, const GhostTable* ghosts,
                                             const std::string& path) {
    std::vector<std::string_view> deferred;
    // The loaded text is checked before it is read and again after it was copied into the
    // document (the deferred ghosts of one load share it: one check each).
    auto intact = [&] {
        if (!ghosts) return true;
        const LoadedText* checked = nullptr;
        for (const auto& entry : *ghosts) {
            const LoadedText* file = entry.second.path ? nullptr : entry.second.file.get();
            if (!file || file == checked) continue;
            if (!file->intact(path)) return false;
            checked = file;
        }
        return true;
    };
    if (!intact()) return std::nullopt;
    // With placeholders for the deferred ghosts, or with the deferred ghosts read.
    auto document = [&](bool placeholders) {
        Value root = flat::Reader(flatProfile).read();
        deferred.clear();
        if (!ghosts || ghosts->empty()) return root;
        ValueMap& tracks = childMap(root.asValueMap(), "tracks");
        for (const auto& [key, ghost] : *ghosts) {
            ValueMap& track = childMap(tracks, key);
            if (ghost.path) {
                track["ghost"] = Value(ghost.path->asValueVector());
            } else if (placeholders) {
                track["ghost"] = Value(ghostPlaceholder(deferred.size()));
                deferred.push_back(ghost.text);
            } else if (std::optional<ValueVector> list = engine::plist::parseVector(
                           std::string(ghost.text), "a deferred ghost of track " + key)) {
                track["ghost"] = Value(GhostPath::create(*list).asValueVector());
            }
        }
        return root;
    };
    std::string text = engine::plist::serialize(document(true));
    if (!deferred.empty()) {
        std::optional<std::string> spliced = spliceGhosts(text, deferred);
        // Some string of the profile reads like a placeholder (never in practice): write the
        // deferred ghosts the slow way, read from their text.
        text = spliced ? std::move(*spliced) : engine::plist::serialize(document(false));
    }
    if (!intact()) return std::nullopt;
    return text;
}

// ---- 7. Finding the ghosts in a profile's text -------------------------------------------------

namespace {
namespace ghostscan {

// A track entry's "ghost" list as it lies in the text.
struct Span {
    std::string key;  // the track entry's key under "tracks"
    size_t cut;       // where its "<key>ghost</key>" starts
    size_t array;     // where its "<array>" starts
    size_t end;       // just past its "</array>"
};

// Walks a profile's text element by element, as the property-list reader reads it, and jumps
// over each track entry's "ghost" array with a byte search instead of reading its samples.
// It follows only the layout the profile writer produces and hand edits that keep to it:
// property-list elements without attributes (but <plist>'s), text only in keys and scalars,
// keys without references or carriage returns, no comments, CDATA or processing instructions
// after the prolog, no nested array in a ghost, no key twice in the top dictionary, in
// "tracks" or in a track entry. Anything else refuses the text and the caller reads it in
// full. Within that layout each span is exactly the array the reader would find there, so the
// text without the spans reads as the rest of the profile.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::optional<std::vector<Span>> run() {
        if (follows("\xEF\xBB\xBF")) p_ = 3;
        if (!prolog()) return std::nullopt;
        while (!done_) {
            if (!stack_.empty() && (stack_.back().kind == Kind::Text || stack_.back().kind == Kind::Key)) {
                // Its text runs to the next tag, which has to be its end tag.
                const void* lt = std::memchr(text_.data() + p_, '<', text_.size() - p_);
                if (!lt) return std::nullopt;
                p_ = static_cast<size_t>(static_cast<const char*>(lt) - text_.data());
                if (!follows("</") || !endTag()) return std::nullopt;
                continue;
            }
            skipSpace();
            if (!follows("<") || p_ + 1 >= text_.size()) return std::nullopt;
            const char next = text_[p_ + 1];
            if (next == '!' || next == '?') return std::nullopt;
            if (!(next == '/' ? endTag() : startTag())) return std::nullopt;
        }
        skipSpace();
        if (p_ != text_.size()) return std::nullopt;
        return std::move(spans_);
    }

private:
    enum class Kind : unsigned char { Plist, Dict, Array, Key, Text, Flag };
    enum class Place : unsigned char { Other, Root, Tracks, Track };

    struct Frame {
        Kind kind = Kind::Dict;
        Place place = Place::Other;
        std::string_view name;
        size_t at = 0;                       // where its start tag begins
        size_t content = 0;                  // just past its start tag
        std::string_view entryKey;           // Track: its key under "tracks"
        bool haveKey = false;                // Dict: a key waits for its value
        std::string_view key;                // Dict: that key
        size_t keyAt = 0;                    // Dict: where that key's element starts
        bool filled = false;                 // Plist: the root value has been seen
        std::vector<std::string_view> keys;  // Root, Tracks, Track: every key, to refuse repeats
    };

    bool follows(std::string_view s) const { return text_.compare(p_, s.size(), s) == 0; }
    void skipSpace() {
        while (p_ < text_.size() &&
               (text_[p_] == ' ' || text_[p_] == '\t' || text_[p_] == '\n' || text_[p_] == '\r'))
            ++p_;
    }

    // The XML declaration and the doctype (without an internal subset), as the writer puts
    // them, before the root element.
    bool prolog() {
        for (;;) {
            skipSpace();
            if (follows("<?")) {
                const size_t end = text_.find("?>", p_ + 2);
                if (end == std::string_view::npos) return false;
                p_ = end + 2;
            } else if (follows("<!DOCTYPE")) {
                const size_t end = text_.find('>', p_);
                if (end == std::string_view::npos ||
                    text_.substr(p_, end - p_).find('[') != std::string_view::npos)
                    return false;
                p_ = end + 1;
            } else {
                return follows("<") && !follows("<!");
            }
        }
    }

    static std::optional<Kind> kindOf(std::string_view name) {
        if (name == "dict") return Kind::Dict;
        if (name == "array") return Kind::Array;
        if (name == "key") return Kind::Key;
        if (name == "string" || name == "integer" || name == "real" || name == "date") return Kind::Text;
        if (name == "true" || name == "false") return Kind::Flag;
        if (name == "plist") return Kind::Plist;
        return std::nullopt;
    }

    bool startTag() {
        const size_t at = p_++;
        const size_t nameAt = p_;
        while (p_ < text_.size() && text_[p_] >= 'a' && text_[p_] <= 'z') ++p_;
        const std::string_view name = text_.substr(nameAt, p_ - nameAt);
        const std::optional<Kind> kind = kindOf(name);
        if (!kind) return false;
        bool selfClosing = false;
        if (*kind == Kind::Plist) {
            if (!stack_.empty()) return false;
            const size_t gt = text_.find('>', p_);
            if (gt == std::string_view::npos ||
                text_.substr(p_, gt - p_).find('<') != std::string_view::npos || text_[gt - 1] == '/')
                return false;
            p_ = gt + 1;
        } else if (follows(">")) {
            p_ += 1;
        } else if (follows("/>") || follows(" />")) {
            p_ += text_[p_] == '/' ? 2 : 3;
            selfClosing = true;
        } else {
            return false;
        }

        Place place = Place::Other;
        std::string_view entryKey;
        if (stack_.empty()) {
            if (*kind == Kind::Key) return false;
            if (*kind == Kind::Dict) place = Place::Root;
        } else {
            Frame& parent = stack_.back();
            switch (parent.kind) {
                case Kind::Plist:
                    if (parent.filled || *kind == Kind::Key) return false;
                    parent.filled = true;
                    if (*kind == Kind::Dict) place = Place::Root;
                    break;
                case Kind::Dict:
                    if (*kind == Kind::Key) {
                        if (parent.haveKey) return false;
                        break;
                    }
                    if (!parent.haveKey) return false;
                    parent.haveKey = false;
                    if (parent.place == Place::Track && parent.key == "ghost" && *kind == Kind::Array &&
                        !selfClosing)
                        return skipGhost(parent, at);
                    if (*kind == Kind::Dict && parent.place == Place::Root && parent.key == "tracks") {
                        place = Place::Tracks;
                    } else if (*kind == Kind::Dict && parent.place == Place::Tracks) {
                        place = Place::Track;
                        entryKey = parent.key;
                    }
                    break;
                case Kind::Array:
                    if (*kind == Kind::Key) return false;
                    break;
                default:
                    return false;  // no element inside text or a flag
            }
        }
        Frame& frame = stack_.emplace_back();
        frame.kind = *kind;
        frame.place = place;
        frame.name = name;
        frame.at = at;
        frame.content = p_;
        frame.entryKey = entryKey;
        return selfClosing ? finish(p_) : true;
    }

    // "</name>" closing the element on top of the stack, exactly.
    bool endTag() {
        if (stack_.empty()) return false;
        const size_t at = p_;
        const std::string_view name = stack_.back().name;
        p_ += 2;
        if (!follows(name)) return false;
        p_ += name.size();
        if (!follows(">")) return false;
        ++p_;
        return finish(at);
    }

    // Pops the top element, whose content ends at contentEnd.
    bool finish(size_t contentEnd) {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        switch (frame.kind) {
            case Kind::Key: {
                const std::string_view key = text_.substr(frame.content, contentEnd - frame.content);
                if (key.find_first_of("&\r") != std::string_view::npos) return false;
                Frame& dict = stack_.back();  // a key is only ever placed in a dict
                dict.haveKey = true;
                dict.key = key;
                dict.keyAt = frame.at;
                if (dict.place != Place::Other) dict.keys.push_back(key);
                break;
            }
            case Kind::Dict:
                if (frame.haveKey) return false;
                std::sort(frame.keys.begin(), frame.keys.end());
                if (std::adjacent_find(frame.keys.begin(), frame.keys.end()) != frame.keys.end())
                    return false;
                break;
            case Kind::Plist:
                if (!frame.filled) return false;
                break;
            default:
                break;
        }
        done_ = stack_.empty();
        return true;
    }

    // p_ is just past the "<array>" starting at arrayAt, the value of a track entry's "ghost":
    // the span runs to the first "</array>", provided that no other array, comment, CDATA
    // section or processing instruction starts before it (any of them could hide or move it).
    bool skipGhost(const Frame& track, size_t arrayAt) {
        const char* const end = text_.data() + text_.size();
        const char* at = firstArrayOrMarkup(text_.data() + p_, end);
        static constexpr std::string_view kEnd = "</array>";
        if (!at || static_cast<size_t>(end - at) < kEnd.size() ||
            std::memcmp(at, kEnd.data(), kEnd.size()) != 0)
            return false;
        p_ = static_cast<size_t>(at - text_.data()) + kEnd.size();
        spans_.push_back(Span{std::string(track.entryKey), track.keyAt, arrayAt, p_});
        return true;
    }

    static bool isArrayOrMarkup(const char* p) {
        return p[0] == '<' && (p[1] == 'a' || p[1] == '!' || p[1] == '?' || (p[1] == '/' && p[2] == 'a'));
    }

    // The first "<a", "</a", "<!" or "<?" in [p, end), or null. A ghost is nearly all of a large
    // profile and has a '<' every few bytes, so this looks at 16 bytes at a time (the compiler's
    // portable vectors: SSE2 or NEON).
    static const char* firstArrayOrMarkup(const char* p, const char* end) {
        using Bytes = unsigned char __attribute__((vector_size(16)));
        auto load = [](const char* at) {
            Bytes v;
            std::memcpy(&v, at, sizeof v);
            return v;
        };
        auto splat = [](char c) {
            Bytes v;
            std::memset(&v, c, sizeof v);
            return v;
        };
        const Bytes lt = splat('<'), a = splat('a'), bang = splat('!'), question = splat('?'),
                    slash = splat('/');
        for (; end - p >= 18; p += 16) {
            const Bytes here = load(p), next = load(p + 1), after = load(p + 2);
            const auto hit = (here == lt) & ((next == a) | (next == bang) | (next == question) |
                                             ((next == slash) & (after == a)));
            uint64_t halves[2];
            std::memcpy(halves, &hit, sizeof halves);
            if (halves[0] | halves[1]) break;  // the byte loop below finds which one
        }
        for (; end - p >= 3; ++p) {
            if (isArrayOrMarkup(p)) return p;
        }
        return nullptr;
    }

    std::string_view text_;
    size_t p_ = 0;
    bool done_ = false;  // the root element has ended
    std::vector<Frame> stack_;
    std::vector<Span> spans_;
};

// The spans of every track entry's ghost in text, in text order; nothing when the text is not
// laid out as the scan expects.
std::optional<std::vector<Span>> findGhosts(std::string_view text) {
    return Scanner(text).run();
}

// The text without each ghost's key and array: the rest of the profile.
std::string withoutGhosts(std::string_view text, const std::vector<Span>& spans) {
    size_t cut = 0;
    for (const Span& span : spans) cut += span.end - span.cut;
    std::string rest;
    rest.reserve(text.size() - cut);
    size_t from = 0;
    for (const Span& span : spans) {
        rest.append(text.substr(from, span.cut - from));
        from = span.end;
    }
    rest.append(text.substr(from));
    return rest;
}

}  // namespace ghostscan
}  // namespace

// ---- 8. Loading ------------------------------------------------------------------------------

void User::load() {
    engine::FileUtils& files = engine::FileUtils::i();
    profilePath_ = files.writablePath() + kProfileFile;
    loadProfileFile();
    for (auto [name, map] : {std::pair{kDefaultsFile, &defaults_}, std::pair{kCatalogueFile, &catalogue_}}) {
        const std::string path = files.fullPathForFilename(name);
        if (path.empty()) {
            engine::log("[EE] Can't read property list %s: no such file", name);
            continue;
        }
        *map = engine::plist::readMapFile(path);
    }
}

void User::loadProfileFile() {
    if (!engine::FileUtils::isFileExist(profilePath_)) return;  // a fresh install
    if (std::shared_ptr<const LoadedText> text = LoadedText::read(profilePath_)) {
        if (loadDeferringGhosts(text)) return;
        // The whole text, ghosts and all: the scan did not recognise its layout, found no ghost
        // to defer, or the rest of the profile did not read (then this refuses it too).
        if (std::optional<ValueMap> map = engine::plist::parseMap(std::string(text->text()), profilePath_)) {
            auto table = std::make_shared<GhostTable>();
            liftGhosts(*map, *table);
            profile_ = std::move(*map);
            ghosts_ = std::move(table);
            return;
        }
    }
    // Unreadable: start empty, but keep the player's file for recovery instead of letting the
    // next save replace it.
    if (!moveAside(profilePath_)) savesBlocked_ = true;
}

bool User::loadDeferringGhosts(const std::shared_ptr<const LoadedText>& text) {
    const std::optional<std::vector<ghostscan::Span>> spans = ghostscan::findGhosts(text->text());
    if (!spans || spans->empty()) return false;
    std::optional<ValueMap> map = engine::plist::parseMap(ghostscan::withoutGhosts(text->text(), *spans),
                                                          profilePath_ + " without its ghosts");
    if (!map) return false;
    // Every ghost found belongs to a track entry the reader found, which has no other ghost.
    auto tracksIt = map->find("tracks");
    if (tracksIt == map->end() || tracksIt->second.getType() != Value::Type::Map) return false;
    const ValueMap& tracks = tracksIt->second.asValueMap();
    for (const ghostscan::Span& span : *spans) {
        auto entry = tracks.find(span.key);
        if (entry == tracks.end() || entry->second.getType() != Value::Type::Map ||
            entry->second.asValueMap().count("ghost"))
            return false;
    }
    auto table = std::make_shared<GhostTable>();
    liftGhosts(*map, *table);  // ghosts written in full where the scan left them (empty lists)
    for (const ghostscan::Span& span : *spans) {
        const std::string_view ghostText = text->text().substr(span.array, span.end - span.array);
        if (!table->emplace(span.key, StoredGhost{nullptr, text, ghostText, false}).second) return false;
    }
    profile_ = std::move(*map);
    ghosts_ = std::move(table);
    return true;
}

void User::liftGhosts(ValueMap& profile, GhostTable& table) {
    auto tracksIt = profile.find("tracks");
    if (tracksIt == profile.end() || tracksIt->second.getType() != Value::Type::Map) return;
    for (auto& [key, entry] : tracksIt->second.asValueMap()) {
        if (entry.getType() != Value::Type::Map) continue;
        ValueMap& track = entry.asValueMap();
        auto ghostIt = track.find("ghost");
        if (ghostIt == track.end()) continue;
        table[key] =
            StoredGhost{std::make_shared<const GhostPath>(GhostPath::create(ghostIt->second.asValueVector())),
                        nullptr,
                        {},
                        false};
        track.erase(ghostIt);
    }
}

namespace {

std::string localStamp() {
    return engine::sys::formatLocalTime("%Y%m%d-%H%M%S", engine::sys::nowSeconds());
}

// Moves the file at from to the first free one of base, base-2, ... base-100, never replacing
// a file. The name taken, or nothing with error set (0 when every name is taken).
std::optional<std::string> moveToFreeName(const std::string& from, const std::string& base, int& error) {
    error = 0;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // link() refuses an existing name, so an earlier kept copy is never replaced.
        if (::link(from.c_str(), target.c_str()) == 0) {
            ::unlink(from.c_str());
            return target;
        }
        if (errno == EEXIST || engine::FileUtils::isFileExist(target)) continue;
        // A folder without hard links: a plain rename onto a name just seen to be free.
        if (::rename(from.c_str(), target.c_str()) == 0) return target;
        error = errno;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool User::moveAside(const std::string& path) {
    int error = 0;
    if (std::optional<std::string> kept = moveToFreeName(path, path + ".bad-" + localStamp(), error)) {
        engine::log("[EE] Can't read the profile %s; kept it as %s and started an empty profile",
                    path.c_str(), kept->c_str());
        return true;
    }
    engine::log(
        "[EE] Can't read the profile %s and can't move it aside (%s); started an empty "
        "profile that is not saved in this run",
        path.c_str(), error ? std::strerror(error) : "no free name");
    return false;
}

bool User::keepUnreadableGhost(const std::string& key, std::string_view text) {
    const std::string temporary = profilePath_ + ".bad-ghost.tmp";
    // Written whole under a temporary name first, so a kept file is never half a ghost.
    const char* reason = "its copy could not be written";  // the file utilities have logged why
    if (engine::FileUtils::writeFileAtomically(temporary, std::string(text))) {
        int error = 0;
        if (std::optional<std::string> kept =
                moveToFreeName(temporary, profilePath_ + ".bad-ghost-" + key + "-" + localStamp(), error)) {
            engine::log("[II] Kept the unreadable ghost of track %s as %s and left it out of the profile",
                        key.c_str(), kept->c_str());
            return true;
        }
        ::unlink(temporary.c_str());
        reason = error ? std::strerror(error) : "no free name";
    }
    engine::log(
        "[EE] Can't keep the unreadable ghost of track %s aside (%s); it stays in the profile as it was",
        key.c_str(), reason);
    return false;
}

}  // namespace game
