/*
 * Turns parsed server replies into the game's records. Each public adapter first checks that it
 * was given an object, then reads it through Fields, which looks up a member, checks its kind and
 * logs what is wrong. A bad member usually costs only itself: the record keeps its default there
 * and reading goes on. Characters and owned tracks are stricter, and an entry without its required
 * members is left out of the list. Units and numbering change on the way: dates go from seconds to
 * nanoseconds, and character ids, levels and owned track ids from 1-based to 0-based.
 */
#include "game/server/Adapters.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "rapidjson/document.h"

namespace game {

namespace {

using Json = rapidjson::Value;

constexpr int64_t kNanosPerSecond = 1'000'000'000;
const char* const kReply = "the reply";

// Int and Int64 accept only integers that fit 32 or 64 bits, so a value parsed as a double, such
// as 5.0, fails them. Number accepts integers and fractions alike.
enum class Kind { Int, Int64, Number, String, Object, Array };

// Required: absent, null or another kind is a fault. Optional: absent or null is no fault,
// another kind is. Lenient: taken only when it has the kind, silently skipped otherwise.
enum class Need { Required, Optional, Lenient };

bool hasKind(const Json& v, Kind kind) {
    switch (kind) {
        case Kind::Int:
            return v.IsInt();
        case Kind::Int64:
            return v.IsInt64();
        case Kind::Number:
            return v.IsNumber();
        case Kind::String:
            return v.IsString();
        case Kind::Object:
            return v.IsObject();
        case Kind::Array:
            return v.IsArray();
    }
    return false;
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Int:
        case Kind::Int64:
            return "an integer";
        case Kind::Number:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
    }
    return "";
}

void logFault(const std::string& what) {
    engine::logLine("[EE] Server data format error: " + what);
}

bool expectObject(const Json& v, const std::string& where) {
    if (v.IsObject()) return true;
    logFault(where + " is not an object.");
    return false;
}

// The explicit length keeps text that contains a zero character whole.
std::string jsonString(const Json& v) {
    return std::string(v.GetString(), v.GetStringLength());
}

// Whole seconds to nanoseconds, or nothing when the product leaves 64 bits.
std::optional<int64_t> secondsToNanos(int64_t seconds) {
    // The limits are divided rather than the product tested, because signed overflow is undefined.
    // The largest value accepted is 9'223'372'036 seconds; one more returns nothing.
    if (seconds > std::numeric_limits<int64_t>::max() / kNanosPerSecond ||
        seconds < std::numeric_limits<int64_t>::min() / kNanosPerSecond)
        return std::nullopt;
    return seconds * kNanosPerSecond;
}

// A number truncated toward zero, or nothing when it does not fit an int (converting such a
// double is undefined).
std::optional<int> truncatedInt(double v) {
    const double t = std::trunc(v);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // Truncating first lets 2147483647.9 through as 2147483647.
    if (!(t >= static_cast<double>(std::numeric_limits<int>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int>::max())))
        return std::nullopt;
    return static_cast<int>(t);
}

// Reads the members of one JSON object (which the caller has checked is an object), logging
// each fault once. `where` names the object in log lines ("Competition", "characters[2]");
// `prefix` is the path from it to this object ("track/") for nested objects. Faults are
// counted in a counter shared with the nested readers, so a record knows it is incomplete.
class Fields {
public:
    // `faults` may be null when the caller keeps an incomplete record anyway; faults are then only
    // logged.
    Fields(const Json& object, std::string where, int* faults, std::string prefix = {})
        : object_(object), where_(std::move(where)), prefix_(std::move(prefix)), faults_(faults) {}

    /// The member when present and of the kind; otherwise nullptr after the line need asks for.
    const Json* get(const char* key, Kind kind, Need need) const {
        // FindMember requires an object, which is why callers check the kind before they build a
        // Fields.
        const auto it = object_.FindMember(key);
        if (it == object_.MemberEnd()) {
            if (need == Need::Required) fault(where_ + " has no member \"" + prefix_ + key + "\".");
            return nullptr;
        }
        const Json& v = it->value;
        if (hasKind(v, kind)) return &v;
        // For example, an optional "lvl" of null passes silently and one of "3" is a fault, while
        // a lenient member is never one here.
        const bool isFault = need == Need::Required || (need == Need::Optional && !v.IsNull());
        if (isFault)
            fault("member \"" + prefix_ + key + "\" of " + where_ + " is not " + kindName(kind) + ".");
        return nullptr;
    }

    // Like the other readers, this leaves the field as it was when the member is missing or
    // unusable, so the record's initial value acts as the default.
    void readInt(const char* key, Need need, int& field) const {
        if (const Json* v = get(key, Kind::Int, need)) field = v->GetInt();
    }
    void readInt64(const char* key, Need need, int64_t& field) const {
        if (const Json* v = get(key, Kind::Int64, need)) field = v->GetInt64();
    }
    void readString(const char* key, Need need, std::string& field) const {
        if (const Json* v = get(key, Kind::String, need)) field = jsonString(*v);
    }
    /// A 1-based server id as a 0-based index; false (after a line) when absent or below 1.
    bool readIndex(const char* key, Need need, int& field) const {
        const Json* v = get(key, Kind::Int, need);
        if (!v) return false;
        // A value below 1 counts as a fault even for an optional member, and the field keeps its
        // value. An id of 1 becomes index 0.
        if (v->GetInt() < 1) {
            outOfRange(key);
            return false;
        }
        field = v->GetInt() - 1;
        return true;
    }
    void readTime(const char* key, Need need, int64_t& field) const {
        // A time too large for 64-bit nanoseconds is logged as out of range and leaves the field
        // alone.
        const Json* v = get(key, Kind::Int64, need);
        if (!v) return;
        if (const auto nanos = secondsToNanos(v->GetInt64()))
            field = *nanos;
        else
            outOfRange(key);
    }
    /// The nested object under key, read with the same name and counter.
    std::optional<Fields> child(const char* key, Need need) const {
        // When the nested object itself is missing, at most one line is logged for it and none for
        // its members.
        const Json* v = get(key, Kind::Object, need);
        if (!v) return std::nullopt;
        // The prefix grows with each level, so a fault two levels down is logged as member
        // "prize/type/id" of "prizes[0]".
        return Fields(*v, where_, faults_, prefix_ + key + "/");
    }

    // Public because some adapters convert values themselves, such as the price, and report a
    // misfit through the same log and counter.
    void outOfRange(const char* key) const {
        fault("member \"" + prefix_ + key + "\" of " + where_ + " is out of range.");
    }

private:
    void fault(const std::string& what) const {
        logFault(what);
        if (faults_) ++*faults_;
    }

    // Borrowed from the parsed document, which must outlive this reader and its children.
    const Json& object_;
    std::string where_;
    std::string prefix_;
    int* faults_;
};

// Calls visit(element, where) for each element of owner's array member key that is an object,
// in order; an absent or null array visits nothing.
template <class Visit>
void eachObject(const Fields& owner, const char* key, Visit visit) {
    // An array member of the wrong kind is logged once through the owner and, like an absent one,
    // visits nothing.
    const Json* array = owner.get(key, Kind::Array, Need::Optional);
    if (!array) return;
    size_t index = 0;
    for (const Json& element : array->GetArray()) {
        // The index also advances past elements that are skipped, so the logged name matches the
        // element's place in the reply.
        const std::string where = std::string(key) + "[" + std::to_string(index++) + "]";
        if (expectObject(element, where)) visit(element, where);
    }
}

std::optional<CharData> adaptChar(const Json& object, const std::string& where) {
    int faults = 0;
    const Fields f(object, where, &faults);
    CharData c;
    // An id below 1 counts as a fault here and drops the whole character.
    f.readIndex("character_id", Need::Required, c.charId);
    f.readInt("stamina", Need::Required, c.stamina);
    f.readInt("breath", Need::Required, c.breath);
    f.readInt("speed", Need::Required, c.speed);
    f.readInt("sporting_spirit", Need::Required, c.sportingSpirit);
    if (faults > 0) return std::nullopt;  // a half-read character must not overwrite a real one
    // Read after the check on purpose: a malformed optional member is logged and keeps its
    // default, but does not cost the character.
    f.readInt("experience", Need::Optional, c.experience);
    f.readIndex("lvl", Need::Optional, c.level);
    f.readInt("skill_points", Need::Optional, c.skillPoints);
    return c;
}

std::vector<CharData> adaptChars(const Fields& owner) {
    std::vector<CharData> list;
    eachObject(owner, "characters", [&](const Json& element, const std::string& where) {
        if (auto c = adaptChar(element, where)) list.push_back(*c);
    });
    return list;
}

// Returns 0-based indices, so a track id of 4 gives 3. Entries without a usable id are left out,
// and the list can be shorter than the array.
std::vector<int> adaptTracks(const Fields& owner) {
    std::vector<int> list;
    eachObject(owner, "tracks", [&](const Json& element, const std::string& where) {
        int faults = 0;
        const Fields f(element, where, &faults);
        const auto track = f.child("track", Need::Required);
        int index = 0;
        if (track && track->readIndex("id", Need::Required, index)) list.push_back(index);
    });
    return list;
}

PrizeData adaptPrize(const Json& object, const std::string& where) {
    // No counter: a prize with faults is still returned, with defaults in the members that failed.
    const Fields f(object, where, nullptr);
    PrizeData p;
    if (const auto prize = f.child("prize", Need::Optional)) {
        prize->readString("name", Need::Required, p.name);
        prize->readString("desc", Need::Required, p.desc);
        if (const auto type = prize->child("type", Need::Required)) {
            type->readString("name", Need::Required, p.typeName);
            type->readInt("id", Need::Required, p.typeId);
        }
        // Derived from the type id, so it has to follow the reading of "type".
        p.physical = p.typeId == 1;
        prize->readInt("value", Need::Required, p.value);
    }
    f.readInt("position", Need::Optional, p.position);
    // The position and this id belong to the outer entry, not to the nested "prize" object.
    f.readInt("id", Need::Required, p.id);
    return p;
}

Competition adaptCompetition(const Json& object, const std::string& where) {
    const Fields f(object, where, nullptr);
    Competition c;
    f.readInt("id", Need::Required, c.id);
    // Kept as the server's own id, unlike the 0-based indices that adaptTracks returns.
    if (const auto track = f.child("track", Need::Required)) track->readInt("id", Need::Required, c.trackId);
    f.readString("name", Need::Required, c.name);
    // Read as any number because a price may have a fraction; 49.9 is stored as 49.
    if (const Json* price = f.get("price", Kind::Number, Need::Required)) {
        if (const auto fee = truncatedInt(price->GetDouble()))
            c.price = *fee;
        else
            f.outOfRange("price");
    }
    f.readTime("date_start", Need::Required, c.dtBeg);
    f.readTime("date_end", Need::Required, c.dtEnd);
    eachObject(f, "prizes", [&](const Json& element, const std::string& elementWhere) {
        c.prizes.push_back(adaptPrize(element, elementWhere));
    });
    return c;
}

// Shared by two reply shapes: rating lists hold these members in the row itself, results hold them
// in a nested "user".
void readRatingRow(const Fields& f, RatingsItem& row) {
    f.readInt("id", Need::Optional, row.userId);
    f.readString("first_name", Need::Optional, row.name);
    f.readInt("rating", Need::Optional, row.rating);
    f.readInt64("result_id", Need::Optional, row.resultId);
}

RatingsItem adaptRating(const Json& object, const std::string& where) {
    RatingsItem row;
    readRatingRow(Fields(object, where, nullptr), row);
    return row;
}

RatingsItem adaptResult(const Json& object, const std::string& where) {
    const Fields f(object, where, nullptr);
    RatingsItem row;
    if (const auto user = f.child("user", Need::Required)) readRatingRow(*user, row);
    // Read after the user's members, so a result_id on the result itself wins; without one, the
    // value found under "user" stays.
    f.readInt64("result_id", Need::Optional, row.resultId);

    // Both parts are needed. If either is absent or not a number, the row keeps its default time
    // and nothing is logged.
    const Json* minutes = f.get("minutes", Kind::Number, Need::Lenient);
    const Json* seconds = f.get("seconds", Kind::Number, Need::Lenient);
    if (minutes && seconds) {
        // Computed in double because either part may have a fraction: 1 minute and 23.5 seconds
        // give 83.5 * 1e9 = 83'500'000'000 ns.
        const double nanos = (minutes->GetDouble() * 60.0 + seconds->GetDouble()) * 1e9;
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (nanos > -9.2233720368547758e18 && nanos < 9.2233720368547758e18)
            row.time = static_cast<int64_t>(nanos);
        else
            f.outOfRange("minutes");
    }

    // Each stage's misses are turned into hits out of five, so 2 misses are stored as 3. An absent
    // stage adds no entry.
    for (int stage = 1; stage <= 5; ++stage) {
        const std::string key = "miss_circle_" + std::to_string(stage);
        const Json* misses = f.get(key.c_str(), Kind::Number, Need::Lenient);
        if (!misses) continue;
        // The lower bound keeps 5 - m within an int: at m = -2147483642 the result is exactly
        // 2147483647, and anything smaller would overflow.
        if (const auto m = truncatedInt(misses->GetDouble()); m && *m >= 5 - std::numeric_limits<int>::max())
            row.hits.push_back(5 - *m);
        else
            f.outOfRange(key.c_str());
    }
    return row;
}

// Reads the array under `key` of a reply object. Each element that is an object yields a record in
// reply order, even if some of its members were faulty; other elements are logged and skipped.
template <class T, class Adapt>
std::vector<T> adaptList(const Json& value, const char* key, Adapt adapt) {
    std::vector<T> list;
    if (!expectObject(value, kReply)) return list;
    eachObject(Fields(value, kReply, nullptr), key,
               [&](const Json& element, const std::string& where) { list.push_back(adapt(element, where)); });
    return list;
}

}  // namespace

UserData UserDataAdapter::adapt(const Json& value) {
    UserData u;
    // A value that is not an object yields the default record, so the caller gets no separate
    // failure sign.
    if (!expectObject(value, "UserData")) return u;
    const Fields f(value, "UserData", nullptr);
    f.readInt("id", Need::Required, u.id);
    f.readString("first_name", Need::Required, u.firstName);
    f.readString("second_name", Need::Lenient, u.secondName);
    f.readString("last_name", Need::Lenient, u.lastName);
    f.readInt("coins", Need::Lenient, u.coins);
    f.readString("email", Need::Required, u.email);
    // The same helpers serve the stand-alone character and track replies below, so the rules for
    // dropping entries are identical.
    u.characters = adaptChars(f);
    u.tracks = adaptTracks(f);
    f.readString("token", Need::Optional, u.token);
    return u;
}

// Expects the whole reply object with the list under "characters", not a bare array; anything else
// gives an empty list.
std::vector<CharData> CharDataAdapter::adaptArray(const Json& value) {
    if (!expectObject(value, kReply)) return {};
    return adaptChars(Fields(value, kReply, nullptr));
}

std::vector<int> TrackDataAdapter::adaptArray(const Json& value) {
    if (!expectObject(value, kReply)) return {};
    return adaptTracks(Fields(value, kReply, nullptr));
}

PrizeData PrizeDataAdapter::adapt(const Json& value) {
    if (!expectObject(value, "PrizeData")) return {};
    return adaptPrize(value, "PrizeData");
}

Competition CompetitionAdapter::adapt(const Json& value) {
    if (!expectObject(value, "Competition")) return {};
    return adaptCompetition(value, "Competition");
}

std::vector<Competition> CompetitionAdapter::adaptArray(const Json& value) {
    return adaptList<Competition>(value, "competitions", adaptCompetition);
}

RatingsItem RatingsAdapter::adapt(const Json& value) {
    if (!expectObject(value, "RatingsItem")) return {};
    return adaptRating(value, "RatingsItem");
}

std::vector<RatingsItem> RatingsAdapter::adaptArray(const Json& value) {
    return adaptList<RatingsItem>(value, "users", adaptRating);
}

RatingsItem ResultsAdapter::adapt(const Json& value) {
    if (!expectObject(value, "ResultsItem")) return {};
    return adaptResult(value, "ResultsItem");
}

// The argument is the whole reply, whose rows lie under "results"; a reply that is not an object
// gives an empty list.
std::vector<RatingsItem> ResultsAdapter::adaptArray(const Json& document) {
    return adaptList<RatingsItem>(document, "results", adaptResult);
}

}  // namespace game
