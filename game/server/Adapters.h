#pragma once
// Adapters: stateless converters from a parsed server reply (a RapidJSON value) to the records
// of game/server/Records.h. The services call them only when the call's Error code is 0.
//
// An adapter never reads outside the reply and never trips an assertion, whatever the reply
// holds. Each fault it meets gives the field's default and exactly one log line beginning
// "[EE] Server data format error: ", naming the member and where it was met, e.g.
//   [EE] Server data format error: characters[1] has no member "speed".
//   [EE] Server data format error: member "track/id" of Competition is not an integer.
// A fault is: a required member that is absent, null or of another type; an optional member
// of another type (absent or null is no fault); a value that is not an object where a record
// is expected; an array member that is not an array; an id that cannot be turned into an index.
// Members that are "taken only when" they have a type (UserData's "second_name", "last_name",
// "coins"; the result rows' "minutes", "seconds", "miss_circle_N") are silently skipped
// otherwise.
//
// Lists: an absent (or null) array gives an empty list. An element that is not an object is
// left out. A character or track element with a fault in a required member is left out too,
// because a half-read one would overwrite real progress in the profile (a default character
// index would be character 0); other records are kept with the defaults of what was missing.
//
// No state: any thread, but a RapidJSON value is read by one thread at a time.

#include <vector>

#include "game/server/Records.h"
#include "rapidjson/fwd.h"

namespace game {

class UserDataAdapter {
public:
    /// value is the user object: "id", "first_name" (required string), "second_name" and
    /// "last_name" (when strings), "coins" (when an integer), "email" (required string),
    /// "characters", "tracks", "token" (optional string).
    static UserData adapt(const rapidjson::Value& value);
};

class CharDataAdapter {
public:
    /// One per complete element of value's "characters" array, in order. Required:
    /// "character_id" (>= 1; charId is one less), "stamina", "breath", "speed",
    /// "sporting_spirit" (kept in hundredths, see moraleFromSportingSpirit); optional:
    /// "experience", "lvl" (>= 1; level is one less), "skill_points". All 32-bit integers.
    static std::vector<CharData> adaptArray(const rapidjson::Value& value);
};

class TrackDataAdapter {
public:
    /// The game's track index ("track" -> "id" - 1, "id" >= 1) of each element of value's
    /// "tracks" array, in order.
    static std::vector<int> adaptArray(const rapidjson::Value& value);
};

class PrizeDataAdapter {
public:
    /// A prize object: when "prize" is present, its "name", "desc", "type" -> "name",
    /// "type" -> "id" and "value" (all required then), physical = (type id 1); then
    /// "position" (optional), then "id" (required).
    static PrizeData adapt(const rapidjson::Value& value);
};

class CompetitionAdapter {
public:
    /// A competition object: "id", "track" -> "id" (kept 1-based), "name", "price" (any number,
    /// truncated toward zero), "date_start" and "date_end" (integer seconds), "prizes"
    /// (optional array of prize objects, in order).
    static Competition adapt(const rapidjson::Value& value);
    /// One per object element of value's "competitions" array, in order.
    static std::vector<Competition> adaptArray(const rapidjson::Value& value);
};

class RatingsAdapter {
public:
    /// A rating row: "id", "first_name", "rating" and "result_id" (the player's best run),
    /// each optional; time 0 and no hits.
    static RatingsItem adapt(const rapidjson::Value& value);
    /// One per object element of value's "users" array, in order.
    static std::vector<RatingsItem> adaptArray(const rapidjson::Value& value);
};

class ResultsAdapter {
public:
    /// A result row: userId, name and rating from the required object "user" (read as a rating
    /// row), the row's optional "result_id"; time = ("minutes" x 60 + "seconds") x 10^9 ns
    /// when both are numbers, else 0; for stages 1..5, 5 - "miss_circle_N" appended to hits
    /// when that member is a number (missing stages leave no gap).
    static RatingsItem adapt(const rapidjson::Value& value);
    /// One per object element of the document's "results" array, in order.
    static std::vector<RatingsItem> adaptArray(const rapidjson::Value& document);
};

}  // namespace game
