// Hostile values in the profile file and from the server: every read stays in the range the
// game can reach, every rule ends (no overflow, no level-up loop without end), and each value
// out of range or of the wrong kind is named once per load.

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/server/Adapters.h"
#include "rapidjson/document.h"
#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

// The tests below share this fixture. loadCharacter() plants bad values in a profile file and
// loads it, readAll() collects what the getters give, and expectInRange() checks that against the
// limits User declares. Reading can itself write log lines, so the place of log_.clear() in a test
// decides which lines its counts see.
class UserSaveHostileValuesTest : public UserFixture {
protected:
    /// Writes a signed-in profile whose character 0 holds entry, and loads it.
    User& loadCharacter(const ValueMap& entry) {
        // No "character" key is written, so the getters that take no character number fall back to
        // character 0, the one that holds entry.
        ValueMap profile;
        profile["token"] = Value("token-1");
        profile["characters"] = Value(ValueMap{{"0", Value(entry)}});
        writeText(profilePath(), engine::plist::serialize(Value(profile)));
        // Cleared before reload(), so that lines logged while loading are counted too. Pushes are
        // cleared after it, so that pushCount() covers only what the test itself does.
        log_.clear();
        User& u = reload();
        pushes_.clear();
        return u;
    }
    /// Every value of character 0 that the rules compute with, read the way the screens do.
    struct Reads {
        // readAll() fills these by position, so the order here and there must stay the same: two
        // swapped int fields would still compile.
        int level, xp, sp, endur, breath, speed, endurMax, count;
        float moral, xpPart, breathDur;
    };
    // The argument false asks for the skill with its morale bonus. The table of stored values
    // below passes true to get the skill without it.
    static Reads readAll(User& u) {
        return Reads{u.getLevel(),       u.getXp(),         u.getSp(),        u.getEndur(false),
                     u.getBreath(false), u.getSpeed(false), u.getEndurMax(),  u.getEndurCount(),
                     u.getMoral(),       u.getXpPart(),     u.calcBreathDur()};
    }
    // The checks are EXPECT, not ASSERT, so one run reports each field that is out of range.
    static void expectInRange(const Reads& r) {
        EXPECT_GE(r.level, 1);
        EXPECT_LE(r.level, User::kMaxLevel);
        EXPECT_GE(r.xp, 0);
        EXPECT_GE(r.sp, 0);
        EXPECT_LE(r.sp, User::kMaxSp);
        for (int skill : {r.endur, r.breath, r.speed}) {
            EXPECT_GE(skill, 0);
            EXPECT_LE(skill, User::kMaxSkill + 6);  // with the largest morale bonus
        }
        EXPECT_GE(r.endurMax, 0);
        EXPECT_LE(r.endurMax, User::kMaxSkill);
        EXPECT_GE(r.count, 0);
        EXPECT_LE(r.count, User::kMaxCount);
        EXPECT_GE(r.moral, 0.0f);
        EXPECT_LE(r.moral, 1.0f);
        // No upper or lower bound is set for these two; the check catches a NaN or an infinity,
        // such as a division by zero would give.
        EXPECT_TRUE(std::isfinite(r.xpPart));
        EXPECT_TRUE(std::isfinite(r.breathDur));
    }
};

// Ties the constants to the level formula, so changing the formula without changing kMaxLevel and
// kMaxSp fails here.
TEST(ProgressionRangeTest, TheHighestLevelIsTheLastWhoseThresholdFitsTheExperienceTotal) {
    EXPECT_LE(User::getXpForLevel(User::kMaxLevel), INT_MAX);
    // 20LL makes the whole sum 64-bit, since it has to pass INT_MAX without wrapping. By this
    // formula level 10360 needs 2147420620, which still fits an int, and level 10361 needs
    // 2147835120, which does not.
    EXPECT_GT(20LL * (User::kMaxLevel + 1) * (User::kMaxLevel + 1) + 80LL * (User::kMaxLevel + 1) - 180,
              static_cast<long long>(INT_MAX));
    // Two skill points for each level gained, and level 1 is where a character starts, hence the
    // minus one.
    EXPECT_EQ(User::kMaxSp, 2 * (User::kMaxLevel - 1));
}

TEST_F(UserSaveHostileValuesTest, StoredValuesOutOfRangeReadAsTheNearestOneAndAreNamedOnce) {
    struct Case {
        const char* key;
        Value stored;
        // A plain function pointer, so the lambdas below must not capture anything.
        int (*read)(User&);
        int expected;
    };
    auto level = [](User& u) { return u.getLevel(); };
    auto xp = [](User& u) { return u.getXp(); };
    auto sp = [](User& u) { return u.getSp(); };
    auto endur = [](User& u) { return u.getEndur(true); };
    auto speed = [](User& u) { return u.getSpeed(true); };
    auto endurMax = [](User& u) { return u.getEndurMax(); };
    auto count = [](User& u) { return u.getSpeedCount(); };
    // Scaled to whole percent so that morale fits the table's int column: 1.0 becomes 100.
    auto moral = [](User& u) { return static_cast<int>(u.getMoral() * 100); };
    // The stored level counts from zero and getLevel() from one. Stored 2147483646 is the last
    // value that can take the plus one inside an int, INT_MAX is the first that cannot, and 1 <<
    // 40 does not fit an int at all.
    const Case table[] = {
        {"level", Value(2147483646), level, User::kMaxLevel},
        {"level", Value(INT_MAX), level, User::kMaxLevel},
        {"level", Value(int64_t{1} << 40), level, User::kMaxLevel},
        {"level", Value(-3), level, 1},
        {"level", Value(INT_MIN), level, 1},
        {"xp", Value(-50), xp, 0},
        {"sp", Value(INT_MAX), sp, User::kMaxSp},
        {"sp", Value(-1), sp, 0},
        {"endur", Value(INT_MAX), endur, User::kMaxSkill},
        {"endur", Value(-7), endur, 0},
        {"speed", Value(INT_MIN), speed, 0},
        {"endurMax", Value(INT_MAX), endurMax, User::kMaxSkill},
        {"speed_count", Value(INT_MAX), count, User::kMaxCount},
        {"speed_count", Value(-2), count, 0},
        {"moral", Value(5.0), moral, 100},
        {"moral", Value(-1.0f), moral, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.asString());
        User& u = loadCharacter(ValueMap{{c.key, c.stored}});
        EXPECT_EQ(c.read(u), c.expected);
        expectInRange(readAll(u));
        // A second read after all the others must give the same value without logging it again;
        // the counts that follow depend on it.
        EXPECT_EQ(c.read(u), c.expected);
        // The total shows that no other key was named, the next check that the one line is about
        // this key. The text stops at "outside " because the limits differ from key to key.
        EXPECT_EQ(log_.count("[EE]"), 1);
        EXPECT_EQ(log_.count("[EE] Profile key \"characters/0/" + std::string(c.key) + "\" is " +
                             c.stored.asString() + ", outside "),
                  1);
        EXPECT_EQ(User::getIntValue(u.getChar(0), c.key, 0), c.stored.asInt());  // kept as it was
    }
}

TEST_F(UserSaveHostileValuesTest, EveryRuleEndsAndStaysInRangeOnHostileStoredValues) {
    // Several entries combine bad values, because a rule can read one and write another:
    // experience changes level and skill points together.
    const ValueMap entries[] = {
        {{"level", Value(2147483646)}},
        {{"level", Value(INT_MAX)}, {"xp", Value(INT_MAX)}, {"sp", Value(INT_MAX)}},
        {{"level", Value(INT_MIN)}, {"xp", Value(INT_MIN)}},
        {{"endur", Value(INT_MAX)}, {"breath", Value(INT_MAX)}, {"speed", Value(INT_MAX)}},
        {{"endurMax", Value(INT_MAX)}, {"endur", Value(INT_MAX - 1)}, {"endur_count", Value(INT_MAX)}},
        {{"moral", Value(1e300)}, {"breath_count", Value(INT_MIN)}},
    };
    for (const ValueMap& entry : entries) {
        SCOPED_TRACE(engine::plist::serialize(Value(entry)));
        User& u = loadCharacter(entry);
        expectInRange(readAll(u));
        const int levelBefore = u.getLevel();
        // Added in 64 bits because the experience can already be INT_MAX; std::min brings the sum
        // back into the int range before the cast.
        u.addXp(static_cast<int>(std::min<int64_t>(int64_t{u.getXp()} + 1000, INT_MAX)));
        (void)u.addXp(1, INT_MAX, false);
        (void)u.addXp(INT_MIN, 0, true);
        EXPECT_FALSE(u.addXp(INT_MIN, INT_MIN, false));  // a negative bonus gives nothing
        u.addXp(INT_MAX);
        // None of the calls above, negative amounts included, may take a level away.
        EXPECT_GE(u.getLevel(), levelBefore);
        // Repeated so that the rules also run on the values they have just stored at a limit.
        for (int step = 0; step < 3; ++step) {
            (void)u.advanceEndurCount();
            (void)u.advanceBreathCount();
            (void)u.advanceSpeedCount();
            u.incEndur();
            u.incBreath();
            u.incSpeed();
            u.incLevel();
        }
        expectInRange(readAll(u));
        EXPECT_LE(pushCount("char"), 4 + 6 * 3);  // one per rule at most
        // A copy of the numbers, taken before reload(), so that the comparison does not read
        // through u afterwards.
        const Reads saved = readAll(u);
        User& again = reload();
        expectInRange(readAll(again));
        EXPECT_EQ(again.getLevel(), saved.level);
        EXPECT_EQ(again.getXp(), saved.xp);
    }
}

TEST_F(UserSaveHostileValuesTest, ExperienceUpToTheLargestTotalRaisesEveryLevelAtOnce) {
    User& u = loadCharacter(ValueMap{});
    // One call climbs from level 1 to the highest, at two points a level, and still sends a single
    // "char" push. The same call again returns false, since no level is left to gain.
    EXPECT_TRUE(u.addXp(INT_MAX));
    EXPECT_EQ(u.getLevel(), User::kMaxLevel);
    EXPECT_EQ(u.getSp(), User::kMaxSp);
    EXPECT_EQ(u.getXp(), INT_MAX);  // no next level to cap it below
    EXPECT_EQ(pushCount("char"), 1);
    EXPECT_FALSE(u.addXp(INT_MAX));
    u.incLevel();
    EXPECT_EQ(u.getLevel(), User::kMaxLevel);
    // Held by value because profileOnDisk() returns a temporary.
    ValueMap disk = profileOnDisk()["characters"].asValueMap()["0"].asValueMap();
    EXPECT_EQ(disk["level"], Value(User::kMaxLevel - 1));
    EXPECT_EQ(disk["sp"], Value(User::kMaxSp));
    EXPECT_EQ(log_.count("[EE]"), 0);  // reached by the rules: nothing out of range
}

TEST_F(UserSaveHostileValuesTest, ServerValuesOutOfRangeAreStoredAsTheNearestOneWithOneLineEach) {
    signIn();
    User& u = *User::i();
    // The sign-in merge of a reply whose character has the largest "lvl" the adapter takes.
    rapidjson::Document reply;
    // The adapter turns "lvl" into the zero-based level, so 2147483647 arrives in syncChars() as
    // 2147483646, the number the log line below quotes.
    reply.Parse(R"({"characters": [{"character_id": 1, "stamina": 2147483647, "breath": -5, "speed": 4,
                   "sporting_spirit": 2147483647, "experience": 2147483647, "lvl": 2147483647,
                   "skill_points": 2147483647}]})");
    ASSERT_FALSE(reply.HasParseError());
    const std::vector<CharData> chars = CharDataAdapter::adaptArray(reply);
    ASSERT_EQ(chars.size(), 1u);
    // Cleared after the adapter has run, so only lines from syncChars() and later are counted.
    log_.clear();
    u.syncChars(chars);
    const ValueMap& e = u.getChar(0);
    EXPECT_EQ(e.at("level"), Value(User::kMaxLevel - 1));
    EXPECT_EQ(e.at("endur"), Value(User::kMaxSkill));
    EXPECT_EQ(e.at("breath"), Value(0));
    EXPECT_EQ(e.at("speed"), Value(4));
    EXPECT_EQ(e.at("moral"), Value(1.0f));
    EXPECT_EQ(e.at("xp"), Value(INT_MAX));
    EXPECT_EQ(e.at("sp"), Value(User::kMaxSp));
    // Level, stamina, breath, sporting spirit and skill points are out of range. Speed 4 is not,
    // and neither is the experience, whose largest valid total is INT_MAX itself.
    EXPECT_EQ(log_.count("[EE]"), 5);
    EXPECT_EQ(
        log_.count("[EE] Server value \"level\" of character 0 is 2147483646, outside 0 to " +
                   std::to_string(User::kMaxLevel - 1) + "; stored " + std::to_string(User::kMaxLevel - 1)),
        1);
    // The main menu's reads and a race's end, as after any sign-in.
    expectInRange(readAll(u));
    EXPECT_FALSE(u.addXp(1, 0, true));
    EXPECT_EQ(u.getLevel(), User::kMaxLevel);
    EXPECT_EQ(log_.count("[EE]"), 5);  // the stored values are in range now
}

TEST_F(UserSaveHostileValuesTest, KnownKeysOfTheWrongKindReadAsTheirDefaultNamedOncePerLoad) {
    ValueMap profile;
    profile["token"] = Value(12);
    profile["id_server"] = Value("seven");
    profile["name_full"] = Value(ValueVector{Value("Anna")});
    profile["coins"] = Value("500");
    profile["character"] = Value(-5);
    profile["stored_compet"] = Value("tomorrow");
    ValueMap entry;
    entry["name"] = Value(3);
    entry["level"] = Value("9");
    // A real is the wrong kind for an integer key: it reads as 0 and is not cut to 2. In the same
    // way the string "9" does not read as level 9.
    entry["xp"] = Value(2.5);
    entry["moral"] = Value("high");
    entry["bought"] = Value(1);
    entry["styles"] = Value("all");
    profile["characters"] = Value(ValueMap{{"0", Value(entry)}});
    profile["tracks"] = Value(ValueMap{{"2", Value(ValueMap{{"bought", Value("true")}})}});
    const std::string text = engine::plist::serialize(Value(profile));
    // One path for each bad value set above. A value added there needs its path here, or the total
    // at the end no longer matches.
    const char* const keys[] = {
        "token",           "id_server",          "name_full",           "coins",
        "character",       "stored_compet",      "characters/0/name",   "characters/0/level",
        "characters/0/xp", "characters/0/moral", "characters/0/bought", "characters/0/styles",
        "tracks/2/bought"};
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load + 1));
        // Written again for each load, because setCoins() at the end of the loop saves a valid
        // "coins" and the second load would then name one key fewer.
        writeText(profilePath(), text);
        log_.clear();
        User& u = reload();
        // The second pass repeats each read, so a getter that logged every time would break the
        // counts below.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(u.getToken(), "");
            EXPECT_TRUE(u.isGuest());
            EXPECT_EQ(u.getServerId(), -1);
            EXPECT_EQ(u.getNameFull(), "");
            EXPECT_EQ(u.getCoins(), 0);
            EXPECT_EQ(u.getCharId(), 0);
            EXPECT_FALSE(u.getCompet().has_value());
            EXPECT_EQ(u.getCharName(), "Anna");  // the catalogue's seeds
            EXPECT_EQ(u.getLevel(), 1);
            EXPECT_EQ(u.getXp(), 0);
            EXPECT_FLOAT_EQ(u.getMoral(), 0.5f);
            EXPECT_FALSE(u.isCharBought(0));
            EXPECT_FALSE(u.isCharStyleBought(0));
            EXPECT_FALSE(u.isTrackBought(2));
        }
        for (const char* key : keys)
            EXPECT_EQ(log_.count("[EE] Profile key \"" + std::string(key) + "\" is "), 1) << key;
        EXPECT_EQ(log_.count("[EE]"), static_cast<int>(std::size(keys)));
        // Nothing is lost by reading: the file keeps what it held until a setter replaces it.
        u.setCoins(3);
        ValueMap disk = profileOnDisk();
        EXPECT_EQ(disk["coins"], Value(3));
        EXPECT_EQ(disk["token"], Value(12));
        EXPECT_EQ(disk["characters"].asValueMap()["0"].asValueMap()["level"], Value("9"));
    }
}

}  // namespace
