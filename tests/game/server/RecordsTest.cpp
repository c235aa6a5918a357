/*
 * Feeds small JSON replies to the adapters and checks the records they build together with the
 * error lines they log. Most tests are tables: run() parses a case's text, hands it to one
 * adapter, compares the number of logged lines and then calls the case's own check on the result.
 * The adapters don't stop at a bad member: it keeps its default, a bad list element is dropped,
 * and reading goes on. What differs from member to member is whether that happens silently or with
 * a line, so the error count matters as much as the values. The last tests pin the wording of the
 * lines and the morale conversion.
 */
#include "game/server/Records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/server/Adapters.h"
#include "rapidjson/document.h"

using namespace game;

namespace {

// Nanoseconds in a second: the records hold times in nanoseconds, while the replies give seconds,
// or minutes and seconds.
constexpr int64_t kSecond = 1'000'000'000;

// One reply and what the adapter must make of it: the record checks and the number of "[EE]"
// lines (every line the adapter writes must be one of them).
template <class Result>
struct Case {
    const char* name;
    const char* json;
    int errors;
    // May be empty, as in the cases that pass nullptr; then just the error count is tested.
    std::function<void(const Result&)> check;
};

// Callers name Result explicitly, because it can't be deduced from a braced list of cases. A text
// that doesn't parse is a mistake in the table and ends the whole run, as the assertion returns
// from this function.
template <class Result>
void run(const std::vector<Case<Result>>& cases,
         const std::function<Result(const rapidjson::Value&)>& adapt) {
    for (const Case<Result>& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        document.Parse(c.json);
        ASSERT_FALSE(document.HasParseError()) << c.json;
        engine::LogCapture log;
        const Result result = adapt(document);
        // The two comparisons work together: the first counts the format errors, the second all
        // lines, so a line of another kind fails the case even when the first count is right.
        EXPECT_EQ(log.count("[EE] Server data format error: "), c.errors);
        EXPECT_EQ(log.lines().size(), static_cast<size_t>(c.errors));
        if (c.check) c.check(result);
    }
}

// Doesn't check that the text parsed, so it has to be given well-formed JSON. The adapted record
// is dropped and just the log is kept.
std::vector<std::string> linesOf(const char* json,
                                 const std::function<void(const rapidjson::Value&)>& adapt) {
    rapidjson::Document document;
    document.Parse(json);
    engine::LogCapture log;
    adapt(document);
    return log.lines();
}

// Ids and levels count from 1 here and from 0 in the record: character 2 at level 3 becomes index
// 1 at level 2, and tracks 1 and 3 become 0 and 2.
const char* const kUser = R"({"id":9,"token":"t0k","first_name":"Ann","second_name":"B","last_name":"C",
  "email":"a@b","coins":40,
  "characters":[{"character_id":2,"stamina":3,"breath":2,"speed":4,"sporting_spirit":75,
                 "experience":250,"lvl":3,"skill_points":1}],
  "tracks":[{"track":{"id":1}},{"track":{"id":3}}]})";

// The id, first name and email are required, and a bad one costs a line. Coins, second name and
// last name of a wrong type are ignored silently, but a token, characters or tracks of a wrong
// type is reported, though each may be absent. The id 4294967296 is 2 to the power of 32, whose
// low 32 bits are zero: a plain cast would give the expected 0 as well, so it is the error count
// that proves the refusal.
TEST(RecordsTest, UserRecord) {
    run<UserData>(
        {
            {"complete", kUser, 0,
             [](const UserData& u) {
                 EXPECT_EQ(u.id, 9);
                 EXPECT_EQ(u.token, "t0k");
                 EXPECT_EQ(u.firstName, "Ann");
                 EXPECT_EQ(u.secondName, "B");
                 EXPECT_EQ(u.lastName, "C");
                 EXPECT_EQ(u.email, "a@b");
                 EXPECT_EQ(u.coins, 40);
                 EXPECT_EQ(u.tracks, (std::vector<int>{0, 2}));
                 ASSERT_EQ(u.characters.size(), 1u);
                 EXPECT_EQ(u.characters[0].charId, 1);
                 EXPECT_EQ(u.characters[0].level, 2);
             }},
            {"coins as text are left out silently", R"({"id":1,"first_name":"A","email":"e","coins":"10"})",
             0, [](const UserData& u) { EXPECT_EQ(u.coins, 0); }},
            {"names that are no strings are left out silently",
             R"({"id":1,"first_name":"A","email":"e","second_name":null,"last_name":5})", 0,
             [](const UserData& u) {
                 EXPECT_EQ(u.secondName, "");
                 EXPECT_EQ(u.lastName, "");
             }},
            {"no token, characters or tracks", R"({"id":1,"first_name":"A","email":"e"})", 0,
             [](const UserData& u) {
                 EXPECT_EQ(u.token, "");
                 EXPECT_TRUE(u.characters.empty());
                 EXPECT_TRUE(u.tracks.empty());
             }},
            {"no id", R"({"first_name":"A","email":"e"})", 1, [](const UserData& u) { EXPECT_EQ(u.id, 0); }},
            {"id as text", R"({"id":"5","first_name":"A","email":"e"})", 1,
             [](const UserData& u) { EXPECT_EQ(u.id, 0); }},
            {"id with a fraction", R"({"id":5.5,"first_name":"A","email":"e"})", 1,
             [](const UserData& u) { EXPECT_EQ(u.id, 0); }},
            {"id beyond 32 bits", R"({"id":4294967296,"first_name":"A","email":"e"})", 1,
             [](const UserData& u) { EXPECT_EQ(u.id, 0); }},
            {"first name is a number", R"({"id":1,"first_name":7,"email":"e"})", 1,
             [](const UserData& u) { EXPECT_EQ(u.firstName, ""); }},
            {"email is null", R"({"id":1,"first_name":"A","email":null})", 1,
             [](const UserData& u) { EXPECT_EQ(u.email, ""); }},
            {"token is a number", R"({"id":1,"first_name":"A","email":"e","token":5})", 1,
             [](const UserData& u) { EXPECT_EQ(u.token, ""); }},
            {"characters is a string", R"({"id":1,"first_name":"A","email":"e","characters":"x"})", 1,
             [](const UserData& u) { EXPECT_TRUE(u.characters.empty()); }},
            {"tracks is an object", R"({"id":1,"first_name":"A","email":"e","tracks":{"track":{"id":1}}})", 1,
             [](const UserData& u) { EXPECT_TRUE(u.tracks.empty()); }},
            {"not an object", "[1,2]", 1, [](const UserData& u) { EXPECT_EQ(u.id, 0); }},
            {"null", "null", 1, nullptr},
        },
        UserDataAdapter::adapt);
}

// A bad required member drops the whole character, while a bad optional one falls back to 0 and
// keeps it; both cost one line. Null counts as absent for the optional members and is silent. The
// smallest id has to be refused before the step to an index, since -2147483648 minus 1 overflows
// int. A level of 0 would become -1 by the same step, so it is reported and stays 0.
TEST(RecordsTest, CharacterList) {
    // Turns a check of one record into a check of a list that must hold exactly that record. The
    // inner lambda copies check, because the parameter is a reference that may be dangling by the
    // time run() calls it.
    const auto only = [](const std::function<void(const CharData&)>& check) {
        return [check](const std::vector<CharData>& list) {
            ASSERT_EQ(list.size(), 1u);
            check(list[0]);
        };
    };
    const auto none = [](const std::vector<CharData>& list) { EXPECT_TRUE(list.empty()); };
    run<std::vector<CharData>>(
        {
            {"ids and levels become indices; optional members default",
             R"({"characters":[{"character_id":1,"lvl":1,"stamina":3,"breath":2,"speed":4,"sporting_spirit":75}]})",
             0, only([](const CharData& c) {
                 EXPECT_EQ(c.charId, 0);
                 EXPECT_EQ(c.level, 0);
                 EXPECT_EQ(c.experience, 0);
                 EXPECT_EQ(c.skillPoints, 0);
                 EXPECT_EQ(c.stamina, 3);
                 EXPECT_EQ(c.breath, 2);
                 EXPECT_EQ(c.speed, 4);
                 EXPECT_EQ(c.sportingSpirit, 75);
             })},
            {"order is kept",
             R"({"characters":[{"character_id":3,"stamina":1,"breath":1,"speed":1,"sporting_spirit":1},
                               {"character_id":1,"stamina":2,"breath":2,"speed":2,"sporting_spirit":2}]})",
             0,
             [](const std::vector<CharData>& list) {
                 // The ids came as 3 and 1, so the list follows the reply and isn't sorted by
                 // index.
                 ASSERT_EQ(list.size(), 2u);
                 EXPECT_EQ(list[0].charId, 2);
                 EXPECT_EQ(list[1].charId, 0);
             }},
            {"a character without speed is left out",
             R"({"characters":[{"character_id":1,"stamina":3,"breath":2,"sporting_spirit":75}]})", 1, none},
            {"a character id of 0 is left out",
             R"({"characters":[{"character_id":0,"stamina":3,"breath":2,"speed":1,"sporting_spirit":75}]})",
             1, none},
            {"the smallest character id is left out",
             R"({"characters":[{"character_id":-2147483648,"stamina":3,"breath":2,"speed":1,"sporting_spirit":7}]})",
             1, none},
            {"a character id as text is left out",
             R"({"characters":[{"character_id":"1","stamina":3,"breath":2,"speed":1,"sporting_spirit":75}]})",
             1, none},
            {"an element that is no object is left out, the next is read",
             R"({"characters":[5,{"character_id":2,"stamina":3,"breath":2,"speed":1,"sporting_spirit":75}]})",
             1, only([](const CharData& c) { EXPECT_EQ(c.charId, 1); })},
            {"a level of 0 keeps the character at level 0",
             R"({"characters":[{"character_id":1,"stamina":3,"breath":2,"speed":1,"sporting_spirit":7,"lvl":0}]})",
             1, only([](const CharData& c) { EXPECT_EQ(c.level, 0); })},
            {"experience as text",
             R"({"characters":[{"character_id":1,"stamina":3,"breath":2,"speed":1,"sporting_spirit":7,
                                "experience":"9"}]})",
             1, only([](const CharData& c) { EXPECT_EQ(c.experience, 0); })},
            {"null optional members",
             R"({"characters":[{"character_id":1,"stamina":3,"breath":2,"speed":1,"sporting_spirit":7,
                                "experience":null,"lvl":null,"skill_points":null}]})",
             0, only([](const CharData& c) { EXPECT_EQ(c.skillPoints, 0); })},
            {"no characters", "{}", 0, none},
            {"characters is an object", R"({"characters":{}})", 1, none},
            {"the reply is an array", "[]", 1, none},
        },
        CharDataAdapter::adaptArray);
}

// An element has to be an object whose "track" object holds an integer id of at least 1; anything
// else costs a line and leaves no placeholder. So when the first of two elements is bad, track 2
// ends up as the single entry 1. A null list is silent, whereas a null element is reported.
TEST(RecordsTest, TrackList) {
    run<std::vector<int>>(
        {
            {"ids become indices in order", R"({"tracks":[{"track":{"id":3}},{"track":{"id":1}}]})", 0,
             [](const std::vector<int>& l) {
                 EXPECT_EQ(l, (std::vector<int>{2, 0}));
             }},
            {"an element without track", R"({"tracks":[{"id":3},{"track":{"id":2}}]})", 1,
             [](const std::vector<int>& l) { EXPECT_EQ(l, std::vector<int>{1}); }},
            {"track is a number", R"({"tracks":[{"track":3}]})", 1,
             [](const std::vector<int>& l) { EXPECT_TRUE(l.empty()); }},
            {"id as text", R"({"tracks":[{"track":{"id":"3"}}]})", 1,
             [](const std::vector<int>& l) { EXPECT_TRUE(l.empty()); }},
            {"id 0", R"({"tracks":[{"track":{"id":0}}]})", 1,
             [](const std::vector<int>& l) { EXPECT_TRUE(l.empty()); }},
            {"a null element", R"({"tracks":[null]})", 1,
             [](const std::vector<int>& l) { EXPECT_TRUE(l.empty()); }},
            {"tracks is null", R"({"tracks":null})", 0,
             [](const std::vector<int>& l) { EXPECT_TRUE(l.empty()); }},
        },
        TrackDataAdapter::adaptArray);
}

// The price has a fraction to show the truncation, and the dates are in seconds, 86400 or one day
// apart.
const char* const kCompetition = R"({"id":7,"track":{"id":2},"name":"Cup","price":12.9,
  "date_start":1500000000,"date_end":1500086400,
  "prizes":[{"id":1,"position":1,"prize":{"name":"Skis","desc":"New skis","type":{"name":"thing","id":1},
             "value":0}},
            {"id":2,"position":2,"prize":{"name":"Gold","desc":"","type":{"name":"coins","id":3},"value":500}}]})";

// The defaults aren't all zero: a missing id gives -1 and an unusable track id gives 1. Signed
// 64-bit nanoseconds end near 9223372036 seconds, so a start of 9300000000 fits as a count of
// seconds but not once multiplied. The end of 18446744073709551615 is too large even before that.
// A null name is reported here, unlike a null second name in the user record.
TEST(RecordsTest, CompetitionRecord) {
    run<Competition>(
        {
            {"complete", kCompetition, 0,
             [](const Competition& c) {
                 EXPECT_EQ(c.id, 7);
                 // Kept as the server sends it: 2 stays 2, where the track lists would turn it
                 // into index 1.
                 EXPECT_EQ(c.trackId, 2);
                 EXPECT_EQ(c.name, "Cup");
                 // 12.9 is cut, not rounded to 13.
                 EXPECT_EQ(c.price, 12);
                 // The int64_t factor makes this a 64-bit product, 1.5e18, which an int couldn't
                 // hold.
                 EXPECT_EQ(c.dtBeg, 1500000000 * kSecond);
                 EXPECT_EQ(c.dtEnd, 1500086400 * kSecond);
                 ASSERT_EQ(c.prizes.size(), 2u);
                 EXPECT_EQ(c.prizes[0].name, "Skis");
                 EXPECT_EQ(c.prizes[1].value, 500);
             }},
            {"a negative price truncates toward zero",
             R"({"id":1,"track":{"id":1},"name":"n","price":-12.9,"date_start":0,"date_end":0})", 0,
             [](const Competition& c) { EXPECT_EQ(c.price, -12); }},
            {"a price beyond int",
             R"({"id":1,"track":{"id":1},"name":"n","price":1e12,"date_start":0,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.price, 0); }},
            {"a price as text",
             R"({"id":1,"track":{"id":1},"name":"n","price":"12","date_start":0,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.price, 0); }},
            {"a start beyond 64-bit nanoseconds",
             R"({"id":1,"track":{"id":1},"name":"n","price":0,"date_start":9300000000,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.dtBeg, 0); }},
            {"an end beyond 64 bits",
             R"({"id":1,"track":{"id":1},"name":"n","price":0,"date_start":0,"date_end":18446744073709551615})",
             1, [](const Competition& c) { EXPECT_EQ(c.dtEnd, 0); }},
            {"a start with a fraction",
             R"({"id":1,"track":{"id":1},"name":"n","price":0,"date_start":1.5,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.dtBeg, 0); }},
            {"no track", R"({"id":1,"name":"n","price":0,"date_start":0,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.trackId, 1); }},
            {"a track id as text",
             R"({"id":1,"track":{"id":"2"},"name":"n","price":0,"date_start":0,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.trackId, 1); }},
            {"a null name", R"({"id":1,"track":{"id":1},"name":null,"price":0,"date_start":0,"date_end":0})",
             1, [](const Competition& c) { EXPECT_EQ(c.name, ""); }},
            {"no id", R"({"track":{"id":1},"name":"n","price":0,"date_start":0,"date_end":0})", 1,
             [](const Competition& c) { EXPECT_EQ(c.id, -1); }},
            {"prizes is a string",
             R"({"id":1,"track":{"id":1},"name":"n","price":0,"date_start":0,"date_end":0,
               "prizes":"none"})",
             1, [](const Competition& c) { EXPECT_TRUE(c.prizes.empty()); }},
            {"a prize that is no object", R"({"id":1,"track":{"id":1},"name":"n","price":0,"date_start":0,
               "date_end":0,"prizes":[[],{"id":4}]})",
             1,
             [](const Competition& c) {
                 // The empty array is no object and is dropped with the one expected line. The
                 // prize after it has nothing but an id, and that costs no line of its own.
                 ASSERT_EQ(c.prizes.size(), 1u);
                 EXPECT_EQ(c.prizes[0].id, 4);
             }},
            {"not an object", "\"cup\"", 1,
             [](const Competition& c) {
                 EXPECT_EQ(c.id, -1);
                 EXPECT_EQ(c.trackId, 1);
             }},
        },
        CompetitionAdapter::adapt);
}

// Of the type ids tried, 1 alone makes a prize physical. The "prize" member may be missing without
// a line, but once it is there, its type and value are required.
TEST(RecordsTest, PrizeRecord) {
    const auto prize = [](int typeId) {
        return R"({"id":3,"position":2,"prize":{"name":"N","desc":"D","type":{"name":"T","id":)" +
               std::to_string(typeId) + R"(},"value":50}})";
    };
    for (const auto& [typeId, physical] :
         std::vector<std::pair<int, bool>>{{1, true}, {3, false}, {4, false}}) {
        SCOPED_TRACE(typeId);
        rapidjson::Document document;
        // The string from prize() lives until the end of this statement. That is long enough,
        // because Parse copies the strings it keeps into the document.
        document.Parse(prize(typeId).c_str());
        const PrizeData p = PrizeDataAdapter::adapt(document);
        EXPECT_EQ(p.typeId, typeId);
        EXPECT_EQ(p.physical, physical);
        EXPECT_EQ(p.id, 3);
        EXPECT_EQ(p.position, 2);
        EXPECT_EQ(p.name, "N");
        EXPECT_EQ(p.desc, "D");
        EXPECT_EQ(p.typeName, "T");
        EXPECT_EQ(p.value, 50);
    }
    run<PrizeData>(
        {
            {"no prize member", R"({"id":3})", 0,
             [](const PrizeData& p) {
                 EXPECT_EQ(p.id, 3);
                 // A missing position is silent and gives 0, while a missing id is reported and
                 // gives -1.
                 EXPECT_EQ(p.position, 0);
                 EXPECT_EQ(p.name, "");
             }},
            {"prize without type", R"({"id":3,"prize":{"name":"N","desc":"D","value":1}})", 1,
             [](const PrizeData& p) {
                 // A missing type counts as one error, not one each for its name and id. The type
                 // id 0 that remains isn't physical, and the value after it is still read.
                 EXPECT_EQ(p.typeId, 0);
                 EXPECT_FALSE(p.physical);
                 EXPECT_EQ(p.value, 1);
             }},
            {"type id as text",
             R"({"id":3,"prize":{"name":"N","desc":"D","type":{"name":"T","id":"1"},"value":1}})", 1,
             [](const PrizeData& p) { EXPECT_FALSE(p.physical); }},
            {"prize is a string", R"({"id":3,"prize":"skis"})", 1,
             [](const PrizeData& p) { EXPECT_EQ(p.name, ""); }},
            {"prize without value", R"({"id":3,"prize":{"name":"N","desc":"D","type":{"name":"T","id":4}}})",
             1, [](const PrizeData& p) { EXPECT_EQ(p.value, 0); }},
            {"position as text", R"({"id":3,"position":"1"})", 1,
             [](const PrizeData& p) { EXPECT_EQ(p.position, 0); }},
            {"no id", R"({"position":1})", 1, [](const PrizeData& p) { EXPECT_EQ(p.id, -1); }},
        },
        PrizeDataAdapter::adapt);
}

// The members sit directly in the row, and each may be absent without a line; one of a wrong type
// is reported.
TEST(RecordsTest, RatingRow) {
    run<RatingsItem>(
        {
            {"complete",
             R"({"id":4,"first_name":"Bo","rating":120,"minutes":1,"seconds":5,"miss_circle_1":0})", 0,
             [](const RatingsItem& r) {
                 EXPECT_EQ(r.userId, 4);
                 EXPECT_EQ(r.name, "Bo");
                 EXPECT_EQ(r.rating, 120);
                 // The reply does hold minutes, seconds and a miss count, but this adapter leaves
                 // them alone. ResultsAdapter is the one that reads them.
                 EXPECT_EQ(r.time, 0);
                 EXPECT_TRUE(r.hits.empty());
             }},
            {"all members absent", "{}", 0, [](const RatingsItem& r) { EXPECT_EQ(r.userId, 0); }},
            {"rating as text", R"({"rating":"5"})", 1, [](const RatingsItem& r) { EXPECT_EQ(r.rating, 0); }},
            {"not an object", "3", 1, nullptr},
        },
        RatingsAdapter::adapt);
}

// Here the user's members are nested under "user", and that object is required. Times and misses
// are treated more loosely: text in their place is skipped silently, and only a number too large
// for its type costs a line. The time needs both parts, so minutes alone give 0.
TEST(RecordsTest, ResultRow) {
    run<RatingsItem>(
        {
            {"misses become hits",
             R"({"user":{"id":4,"first_name":"Bo","rating":9},"miss_circle_1":0,"miss_circle_2":2})", 0,
             [](const RatingsItem& r) {
                 EXPECT_EQ(r.userId, 4);
                 EXPECT_EQ(r.name, "Bo");
                 EXPECT_EQ(r.rating, 9);
                 // Hits are five minus the misses: 0 misses give 5 and 2 give 3.
                 EXPECT_EQ(r.hits, (std::vector<int>{5, 3}));
             }},
            {"a missing stage leaves no gap",
             R"({"user":{},"miss_circle_1":4,"miss_circle_3":1,"miss_circle_4":"2"})", 0,
             [](const RatingsItem& r) {
                 // Stage 1 gives 5 - 4 = 1 and stage 3 gives 5 - 1 = 4. Stage 2 is absent and
                 // stage 4 is text, so neither gets an entry; a position in hits therefore doesn't
                 // tell the stage.
                 EXPECT_EQ(r.hits, (std::vector<int>{1, 4}));
             }},
            {"minutes and seconds", R"({"user":{},"minutes":1,"seconds":5})", 0,
             [](const RatingsItem& r) { EXPECT_EQ(r.time, 65 * kSecond); }},
            {"only minutes", R"({"user":{},"minutes":1})", 0,
             [](const RatingsItem& r) { EXPECT_EQ(r.time, 0); }},
            {"seconds as text", R"({"user":{},"minutes":1,"seconds":"5"})", 0,
             [](const RatingsItem& r) { EXPECT_EQ(r.time, 0); }},
            {"a time beyond 64 bits", R"({"user":{},"minutes":1e300,"seconds":1})", 1,
             [](const RatingsItem& r) { EXPECT_EQ(r.time, 0); }},
            {"misses beyond int", R"({"user":{},"miss_circle_1":-3e9,"miss_circle_2":1})", 1,
             [](const RatingsItem& r) { EXPECT_EQ(r.hits, std::vector<int>{4}); }},
            {"no user", R"({"minutes":0,"seconds":3})", 1,
             [](const RatingsItem& r) {
                 EXPECT_EQ(r.userId, 0);
                 // The missing user costs a line but doesn't stop the row: 0 minutes and 3 seconds
                 // are still read.
                 EXPECT_EQ(r.time, 3 * kSecond);
             }},
            {"user id as text", R"({"user":{"id":"4","first_name":"Bo"}})", 1,
             [](const RatingsItem& r) {
                 // The bad id doesn't take the name with it, since the members of the user are
                 // read one by one.
                 EXPECT_EQ(r.userId, 0);
                 EXPECT_EQ(r.name, "Bo");
             }},
            {"user is an array", R"({"user":[1]})", 1, nullptr},
        },
        ResultsAdapter::adapt);
}

// The three adapters look for their rows under different keys: "results", "users" and
// "competitions". For results, a missing list is a plain empty answer, but a list of a wrong type
// or a null reply is reported.
TEST(RecordsTest, RowLists) {
    run<std::vector<RatingsItem>>(
        {
            {"rows in order, garbage left out",
             R"({"results":[{"user":{"id":1}},7,{"user":{"id":2},"miss_circle_1":5}]})", 1,
             [](const std::vector<RatingsItem>& rows) {
                 ASSERT_EQ(rows.size(), 2u);
                 EXPECT_EQ(rows[0].userId, 1);
                 EXPECT_EQ(rows[1].userId, 2);
                 // Five misses give an entry of 0 hits, which differs from a stage that is absent
                 // and has no entry.
                 EXPECT_EQ(rows[1].hits, std::vector<int>{0});
             }},
            {"no results", R"({"finished":true})", 0,
             [](const std::vector<RatingsItem>& rows) { EXPECT_TRUE(rows.empty()); }},
            {"results is a number", R"({"results":1})", 1,
             [](const std::vector<RatingsItem>& rows) { EXPECT_TRUE(rows.empty()); }},
            {"the reply is null", "null", 1,
             [](const std::vector<RatingsItem>& rows) { EXPECT_TRUE(rows.empty()); }},
        },
        ResultsAdapter::adaptArray);
    run<std::vector<RatingsItem>>(
        {
            {"rating rows", R"({"users":[{"id":1,"rating":5},{"id":2,"rating":3}]})", 0,
             [](const std::vector<RatingsItem>& rows) {
                 ASSERT_EQ(rows.size(), 2u);
                 EXPECT_EQ(rows[1].rating, 3);
             }},
        },
        RatingsAdapter::adaptArray);
    run<std::vector<Competition>>(
        {
            {"competitions", R"({"competitions":[{"id":5,"track":{"id":1},"name":"n","price":1,"date_start":0,
               "date_end":0},"x"]})",
             1,
             [](const std::vector<Competition>& list) {
                 // The string "x" is dropped with one line, and the competition before it stays.
                 ASSERT_EQ(list.size(), 1u);
                 EXPECT_EQ(list[0].id, 5);
             }},
        },
        CompetitionAdapter::adaptArray);
}

// A list element is named by its position counted from 0, as in characters[0], and a nested member
// by a path with a slash, as in "track/id". A reply of the wrong shape is named by its record
// type.
TEST(RecordsTest, ErrorLinesNameTheMemberAndWhereItWasMet) {
    EXPECT_EQ(
        linesOf(R"({"characters":[{"character_id":1,"stamina":1,"breath":1,"sporting_spirit":1}]})",
                [](const rapidjson::Value& v) { CharDataAdapter::adaptArray(v); }),
        std::vector<std::string>{"[EE] Server data format error: characters[0] has no member \"speed\"."});
    EXPECT_EQ(linesOf(R"({"id":1,"track":{"id":2.5},"name":"n","price":0,"date_start":0,"date_end":0})",
                      [](const rapidjson::Value& v) { CompetitionAdapter::adapt(v); }),
              std::vector<std::string>{
                  "[EE] Server data format error: member \"track/id\" of Competition is not an integer."});
    EXPECT_EQ(linesOf("[]", [](const rapidjson::Value& v) { UserDataAdapter::adapt(v); }),
              std::vector<std::string>{"[EE] Server data format error: UserData is not an object."});
}

// Going back to hundredths truncates toward zero: -0.019 is -1.9 hundredths and gives -1, where
// rounding would give -2. Converting a float outside the range of int, or NaN, is undefined in
// C++, so 1e30 has to be limited to the largest int and NaN replaced by 0 before the cast.
TEST(RecordsTest, MoraleTravelsInHundredths) {
    EXPECT_FLOAT_EQ(moraleFromSportingSpirit(75), 0.75f);
    EXPECT_FLOAT_EQ(moraleFromSportingSpirit(100), 1.0f);
    EXPECT_EQ(sportingSpiritFromMorale(0.755f), 75);
    EXPECT_EQ(sportingSpiritFromMorale(1.0f), 100);
    EXPECT_EQ(sportingSpiritFromMorale(0.0f), 0);
    EXPECT_EQ(sportingSpiritFromMorale(-0.019f), -1);
    EXPECT_EQ(sportingSpiritFromMorale(1e30f), 2147483647);
    EXPECT_EQ(sportingSpiritFromMorale(std::nanf("")), 0);
    // Truncation makes the round trip delicate. The float nearest to 0.29 is slightly smaller,
    // about 0.28999999, and its exact product with 100 lies just under 29, so cutting that off
    // would give 28. Trying all 101 values shows that none loses a hundredth.
    for (int hundredths = 0; hundredths <= 100; ++hundredths) {
        SCOPED_TRACE(hundredths);
        EXPECT_EQ(sportingSpiritFromMorale(moraleFromSportingSpirit(hundredths)), hundredths);
    }
}

}  // namespace
