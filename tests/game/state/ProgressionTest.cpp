// The rules by which the current character grows: thresholds, bonuses, level-ups, skills,
// morale, breath and the training counters, with the pushes each change makes.

#include <cmath>
#include <limits>

#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

// From level 2 on, the table fits 20 * n * n + 80 * n - 180: level 10 gives 2000 + 800 - 180 =
// 2620. Level 1 and below are held at 0. The step rule is checked from n = 3 because level 2
// breaks it: its threshold is 60, not 40 * 2 + 60 = 140.
TEST(ProgressionTest, ExperienceThresholds) {
    const std::pair<int, int> table[] = {{-5, 0},   {0, 0},     {1, 0},    {2, 60},   {3, 240},
                                         {4, 460},  {5, 720},   {6, 1020}, {7, 1360}, {8, 1740},
                                         {9, 2160}, {10, 2620}, {20, 9420}};
    for (auto [level, xp] : table) EXPECT_EQ(User::getXpForLevel(level), xp) << level;
    // Each threshold is the previous one plus 40 * n + 60.
    for (int n = 3; n <= 200; ++n)
        ASSERT_EQ(User::getXpForLevel(n) - User::getXpForLevel(n - 1), 40 * n + 60);
    // The quadratic leaves the int range long before this level, so the result must saturate
    // rather than wrap to a negative threshold that any total would reach.
    EXPECT_EQ(User::getXpForLevel(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    for (int n : {-1, 1, 2, 50}) EXPECT_EQ(User::getSpForLevel(n), 2);
}

TEST(ProgressionTest, FinishingPlaceBonus) {
    struct Case {
        int place, competition, other;
    };
    // Rows sit on both sides of the steps. In a competition the bonus is 66 - 6 * place up to
    // place 6 (30), then falls by 2 a place to 18 at place 12 and by 1 to 10 at place 20. Places 0
    // and -1 simply continue the first line, giving 66 and 72.
    const Case table[] = {
        {-1, 72, 25}, {0, 66, 25}, {1, 60, 25}, {2, 54, 25},  {3, 48, 20},  {5, 36, 20},
        {6, 30, 15},  {7, 28, 15}, {9, 24, 15}, {10, 22, 10}, {12, 18, 10}, {13, 17, 10},
        {15, 15, 10}, {16, 14, 5}, {19, 11, 5}, {20, 10, 5},  {24, 10, 5},  {25, 5, 5},
        {30, 5, 5},   {31, 1, 5},  {40, 1, 5},  {41, 0, 5},   {1000, 0, 5},
    };
    for (const Case& c : table) {
        EXPECT_EQ(User::calcBonusXp(c.place, true), c.competition) << c.place;
        EXPECT_EQ(User::calcBonusXp(c.place, false), c.other) << c.place;
    }
    // The first line of the formula has no lower bound on the place, so the smallest int would
    // overflow; the bonus saturates instead.
    EXPECT_EQ(User::calcBonusXp(std::numeric_limits<int>::min(), true), std::numeric_limits<int>::max());
}

TEST(ProgressionTest, MoraleBonusSteps) {
    // Each step starts exactly at its quarter: 0.2499 still gives 0 and 0.25 gives 1. Values
    // outside 0 to 1 take the nearest end, and NaN counts as no morale.
    const std::pair<float, int> table[] = {{-1.0f, 0}, {0.0f, 0}, {0.2499f, 0}, {0.25f, 1},
                                           {0.49f, 1}, {0.5f, 2}, {0.74f, 2},   {0.75f, 4},
                                           {0.99f, 4}, {1.0f, 6}, {3.0f, 6},    {std::nanf(""), 0}};
    for (auto [moral, bonus] : table) EXPECT_EQ(User::moralBonusFor(moral), bonus) << moral;
}

// Every change saves, so these run the I/O worker too: named for the threaded runs.
class UserSaveProgressionTest : public UserFixture {
protected:
    /// The current character's stored values, as a server merge would set them.
    void setChar(int endur, int breath, int speed, float moral, int xp, int level, int sp) {
        User::i()->setCharParams(User::i()->getCharId(), endur, breath, speed, moral, xp, level, sp);
        pushes_.clear();
    }
};

TEST_F(UserSaveProgressionTest, SkillsCarryTheMoraleBonusUnlessRaw) {
    User& u = *User::i();
    const std::pair<float, int> morale[] = {{0.1f, 0}, {0.3f, 1}, {0.6f, 2}, {0.8f, 4}, {1.0f, 6}};
    for (auto [moral, bonus] : morale) {
        setChar(3, 2, 4, moral, 0, 0, 0);
        EXPECT_EQ(u.calcMoralBonus(), bonus);
        EXPECT_EQ(u.getEndur(false), 3 + bonus);
        EXPECT_EQ(u.getBreath(false), 2 + bonus);
        EXPECT_EQ(u.getSpeed(false), 4 + bonus);
        EXPECT_EQ(u.getEndur(true), 3);
        EXPECT_EQ(u.getBreath(true), 2);
        EXPECT_EQ(u.getSpeed(true), 4);
    }
}

TEST_F(UserSaveProgressionTest, BreathHoldDuration) {
    struct Case {
        int breath;
        float moral;
        int level;  // stored, zero-based
        float seconds;
    };
    // The duration is 4 s, plus 0.2 s per breath point with the morale bonus, plus 0.05 s per
    // level counted from one. First row: morale 0.5 adds 2 to breath 3, so 4 + 5 * 0.2 + 1 * 0.05
    // = 5.05.
    const Case table[] = {{3, 0.5f, 0, 5.05f}, {0, 0.0f, 0, 4.05f}, {5, 1.0f, 4, 4.0f + 11 * 0.2f + 0.25f}};
    for (const Case& c : table) {
        setChar(1, c.breath, 1, c.moral, 0, c.level, 0);
        EXPECT_NEAR(User::i()->calcBreathDur(), c.seconds, 1e-5f) << c.breath;
    }
}

TEST_F(UserSaveProgressionTest, ExperienceShownIsCappedBelowTheNextThreshold) {
    User& u = *User::i();
    struct Case {
        int stored, level, shown;
    };
    // Stored level 1 is level 2 to the player, so the next threshold is 240. A total above it is
    // shown as 239, while one equal to it is shown unchanged. In the last row the next threshold
    // is 60, hence 59.
    const Case table[] = {{1000, 1, 239}, {240, 1, 240}, {239, 1, 239}, {0, 1, 0}, {5000, 0, 59}};
    for (const Case& c : table) {
        setChar(1, 1, 1, 0, c.stored, c.level, 0);
        EXPECT_EQ(u.getXp(), c.shown) << c.stored;
        EXPECT_EQ(User::getIntValue(u.getChar(0), "xp", -1), c.stored);  // kept as stored
    }
}

// The divisor is the sum of the current and the next threshold, so the bar does not reach 1 just
// before a level-up: at level 2 it ends at 239 / 300. When the sum is 0 the result must be 0,
// since 0 / 0 would be NaN.
TEST_F(UserSaveProgressionTest, ExperienceBarFill) {
    User& u = *User::i();
    setChar(1, 1, 1, 0, 30, 0, 0);
    EXPECT_FLOAT_EQ(u.getXpPart(), 30.0f / 60.0f);  // level 1: (60 + 0)
    setChar(1, 1, 1, 0, 100, 1, 0);
    EXPECT_FLOAT_EQ(u.getXpPart(), 100.0f / 300.0f);  // level 2: (240 + 60), not their difference
    setChar(1, 1, 1, 0, 0, -1, 0);                    // level 0: both thresholds 0
    EXPECT_EQ(u.getXpPart(), 0.0f);
}

TEST_F(UserSaveProgressionTest, SettingTheTotalRaisesEveryLevelItReachesWithTwoSkillPointsEach) {
    signIn();
    User& u = *User::i();
    setChar(1, 1, 1, 0, 0, 0, 1);
    // With one argument addXp takes the new total, not a gain: the later calls with 719 and 720
    // replace this 500 and are not added to it.
    EXPECT_TRUE(u.addXp(500));
    EXPECT_EQ(u.getLevel(), 4);  // 60, 240 and 460 reached
    EXPECT_EQ(u.getSp(), 1 + 6);
    EXPECT_EQ(u.getXp(), 500);
    ASSERT_EQ(pushes_.size(), 1u);  // one upload, after every level-up
    EXPECT_EQ(pushes_[0].call, "char");
    EXPECT_EQ(pushes_[0].level, 4);
    EXPECT_EQ(pushes_[0].xp, 500);
    EXPECT_EQ(pushes_[0].sp, 7);

    EXPECT_FALSE(u.addXp(719));  // below level 5
    EXPECT_EQ(u.getLevel(), 4);
    EXPECT_TRUE(u.addXp(720));  // exactly the threshold
    EXPECT_EQ(u.getLevel(), 5);
    // The call with 719 raised no level but was uploaded as well, which makes three pushes for
    // three calls.
    EXPECT_EQ(pushes_.size(), 3u);
    ValueMap disk = profileOnDisk()["characters"].asValueMap()["0"].asValueMap();
    // The file holds the zero-based level, so level 5 is stored as 4. Skill points are 1 + 4
    // levels gained * 2 = 9.
    EXPECT_EQ(disk["level"], Value(4));
    EXPECT_EQ(disk["xp"], Value(720));
    EXPECT_EQ(disk["sp"], Value(9));
}

TEST_F(UserSaveProgressionTest, SettingTheTotalWorksForAGuestButSendsNothing) {
    User& u = *User::i();
    // Being a guest stops only the upload here. The overload that takes a race result behaves
    // differently and gives a guest nothing at all.
    EXPECT_TRUE(u.addXp(60));
    EXPECT_EQ(u.getLevel(), 2);
    EXPECT_TRUE(pushes_.empty());
}

TEST_F(UserSaveProgressionTest, RaceResultAddsThePlaceBonusAndFivePerLevelAboveOne) {
    signIn();
    User& u = *User::i();
    struct Case {
        int place, factor;
        bool competition;
        int level, xp;   // stored before
        int expectedXp;  // total after
        bool levelled;
    };
    // Gain = place bonus * (factor + 1) + 5 * stored level, the stored level being the shown one
    // minus one. Fifth row: place 50 earns 0 in a competition, and stored level 1 adds 5, so 100
    // becomes 105.
    const Case table[] = {
        {1, 0, true, 2, 100, 170, false},   // 60 + 5 * 2
        {6, 0, true, 0, 0, 30, false},      // level 1: no level bonus
        {3, 0, false, 0, 50, 70, true},     // 20: reaches 60
        {3, 2, false, 0, 0, 60, true},      // 20 * (2 + 1)
        {50, 0, true, 1, 100, 105, false},  // 0 + 5
        {1, -1, false, 0, 10, 10, false},   // 25 * 0: nothing to add
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.place);
        setChar(1, 1, 1, 0, c.xp, c.level, 0);
        EXPECT_EQ(u.addXp(c.place, c.factor, c.competition), c.levelled);
        EXPECT_EQ(User::getIntValue(u.getChar(0), "xp", -1), c.expectedXp);
        // Holds for the last row too: a gain of 0 is still uploaded, unlike a negative one.
        ASSERT_EQ(pushes_.size(), 1u);
        // The upload reads getXp(), so it carries the capped total, while the line before last
        // checks the raw stored one.
        EXPECT_EQ(pushes_[0].xp, std::min(c.expectedXp, User::getXpForLevel(u.getLevel() + 1) - 1));
    }
}

TEST_F(UserSaveProgressionTest, RaceResultWithANegativeBonusChangesNothing) {
    signIn();
    User& u = *User::i();
    setChar(1, 1, 1, 0, 100, 1, 0);
    // The sum is -45, and a negative gain is refused as a whole: the total is not lowered and
    // nothing is sent.
    EXPECT_FALSE(u.addXp(1, -3, false));  // 25 * -2 + 5
    EXPECT_EQ(u.getXp(), 100);
    EXPECT_TRUE(pushes_.empty());
}

TEST_F(UserSaveProgressionTest, AGuestGainsNoExperienceAndNoSkillsAndSendsNothing) {
    User& u = *User::i();
    setChar(1, 1, 1, 0.5f, 100, 2, 0);
    waitForSaves();
    // This has to be a copy, because getChar() gives access to the live map, as the tests that
    // assign through it show.
    const ValueMap before = u.getChar(0);
    const ValueMap diskBefore = profileOnDisk();
    EXPECT_FALSE(u.addXp(1, 0, true));
    u.incEndur();
    u.incBreath();
    u.incSpeed();
    EXPECT_EQ(u.getChar(0), before);
    // Reading the profile waits for the worker first, so a save wrongly queued by one of the calls
    // above would be on disk by now and show up here.
    EXPECT_EQ(profileOnDisk(), diskBefore);
    EXPECT_TRUE(pushes_.empty());
}

TEST_F(UserSaveProgressionTest, SkillIncrementsStopAtTheCapAndPushEveryTime) {
    signIn();
    User& u = *User::i();
    // Member pointers let one loop put all three skills through the same steps, each against its
    // own cap.
    struct Skill {
        const char* key;
        void (User::*inc)();
        int (User::*max)();
    };
    const Skill skills[] = {{"endur", &User::incEndur, &User::getEndurMax},
                            {"breath", &User::incBreath, &User::getBreathMax},
                            {"speed", &User::incSpeed, &User::getSpeedMax}};
    for (const Skill& s : skills) {
        SCOPED_TRACE(s.key);
        const int max = (u.*s.max)();  // 10, 9, 8 from the catalogue
        u.getChar(0)[s.key] = Value(max - 2);
        pushes_.clear();
        // Starting two below the cap, the four steps give max - 1, max, max and max, so the last
        // two test the stop.
        for (int step = 0; step < 4; ++step) (u.*s.inc)();
        EXPECT_EQ(User::getIntValue(u.getChar(0), s.key, -1), max);
        EXPECT_EQ(pushCount("char"), 4);       // at the cap too
        u.getChar(0)[s.key] = Value(max + 3);  // a server value past the cap
        (u.*s.inc)();
        EXPECT_EQ(User::getIntValue(u.getChar(0), s.key, -1), max);
    }
    EXPECT_EQ(profileOnDisk()["characters"].asValueMap()["0"].asValueMap()["speed"], Value(8));
}

TEST_F(UserSaveProgressionTest, SkillIncrementCountsAnAbsentSkillAsZero) {
    signIn();
    User& u = *User::i();
    // No setChar() comes before this, as it would store an endurance and the key would no longer
    // be absent.
    u.incEndur();  // the catalogue's 3 is not seeded by the increment
    EXPECT_EQ(u.getEndur(true), 1);
    ASSERT_EQ(pushes_.size(), 1u);
    EXPECT_EQ(pushes_[0].endur, 1);
}

TEST_F(UserSaveProgressionTest, SkillPointsAndLevelSteps) {
    User& u = *User::i();
    setChar(1, 1, 1, 0, 0, 0, 2);
    u.decSp();
    EXPECT_EQ(u.getSp(), 1);
    u.decSp();
    // One call more than there are points: 2 goes to 1, 0 and stays 0, never negative.
    u.decSp();
    EXPECT_EQ(u.getSp(), 0);
    u.incLevel();
    EXPECT_EQ(u.getLevel(), 2);
    u.selectChar(1);  // catalogue level 2, not yet seeded
    u.incLevel();
    // Unlike a skill, an absent level starts from the catalogue: 2 becomes 3 in storage, which is
    // level 4 to the player.
    EXPECT_EQ(u.getLevel(), 4);
    // A guest sends nothing anyway, so the check for no pushes means something only once the
    // player is signed in.
    signIn();
    u.decSp();
    u.incLevel();
    EXPECT_TRUE(pushes_.empty());  // neither pushes
    EXPECT_EQ(profileOnDisk()["characters"].asValueMap()["1"].asValueMap()["level"], Value(4));
}

TEST_F(UserSaveProgressionTest, MoraleIsClampedSavedAndPushed) {
    signIn();
    User& u = *User::i();
    // The row 1.25 is clamped to the 1.0 already stored by the row before it and must still push.
    // NaN is stored as 0, so it cannot spread into later sums.
    const std::pair<float, float> table[] = {
        {-0.5f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {1.25f, 1.0f}, {std::nanf(""), 0.0f}};
    for (auto [given, stored] : table) {
        pushes_.clear();
        u.setMoral(given);
        EXPECT_FLOAT_EQ(u.getMoral(), stored) << given;
        ASSERT_EQ(pushes_.size(), 1u);
        EXPECT_FLOAT_EQ(pushes_[0].moral, stored);
    }
    u.setMoral(0.75f);
    // Exact comparison works because 0.75 has an exact binary form.
    EXPECT_EQ(profileOnDisk()["characters"].asValueMap()["0"].asValueMap()["moral"].asFloat(), 0.75f);
}

TEST_F(UserSaveProgressionTest, MoraleAfterFourGoodRacesSaturates) {
    signIn();
    User& u = *User::i();
    setChar(1, 1, 1, 0.0f, 0, 0, 0);
    // The fourth race reaches 1.0 and the fifth would give 1.25, which the clamp holds at 1.0.
    for (int race = 0; race < 5; ++race) u.setMoral(u.getMoral() + 0.25f);
    EXPECT_FLOAT_EQ(u.getMoral(), 1.0f);
    EXPECT_EQ(u.calcMoralBonus(), 6);
}

TEST_F(UserSaveProgressionTest, TrainingCountersCompleteAtFifteenStepsPerPoint) {
    signIn();
    User& u = *User::i();
    struct Trainer {
        const char* skill;
        const char* count;
        bool (User::*advance)();
    };
    const Trainer trainers[] = {{"endur", "endur_count", &User::advanceEndurCount},
                                {"breath", "breath_count", &User::advanceBreathCount},
                                {"speed", "speed_count", &User::advanceSpeedCount}};
    for (const Trainer& t : trainers) {
        SCOPED_TRACE(t.skill);
        setChar(1, 1, 1, 0.3f, 0, 0, 0);  // skill 1 + morale bonus 1: 30 steps
        u.getChar(0)[t.count] = Value(27);
        EXPECT_FALSE((u.*t.advance)());
        EXPECT_EQ(User::getIntValue(u.getChar(0), t.count, -1), 28);
        EXPECT_FALSE((u.*t.advance)());
        EXPECT_TRUE((u.*t.advance)());  // count + 1 == 30
        EXPECT_EQ(User::getIntValue(u.getChar(0), t.skill, -1), 2);
        EXPECT_EQ(User::getIntValue(u.getChar(0), t.count, -1), 0);
        // Of the three steps only the completing one uploads the character.
        EXPECT_EQ(pushCount("char"), 1);

        // Past the threshold, as when the morale bonus falls under a count: the next step
        // completes (speed too; with equality it would never train again).
        u.getChar(0)[t.count] = Value(100);
        // Skill 2 plus bonus 1 now needs 45 steps. The count of 100 is well past that, yet one
        // step gives one point and resets the count to 0 without carrying the rest over.
        EXPECT_TRUE((u.*t.advance)());
        EXPECT_EQ(User::getIntValue(u.getChar(0), t.skill, -1), 3);
        EXPECT_EQ(User::getIntValue(u.getChar(0), t.count, -1), 0);
    }
}

TEST_F(UserSaveProgressionTest, CharacterUploadReadsTheChangedCharacter) {
    signIn();
    User& u = *User::i();
    u.selectChar(1);
    setChar(3, 2, 4, 0.755f, 250, 2, 1);
    // Morale is unchanged by this call, which serves to trigger the upload after setChar() has
    // cleared the list.
    u.setMoral(0.755f);
    ASSERT_EQ(pushes_.size(), 1u);
    const Push& p = pushes_[0];
    EXPECT_EQ(p.charId, 1);
    // Skills are uploaded raw: morale 0.755 would add 4 and make this 7.
    EXPECT_EQ(p.endur, 3);
    EXPECT_EQ(p.breath, 2);
    EXPECT_EQ(p.speed, 4);
    // 0.755 is 75.5 percent, and the fraction is dropped.
    EXPECT_EQ(sportingSpiritFromMorale(p.moral), 75);
    EXPECT_EQ(p.xp, 250);
    EXPECT_EQ(p.level, 3);
    EXPECT_EQ(p.sp, 1);
}

}  // namespace
