// The profile store: keys, fallbacks, read-or-seed, the plain setters, the server merge,
// tracks and ghosts, the stored competition and sign-out.

#include <limits>

#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

// Every setter saves, so these run the I/O worker too: named for the threaded runs.
using UserSaveStoreTest = UserFixture;

// Getters on an untouched profile return their fallbacks. The server id falls back to -1 and not
// 0, and the level comes from the catalogue.
TEST_F(UserSaveStoreTest, FreshInstallIsAnEmptyGuestProfileAtTheCataloguesLevel) {
    User& u = *User::i();
    EXPECT_EQ(u.getToken(), "");
    EXPECT_TRUE(u.isGuest());
    EXPECT_EQ(u.getServerId(), -1);
    EXPECT_EQ(u.getNameFull(), "");
    EXPECT_EQ(u.getCoins(), 0);
    EXPECT_EQ(u.getCharId(), 0);
    EXPECT_FALSE(User::getBoolValue(u.getProfile(), "sync", false));
    EXPECT_EQ(u.getLevel(), 1);  // catalogue "level" 0, shown one-based
    EXPECT_FALSE(u.getCompet().has_value());
    // Reads alone never write the file.
    waitForSaves();
    EXPECT_FALSE(profileExists());
    EXPECT_FALSE(log_.contains("[EE]"));
}

TEST_F(UserSaveStoreTest, SeededReadsCopyTheCatalogueIntoTheEntryWithoutSaving) {
    // Each row pairs a key of the character's entry with the getter that seeds it and the value
    // the getter returns. For level that value is one more than the stored number.
    struct Case {
        const char* key;
        int (User::*read)();
        int expected;
    };
    const Case cases[] = {
        {"level", &User::getLevel, 1},
        {"endurMax", &User::getEndurMax, 10},
        {"breathMax", &User::getBreathMax, 9},
        {"speedMax", &User::getSpeedMax, 8},
        {"endur_count", &User::getEndurCount, 1},
        {"breath_count", &User::getBreathCount, 2},
        {"speed_count", &User::getSpeedCount, 3},
    };
    User& u = *User::i();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The key must be missing before the read and present after it, which shows that the
        // getter itself stored the value. The lookup uses count, which adds nothing to the map.
        EXPECT_EQ(u.getChar(0).count(c.key), 0u);
        EXPECT_EQ((u.*c.read)(), c.expected);
        EXPECT_EQ(u.getChar(0).count(c.key), 1u);  // frozen in the entry from now on
    }
    EXPECT_EQ(u.getEndur(true), 3);
    EXPECT_EQ(u.getBreath(true), 2);
    EXPECT_EQ(u.getSpeed(true), 4);
    EXPECT_FLOAT_EQ(u.getMoral(), 0.5f);
    EXPECT_EQ(u.getCharName(), "Anna");
    EXPECT_EQ(u.getXp(), 0);  // seeded with the threshold of level 1
    // The default of -1 separates a stored 0 from a missing key, which getXp alone could not show.
    EXPECT_EQ(User::getIntValue(u.getChar(0), "xp", -1), 0);
    // Not seeded: absent stays absent.
    EXPECT_EQ(u.getSp(), 0);
    EXPECT_EQ(u.getStyle(), 0);
    EXPECT_EQ(u.getChar(0).count("sp"), 0u);
    EXPECT_EQ(u.getChar(0).count("style"), 0u);
    waitForSaves();
    EXPECT_FALSE(profileExists());
}

TEST_F(UserSaveStoreTest, SeededValuesReachTheFileWithTheNextSaveAndOutliveCatalogueChanges) {
    User& u = *User::i();
    // This read matters beyond its check: it puts level 0 into the entry in memory, and the save
    // made by setCoins then takes it to the disk.
    EXPECT_EQ(u.getLevel(), 1);
    u.setCoins(5);
    // The file holds the zero-based 0 while getLevel shows 1. A result of -1 would mean that the
    // seeded key never reached the file.
    EXPECT_EQ(User::getIntValue(profileOnDisk()["characters"].asValueMap()["0"].asValueMap(), "level", -1),
              0);

    // Both values change in the catalogue, but only level was read earlier. After the reload the
    // stored level wins, while breathMax has no stored value and takes the new 99.
    ValueMap changed = fixtureCatalogue();
    changed["list"].asValueVector()[0].asValueMap()["level"] = Value(7);
    changed["list"].asValueVector()[0].asValueMap()["breathMax"] = Value(99);
    writeCatalogue(changed);
    User& again = reload();
    EXPECT_EQ(again.getLevel(), 1);       // seeded before the change: frozen
    EXPECT_EQ(again.getBreathMax(), 99);  // never read before: seeded from the new catalogue
}

TEST_F(UserSaveStoreTest, CharactersOutsideTheCatalogueSeedTheFallbacks) {
    User& u = *User::i();
    for (int id : {2, 3, -1})
        EXPECT_TRUE(u.getCharConf(id).empty()) << id;  // not a map, past the end, negative
    // Character 2 lies within the catalogue's range, so the selection stands, but its entry is not
    // a map and gives no values. Each getter then uses its own fallback, and level is 0 shown as
    // 1.
    u.getProfile()["character"] = Value(2);
    EXPECT_EQ(u.getLevel(), 1);
    EXPECT_EQ(u.getEndur(true), 0);
    EXPECT_EQ(u.getSpeedMax(), 0);
    EXPECT_FLOAT_EQ(u.getMoral(), 0.0f);
    EXPECT_EQ(u.getCharName(), "Player");
    // A selection past the catalogue's end or below 0 reads as the first character.
    for (int id : {3, -1}) {
        u.getProfile()["character"] = Value(id);
        EXPECT_EQ(u.getCharId(), 0);
        EXPECT_EQ(u.getCharName(), "Anna");
    }
    // The line names 3, the first bad value met. The later -1 is also read as 0 but adds no line,
    // so the total below stays at 1.
    EXPECT_EQ(log_.count("[EE] Profile key \"character\" is 3, outside 0 to 2; read as 0"), 1);
    EXPECT_EQ(log_.count("[EE]"), 1);  // once per load, whatever the value
    // Here "list" is a map where an array is expected. The lookup must give an empty configuration
    // even for character 0.
    ValueMap noList;
    noList["list"] = Value(ValueMap{});
    writeCatalogue(noList);
    EXPECT_TRUE(reload().getCharConf(0).empty());
}

// Entry 1 of the catalogue has a level but no name, so only the name needs a fallback. The
// fallback is stored like any seeded value, and setCharName later replaces it.
TEST_F(UserSaveStoreTest, NamelessCatalogueEntryGivesPlayerAndStoresIt) {
    User& u = *User::i();
    u.selectChar(1);
    EXPECT_EQ(u.getCharName(), "Player");
    // Reads the entry directly with an empty default, so a name that was only returned and not
    // stored would fail here.
    EXPECT_EQ(User::getStringValue(u.getChar(1), "name", ""), "Player");
    EXPECT_EQ(u.getLevel(), 3);
    u.setCharName("Boris");
    EXPECT_EQ(u.getCharName(), "Boris");
    EXPECT_EQ(profileOnDisk()["characters"].asValueMap()["1"].asValueMap()["name"].asString(), "Boris");
}

TEST_F(UserSaveStoreTest, TypedAccessConvertsStoredValuesAndFallsBackOnlyWhenAbsent) {
    User& u = *User::i();
    ValueMap& p = u.getProfile();
    // Each key gets a value of an unexpected kind. The static getters convert it: "12" becomes 12,
    // 7.9 is cut to 7 and not rounded to 8, and 42 becomes the text "42".
    p["coins"] = Value("12");
    p["id_server"] = Value(7.9);
    p["token"] = Value(42);
    EXPECT_EQ(User::getIntValue(p, "coins", 0), 12);
    EXPECT_EQ(User::getIntValue(p, "id_server", -1), 7);
    EXPECT_EQ(User::getStringValue(p, "token", ""), "42");
    // The profile's own getters check the kind instead (see UserHostileValuesTest).
    EXPECT_EQ(u.getCoins(), 0);
    // The same stored 7.9 that converts to 7 above gives the fallback here, because this getter
    // accepts only the kind it expects.
    EXPECT_EQ(u.getServerId(), -1);
    EXPECT_TRUE(u.isGuest());
    EXPECT_EQ(User::getIntValue(p, "absent", -5), -5);
    EXPECT_FLOAT_EQ(User::getFloatValue(p, "absent", 2.5f), 2.5f);
    EXPECT_TRUE(User::getBoolValue(p, "absent", true));
    EXPECT_EQ(User::getStringValue(p, "absent", "x"), "x");
    EXPECT_EQ(p.count("absent"), 0u);  // reads never write

    u.setValue(p, "coins", true);  // replaces a value of any kind, and saves
    EXPECT_EQ(p["coins"].getType(), Value::Type::Boolean);
    u.setValue(p, "name_full", "Ann");  // a literal is a string, not a boolean
    EXPECT_EQ(u.getNameFull(), "Ann");
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["coins"], Value(true));
    EXPECT_EQ(disk["name_full"], Value("Ann"));
}

// Account values lie at the top level of the file, each under its own key. The file is read once,
// after all six setters, so a later save must also carry what the earlier ones set.
TEST_F(UserSaveStoreTest, AccountSettersSaveEachValue) {
    User& u = *User::i();
    u.setToken("tok");
    u.setServerId(17);
    u.setNameFull("Anna K");
    u.setCoins(40);
    u.setSync(true);
    u.selectChar(1);
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["token"], Value("tok"));
    EXPECT_EQ(disk["id_server"], Value(17));
    EXPECT_EQ(disk["name_full"], Value("Anna K"));
    EXPECT_EQ(disk["coins"], Value(40));
    EXPECT_EQ(disk["sync"], Value(true));
    EXPECT_EQ(disk["character"], Value(1));
    EXPECT_TRUE(pushes_.empty());  // plain setters push nothing
}

// The balance changes for guests and signed-in players alike, but only the latter push. A push
// carries the change and not the new balance: 100 - 30 = 70 as a guest, then 70 - 30 + 5 = 45 with
// pushes of -30 and 5.
TEST_F(UserSaveStoreTest, AddCoinsChangesTheBalanceAndPushesTheDeltaOnlyWhenSignedIn) {
    User& u = *User::i();
    u.setCoins(100);
    u.addCoins(-30);
    EXPECT_EQ(u.getCoins(), 70);
    EXPECT_TRUE(pushes_.empty());  // guest

    signIn();
    u.addCoins(-30);
    u.addCoins(5);
    EXPECT_EQ(u.getCoins(), 45);
    // Two pushes and not three: signing in does not send the change made earlier as a guest.
    ASSERT_EQ(pushes_.size(), 2u);
    EXPECT_EQ(pushes_[0].call, "coins");
    EXPECT_EQ(pushes_[0].arg, -30);
    EXPECT_EQ(pushes_[1].arg, 5);
    EXPECT_EQ(profileOnDisk()["coins"], Value(45));

    // One below the largest 32-bit value, plus 10, would overflow a signed int. The balance must
    // stop at the maximum and not wrap to a negative number.
    u.setCoins(INT32_MAX - 1);
    u.addCoins(10);
    EXPECT_EQ(u.getCoins(), INT32_MAX);
}

// A style's number is its index in the array, so marking style 3 first needs entries 0 to 2. They
// are empty maps, which read as not bought.
TEST_F(UserSaveStoreTest, StylesArePaddedWithEmptyMapsUpToTheMarkedOne) {
    User& u = *User::i();
    EXPECT_FALSE(u.isCharStyleBought(0));
    u.setCharStyleBought(3, true);
    const ValueVector& styles = u.getChar(0)["styles"].asValueVector();
    ASSERT_EQ(styles.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(styles[i].asValueMap().empty());
    EXPECT_FALSE(u.isCharStyleBought(2));
    EXPECT_TRUE(u.isCharStyleBought(3));
    // Reading past the end or below 0 answers false and must not grow the array; its size is
    // checked again further down.
    EXPECT_FALSE(u.isCharStyleBought(4));
    EXPECT_FALSE(u.isCharStyleBought(-1));
    u.setCharStyleBought(1, true);
    // Clearing the flag stores false in the entry and does not remove it, so the size stays 4 and
    // the other indices keep their meaning.
    u.setCharStyleBought(3, false);
    EXPECT_EQ(u.getChar(0)["styles"].asValueVector().size(), 4u);
    EXPECT_TRUE(u.isCharStyleBought(1));
    EXPECT_FALSE(u.isCharStyleBought(3));
    u.setCharStyleBought(-2, true);  // ignored
    EXPECT_EQ(u.getChar(0)["styles"].asValueVector().size(), 4u);
    ValueVector disk = profileOnDisk()["characters"].asValueMap()["0"].asValueMap()["styles"].asValueVector();
    ASSERT_EQ(disk.size(), 4u);
    EXPECT_EQ(disk[1].asValueMap().at("bought"), Value(true));
    EXPECT_EQ(disk[3].asValueMap().at("bought"), Value(false));
}

TEST_F(UserSaveStoreTest, CharacterFlagsBelongToTheirOwnEntry) {
    User& u = *User::i();
    EXPECT_FALSE(u.isCharBought(1));
    u.setCharBought(1, true);
    EXPECT_TRUE(u.isCharBought(1));
    EXPECT_FALSE(u.isCharBought(0));
    // setStyle takes no character id and writes to the selected one, still 0 here. After
    // selectChar(1) the style reads 0 because character 1 has its own entry.
    u.setStyle(2);
    EXPECT_EQ(u.getStyle(), 2);
    u.selectChar(1);
    EXPECT_EQ(u.getStyle(), 0);
    ValueMap chars = profileOnDisk()["characters"].asValueMap();
    EXPECT_EQ(chars["1"].asValueMap()["bought"], Value(true));
    EXPECT_EQ(chars["0"].asValueMap()["style"], Value(2));
}

TEST_F(UserSaveStoreTest, SetCharParamsStoresTheServersValuesInRangeAndSavesOnce) {
    User& u = *User::i();
    // The values after the id are endurance, breath, speed, morale, experience, level and skill
    // points. Only morale is out of range in a way that is corrected: 1.7 is stored as 1 and
    // logged.
    u.setCharParams(1, 50, 2, 3, 1.7f, 9999, 4, 11);
    const ValueMap& e = u.getChar(1);
    EXPECT_EQ(e.at("endur"), Value(50));  // past the cap, as a server may hold it
    EXPECT_EQ(e.at("breath"), Value(2));
    EXPECT_EQ(e.at("speed"), Value(3));
    EXPECT_EQ(e.at("moral"), Value(1.0f));  // morale is a fraction
    EXPECT_EQ(log_.count("[EE] Server value \"moral\" of character 1 is 1.7, outside 0 to 1; stored 1"), 1);
    EXPECT_EQ(e.at("xp"), Value(9999));
    // The level goes in without conversion. getLevel adds one when it reads, so this 4 would be
    // shown as 5.
    EXPECT_EQ(e.at("level"), Value(4));  // zero-based, as given
    EXPECT_EQ(e.at("sp"), Value(11));
    EXPECT_EQ(u.getCharId(), 0);  // the current character is unchanged
    ValueMap disk = profileOnDisk()["characters"].asValueMap()["1"].asValueMap();
    EXPECT_EQ(disk["endur"], Value(50));
    EXPECT_EQ(disk["level"], Value(4));
    EXPECT_TRUE(pushes_.empty());
}

TEST_F(UserSaveStoreTest, SyncCharsStoresEachRecordWithMoraleFromHundredths) {
    signIn();
    User& u = *User::i();
    CharData first;
    first.charId = 0;
    first.stamina = 6;
    first.breath = 5;
    first.speed = 4;
    first.sportingSpirit = 75;
    first.experience = 250;
    first.level = 2;
    first.skillPoints = 1;
    // A copy of the first record with a new id, morale and level, so a mix-up between the two
    // entries shows in the morale and level read after the switch.
    CharData second = first;
    second.charId = 1;
    second.sportingSpirit = 100;
    second.level = 0;
    u.syncChars({first, second});

    EXPECT_EQ(u.getEndur(true), 6);
    EXPECT_EQ(u.getBreath(true), 5);
    EXPECT_EQ(u.getSpeed(true), 4);
    // The record holds morale in hundredths, so 75 is stored as 0.75. The level needs no such
    // change: 2 is stored as it is and shown as 3.
    EXPECT_FLOAT_EQ(u.getMoral(), 0.75f);
    EXPECT_EQ(u.calcMoralBonus(), 4);
    EXPECT_EQ(u.getXp(), 250);
    EXPECT_EQ(u.getLevel(), 3);
    EXPECT_EQ(u.getSp(), 1);
    // The getters read the selected character, so the second record can be checked only after this
    // switch. The merge itself did not move the selection.
    u.selectChar(1);
    EXPECT_FLOAT_EQ(u.getMoral(), 1.0f);
    EXPECT_EQ(u.getLevel(), 1);
    EXPECT_TRUE(pushes_.empty());  // the merge itself pushes nothing back
}

TEST_F(UserSaveStoreTest, PhysicsDefaultsComeFromTheSimulatorMapOrTheirFallbacks) {
    User& u = *User::i();
    EXPECT_FLOAT_EQ(u.getSpeedForwMax(), 500.0f);
    EXPECT_FLOAT_EQ(u.getSpeedBackMax(), -60.0f);  // absent in the file
    EXPECT_FLOAT_EQ(u.getForceMax(), 150.0f);
    // The fixture's map has only two entries, which is why the backward speed above had to come
    // from its fallback.
    EXPECT_EQ(u.getSimulator().size(), 2u);

    // The file can be read but has no simulator map. All three limits then fall back, to 600, -60
    // and 200, where the fixture's own map gave 500 and 150 for two of them.
    writeAsset("res/data/user.plist", ValueMap{{"other", Value(1)}});
    User& bare = reload();
    EXPECT_TRUE(bare.getSimulator().empty());
    EXPECT_FLOAT_EQ(bare.getSpeedForwMax(), 600.0f);
    EXPECT_FLOAT_EQ(bare.getSpeedBackMax(), -60.0f);
    EXPECT_FLOAT_EQ(bare.getForceMax(), 200.0f);
}

TEST_F(UserSaveStoreTest, MissingDataFilesLogAndLeaveEveryFallback) {
    std::filesystem::remove(assets_ + "res/data/user.plist");
    std::filesystem::remove(assets_ + "res/data/characters.plist");
    // Cleared after the files are removed and before the reload, so that the counts below cover
    // this one load. Each missing file logs its own line, and the load goes on with the other.
    log_.clear();
    User& u = reload();
    EXPECT_EQ(log_.count("[EE] Can't read property list res/data/user.plist: no such file"), 1);
    EXPECT_EQ(log_.count("[EE] Can't read property list res/data/characters.plist: no such file"), 1);
    EXPECT_FLOAT_EQ(u.getForceMax(), 200.0f);
    EXPECT_EQ(u.getCharName(), "Player");
    EXPECT_EQ(u.getLevel(), 1);
}

TEST_F(UserSaveStoreTest, TrackPurchasesAttachToTheAccountOnlyWhenSignedIn) {
    User& u = *User::i();
    u.setTrackBought(0, true);
    EXPECT_TRUE(u.isTrackBought(0));
    EXPECT_TRUE(pushes_.empty());  // guest

    signIn();
    u.setTrackBought(2, true);
    // Stored as false but not pushed: only a purchase is attached to the account. The single push
    // below is the one for track 2.
    u.setTrackBought(3, false);
    ASSERT_EQ(pushes_.size(), 1u);
    EXPECT_EQ(pushes_[0].call, "track");
    EXPECT_EQ(pushes_[0].arg, 2);
    EXPECT_FALSE(u.isTrackBought(3));

    pushes_.clear();
    // These tracks come from the server, so they are stored as bought but not sent back, although
    // the player is signed in.
    u.syncTraks({4, 5});
    EXPECT_TRUE(u.isTrackBought(4));
    EXPECT_TRUE(u.isTrackBought(5));
    EXPECT_TRUE(pushes_.empty());
    ValueMap tracks = profileOnDisk()["tracks"].asValueMap();
    for (const char* key : {"0", "2", "4", "5"})
        EXPECT_EQ(tracks[key].asValueMap()["bought"], Value(true)) << key;
    // Track 3 keeps an entry with an explicit false, so not bought is written out and not left as
    // a missing key.
    EXPECT_EQ(tracks["3"].asValueMap()["bought"], Value(false));
}

// Purchases and ghosts share the "tracks" map but use different numbers as keys: a purchase goes
// under the index in the tracks table, a ghost under the server id. Competition ghosts use the
// negated id, so competition 7 can't collide with server id 7.
TEST_F(UserSaveStoreTest, GhostsLieUnderTheServerIdOrTheNegatedCompetitionIdAndSurviveARestart) {
    GhostPath trackGhost;
    trackGhost.points = {{-1.5f, 100.0f, 200.0f, 0.5f}, {0.25f, 101.5f, 203.0f, 1.0f}};
    GhostPath competitionGhost;
    competitionGhost.points = {{3.0f, 1.0f, 2.0f, 0.0f}};
    User& u = *User::i();
    EXPECT_TRUE(u.getGhostPath(12).empty());
    u.setTrackBought(1, true);  // index 1 of the tracks table, server id 12
    u.setGhostPath(12, trackGhost);
    u.setGhostPath(-7, competitionGhost);
    EXPECT_EQ(u.getGhostPath(12), trackGhost);
    EXPECT_EQ(u.getGhostPath(-7), competitionGhost);
    // Only -7 was written, so a lost sign would show up here as a ghost under 7.
    EXPECT_TRUE(u.getGhostPath(7).empty());

    ValueMap tracks = profileOnDisk()["tracks"].asValueMap();
    EXPECT_EQ(GhostPath::create(tracks["12"].asValueMap()["ghost"].asValueVector()), trackGhost);
    EXPECT_EQ(GhostPath::create(tracks["-7"].asValueMap()["ghost"].asValueVector()), competitionGhost);
    EXPECT_EQ(tracks["12"].asValueMap()["ghost"].asValueVector()[0].asValueMap().size(), 4u);
    EXPECT_EQ(tracks["1"].asValueMap()["bought"], Value(true));
    // Track 1 has server id 12, yet its purchase and its ghost stay in separate entries. Merging
    // them would mix up the two kinds of key.
    EXPECT_EQ(tracks["1"].asValueMap().count("ghost"), 0u);

    User& again = reload();
    EXPECT_EQ(again.getGhostPath(12), trackGhost);
    EXPECT_EQ(again.getGhostPath(-7), competitionGhost);
    EXPECT_TRUE(again.isTrackBought(1));
    again.setGhostPath(12, competitionGhost);  // replaces the old one
    EXPECT_EQ(reload().getGhostPath(12), competitionGhost);
}

TEST_F(UserSaveStoreTest, StoredCompetitionKeepsWholeSecondsOnly) {
    User& u = *User::i();
    Competition c;
    c.id = 7;
    c.trackId = 3;
    c.name = "Cup";
    c.price = 20;
    // Times are nanoseconds in memory and whole seconds in the file, and the rest is dropped, not
    // rounded. The extra 1.9 s therefore adds 1 second, and the end loses its 999,999,999 ns.
    c.dtBeg = 1'500'000'000LL * 1'000'000'000 + 1'900'000'000;  // 1.9 s past a whole second
    c.dtEnd = 1'500'086'400LL * 1'000'000'000 + 999'999'999;
    u.setCompet(c);
    ValueMap disk = profileOnDisk()["stored_compet"].asValueMap();
    EXPECT_EQ(disk["id"], Value(7));
    EXPECT_EQ(disk["dtBg"], Value(int64_t{1'500'000'001}));
    EXPECT_EQ(disk["dtEnd"], Value(int64_t{1'500'086'400}));

    std::optional<Competition> back = reload().getCompet();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, 7);
    // The stored seconds are multiplied back by a billion, so the start returns 0.9 s earlier than
    // it was set.
    EXPECT_EQ(back->dtBeg, 1'500'000'001LL * 1'000'000'000);
    EXPECT_EQ(back->dtEnd, 1'500'086'400LL * 1'000'000'000);
    // Only the id and the two times are stored. The track, name and price set above are gone after
    // a reload, so callers can't rely on them.
    EXPECT_EQ(back->trackId, 1);  // the record's defaults
    EXPECT_EQ(back->name, "");
    EXPECT_EQ(back->price, 0);
    EXPECT_TRUE(back->prizes.empty());
}

TEST_F(UserSaveStoreTest, StoredCompetitionIsFinishedFromItsEndSecondOnForASignedInPlayer) {
    const int64_t end = 1'800'000'000LL * 1'000'000'000;
    // The clock starts one nanosecond before the end and is moved by hand, so the exact boundary
    // can be tested.
    engine::sys::ManualClock clock(end - 1);
    User& u = *User::i();
    EXPECT_FALSE(u.checkStoredCompet());  // nothing stored
    Competition c;
    c.id = 3;
    c.dtEnd = end;
    u.setCompet(c);
    // The time is already past the end, so only the missing sign-in can make the next check false.
    clock.set(end + 5);
    EXPECT_FALSE(u.checkStoredCompet());  // guest

    signIn();
    struct Case {
        int64_t now;
        bool finished;
    };
    // The end itself counts as finished: one nanosecond before gives false, the exact end gives
    // true. The last case is a full day later, as 86,400 s is 86,400,000,000,000 ns.
    for (Case k : {Case{end - 1, false}, Case{end, true}, Case{end + 1, true},
                   Case{end + 86'400'000'000'000LL, true}}) {
        clock.set(k.now);
        EXPECT_EQ(u.checkStoredCompet(), k.finished) << k.now - end;
    }
    // A damaged file's end far past any clock: saturated, never finished, no overflow.
    u.getProfile()["stored_compet"].asValueMap()["dtEnd"] = Value(std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(u.checkStoredCompet());
}

TEST_F(UserSaveStoreTest, ClearCompetRemovesInMemoryAndReachesTheFileWithTheNextSave) {
    User& u = *User::i();
    Competition c;
    c.id = 9;
    u.setCompet(c);
    u.ClearCompet();
    EXPECT_FALSE(u.getCompet().has_value());
    // ClearCompet changes only the map in memory. Until some setter saves, the file still holds
    // the competition, and a reload at this point would bring it back.
    EXPECT_EQ(profileOnDisk().count("stored_compet"), 1u);  // no save of its own
    u.setCoins(1);
    EXPECT_EQ(profileOnDisk().count("stored_compet"), 0u);
}

// Fills each part of the profile first, so that clear has something to remove everywhere. The
// competition is the one part that must come through.
TEST_F(UserSaveStoreTest, ClearSignsOutButKeepsTheStoredCompetition) {
    User& u = *User::i();
    signIn();
    u.setServerId(5);
    u.setNameFull("Anna K");
    u.setCoins(90);
    u.setSync(true);
    u.selectChar(1);
    u.setCharBought(1, true);
    u.setTrackBought(2, true);
    GhostPath ghost;
    ghost.points = {{1, 2, 3, 0}};
    u.setGhostPath(12, ghost);
    Competition c;
    c.id = 4;
    u.setCompet(c);
    // Buying track 2 while signed in has already pushed, so the list is emptied here. The check
    // after clear then counts only what clear itself sends.
    pushes_.clear();

    u.clear();
    EXPECT_TRUE(u.isGuest());
    EXPECT_EQ(u.getCoins(), 0);
    EXPECT_EQ(u.getNameFull(), "Игрок");
    EXPECT_EQ(u.getServerId(), -1);
    EXPECT_EQ(u.getCharId(), 0);
    // The default is true, so this passes only if clear stored an explicit false.
    EXPECT_FALSE(User::getBoolValue(u.getProfile(), "sync", true));
    EXPECT_TRUE(u.getGhostPath(12).empty());
    EXPECT_TRUE(pushes_.empty());

    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["token"], Value(""));
    EXPECT_EQ(disk["coins"], Value(0));
    EXPECT_EQ(disk["sync"], Value(false));
    EXPECT_EQ(disk["name_full"], Value("Игрок"));
    EXPECT_EQ(disk["id_server"], Value(-1));
    EXPECT_EQ(disk["character"], Value(0));
    // The two maps are removed as whole keys, while the account keys above stay with reset values.
    // Purchases and ghosts of the old account must not pass to the next player.
    EXPECT_EQ(disk.count("characters"), 0u);
    EXPECT_EQ(disk.count("tracks"), 0u);
    EXPECT_EQ(disk["stored_compet"].asValueMap()["id"], Value(4));
    // Reloading shows that the purchase is gone from the file too, and not just from memory.
    EXPECT_FALSE(reload().isCharBought(1));
}

}  // namespace
