// Saving and loading the profile file with the I/O worker running: bursts, copies taken at
// save(), atomic replacement under a failing disk, and unreadable files kept aside.

#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

using UserSaveTest = UserFixture;

// Six hundred setter calls run against one file while the worker writes, so older copies must not
// land after the newest. Were that order lost, the disk could hold an earlier pair such as coins
// 299 with style 5.
TEST_F(UserSaveTest, TheLastSaveOfABurstIsTheOneOnDisk) {
    User& u = *User::i();
    for (int i = 1; i <= 300; ++i) {
        u.setCoins(i);
        u.setStyle(i % 7);
    }
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["coins"], Value(300));
    // 300 is 42 * 7 + 6, so the final style is 6. Both values come from the last setter call,
    // since style is set after coins in each round.
    EXPECT_EQ(disk["characters"].asValueMap()["0"].asValueMap()["style"], Value(300 % 7));
    EXPECT_EQ(reload().getCoins(), 300);
}

TEST_F(UserSaveTest, TheFileHoldsExactlyTheProfileWithEveryKindOfValue) {
    User& u = *User::i();
    ValueMap& p = u.getProfile();
    // Values put straight into the map do not start a save. They reach the disk with the setCoins
    // below, which writes the whole profile and not just its own key.
    p["big"] = Value(int64_t{-9'000'000'000'000'000'000});
    p["float"] = Value(0.1f);
    p["double"] = Value(-2.5e-300);
    p["yes"] = Value(true);
    p["text"] = Value("Игрок <&> \"quoted\"");
    p["empty"] = Value("");
    p["list"] = Value(ValueVector{Value(1), Value(ValueMap{{"k", Value(ValueVector{})}}), Value(false)});
    p["nested"] = Value(ValueMap{{"a", Value(ValueMap{{"b", Value(ValueMap{})}})}});
    u.setCoins(3);
    // Taken after setCoins, because that call changes the map too. Serialized earlier, the text
    // would lack coins 3 and the byte-for-byte comparison would fail.
    const std::string expected = engine::plist::serialize(Value(p));
    waitForSaves();
    EXPECT_EQ(engine::FileUtils::readFile(profilePath()), expected);
}

TEST_F(UserSaveTest, TheWorkerWritesTheCopyTakenAtSaveNotTheLiveMap) {
    User& u = *User::i();
    ValueMap& profile = u.getProfile();
    // Changes without a save race with the writes unless the worker only sees copies.
    for (int i = 0; i < 200; ++i) {
        // The save in this call copies the map as the previous round left it, with coins replaced
        // by i. The two direct writes below come too late for this copy.
        u.setCoins(i);
        profile["scratch"] = Value(ValueVector(static_cast<size_t>(i % 5), Value(i)));
        profile["coins"] = Value(-1);
    }
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["coins"], Value(199));
    // The last save runs at i = 199, before that round's scratch is written, so the file holds the
    // scratch of i = 198: 198 % 5 gives 3 entries. A size of 4 would mean that the worker had read
    // the live map.
    EXPECT_EQ(disk["scratch"].asValueVector().size(), static_cast<size_t>(198 % 5));
}

TEST_F(UserSaveTest, GhostsAreWrittenAsTheyWereAtTheNewestSave) {
    User& u = *User::i();
    GhostPath path;
    for (int s = 0; s < 2000; ++s)
        path.points.emplace_back(s * 0.001f, s * 1.5f, s * 2.25f, (s % 100) / 100.0f);
    u.setGhostPath(5, path);
    GhostPath other;
    other.points = {{1, 1, 1, 1}};
    u.setGhostPath(6, other);
    u.setGhostPath(5, other);  // replaced before or after the first write: either way the newest
    u.setCoins(3);
    ValueMap tracks = profileOnDisk()["tracks"].asValueMap();
    EXPECT_EQ(GhostPath::create(tracks["5"].asValueMap()["ghost"].asValueVector()), other);
    EXPECT_EQ(GhostPath::create(tracks["6"].asValueMap()["ghost"].asValueVector()), other);

    // The long path goes back in so that all 2000 points make the trip through the file. They must
    // compare equal after the reload, so no coordinate may lose digits on the way.
    u.setGhostPath(5, path);
    EXPECT_EQ(reload().getGhostPath(5), path);
}

TEST_F(UserSaveTest, AFailedWriteLeavesTheOldFileWhole) {
    User& u = *User::i();
    u.setCoins(10);
    u.setNameFull("Before");
    waitForSaves();
    const std::optional<std::string> before = engine::FileUtils::readFile(profilePath());
    ASSERT_TRUE(before.has_value());

    log_.clear();
    // The limit is derived from the old file. The new profile is only one character shorter
    // ("After" for "Before"), so half the old length can't hold it and the write must fail.
    engine::FileUtils::setWriteFaultForTests(before->size() / 2);  // the disk fills up halfway
    u.setCoins(20);
    u.setNameFull("After");
    waitForSaves();
    EXPECT_EQ(engine::FileUtils::readFile(profilePath()), before);
    // At least one line and not exactly one, because each of the two setters asks for a save.
    EXPECT_GE(log_.count("[EE] Can't write " + profilePath()), 1);
    EXPECT_EQ(writableFiles(), std::vector<std::string>{"user.plist"});  // no temporary left
    EXPECT_EQ(u.getCoins(), 20);                                         // memory stays authoritative

    engine::FileUtils::setWriteFaultForTests(std::nullopt);
    // Lifting the fault is followed by one more setter, whose save writes the whole profile. That
    // is how the coins and the name from the failed saves reach the disk.
    u.setSync(true);
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["coins"], Value(20));
    EXPECT_EQ(disk["name_full"], Value("After"));
}

TEST_F(UserSaveTest, AnUnreadableProfileIsKeptAsideAndAnEmptyOneStarts) {
    // The name of the kept file contains the time, so the clock has to be fixed before the
    // expected name can be written down.
    fixTime();
    const std::string kept = profilePath() + ".bad-20261223-053000";
    // Three ways to be unreadable: XML that stops midway, a well-formed list whose root is an
    // array and not a dictionary, and a file with no bytes.
    const std::string cases[] = {
        "<plist><dict><key>coins</key><integer>12",  // cut off
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>",
        "",
    };
    for (const std::string& garbage : cases) {
        SCOPED_TRACE(garbage);
        // With the clock fixed, each round wants the same name. If the last round's file stayed,
        // this one would be kept under a "-2" name and the checks below would miss it.
        std::filesystem::remove(kept);
        writeText(profilePath(), garbage);
        log_.clear();
        User& u = reload();
        EXPECT_EQ(u.getCoins(), 0);
        EXPECT_TRUE(u.isGuest());
        EXPECT_EQ(engine::FileUtils::readFile(kept), garbage);
        // The bad file was moved and not copied, and starting empty writes nothing, so no profile
        // exists until the first setter.
        EXPECT_FALSE(profileExists());
        EXPECT_EQ(log_.count("[EE] Can't read the profile " + profilePath() + "; kept it as " + kept +
                             " and started an empty profile"),
                  1);
        u.setCoins(4);  // the new profile saves beside the kept file, which stays as it was
        EXPECT_EQ(profileOnDisk()["coins"], Value(4));
        EXPECT_EQ(engine::FileUtils::readFile(kept), garbage);
    }
}

TEST_F(UserSaveTest, AKeptProfileIsNeverReplacedByALaterOne) {
    fixTime();
    const std::string kept = profilePath() + ".bad-20261223-053000";
    writeText(profilePath(), "first");
    reload();
    writeText(profilePath(), "second");  // broken again within the same second
    log_.clear();
    reload();
    EXPECT_EQ(engine::FileUtils::readFile(kept), "first");
    EXPECT_EQ(engine::FileUtils::readFile(kept + "-2"), "second");
    EXPECT_TRUE(log_.contains("kept it as " + kept + "-2"));
    // The list is complete: both broken files are kept, and no user.plist remains since nothing
    // has been saved after the second reload.
    EXPECT_EQ(writableFiles(), (std::vector<std::string>{"user.plist.bad-20261223-053000",
                                                         "user.plist.bad-20261223-053000-2"}));
}

TEST_F(UserSaveTest, AProfileThatCannotBeKeptAsideIsNeverOverwritten) {
    fixTime();
    const std::string base = profilePath() + ".bad-20261223-053000";
    writeText(base, "kept");
    // Takes every name that may be tried: the plain one and "-2" to "-100", a hundred in all.
    for (int n = 2; n <= 100; ++n) writeText(base + "-" + std::to_string(n), "kept");
    writeText(profilePath(), "broken");
    log_.clear();
    User& u = reload();
    EXPECT_EQ(log_.count("[EE] Can't read the profile " + profilePath() +
                         " and can't move it aside (no free name); started an empty profile that is "
                         "not saved in this run"),
              1);
    // The setter still works in memory, but this run must not save: the broken file could not be
    // moved, and writing would destroy its only copy.
    u.setCoins(8);
    EXPECT_EQ(u.getCoins(), 8);
    waitForSaves();
    EXPECT_EQ(engine::FileUtils::readFile(profilePath()), "broken");
    EXPECT_EQ(engine::FileUtils::readFile(base + "-100"), "kept");
}

}  // namespace
