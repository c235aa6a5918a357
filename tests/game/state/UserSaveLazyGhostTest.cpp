// Ghosts deferred at load: read on first use, written back exactly as they were loaded until
// then, unreadable ones kept aside, and the hand-edited files that the scan behind them leaves
// to the full property-list reader.

#include <functional>
#include <map>

#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

GhostPath makeGhost(int samples, int seed) {
    GhostPath path;
    for (int s = 0; s < samples; ++s) {
        const float f = static_cast<float>(s);
        path.points.emplace_back(f * 0.003f - 1.5f + static_cast<float>(seed), 100.0f + f * 1.37f,
                                 200.0f + f * 2.11f, static_cast<float>(s % 100) / 100.0f);
    }
    return path;
}

// text with the first `from` replaced by `to`; the test fails when there is none.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" to edit";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string replacedEverywhere(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class UserSaveLazyGhostTest : public UserFixture {
protected:
    /// Writes a profile through the profile's own calls: a signed-in player with coins, a
    /// name, a seeded character, a bought track 2 and the ghosts of tracks 5 and 12 and of
    /// competition 7. Returns the file as the writer wrote it.
    std::string writeProfile() {
        User& u = *User::i();
        u.setToken("token-1");
        u.setCoins(250);
        u.setNameFull("Anna K");
        (void)u.getLevel();
        u.setCharBought(1, true);
        u.setTrackBought(2, true);
        for (const auto& [id, ghost] : ghosts_) u.setGhostPath(id, ghost);
        return fileText();
    }
    std::string fileText() {
        waitForSaves();
        return engine::FileUtils::readFile(profilePath()).value_or("");
    }
    /// The "<array>...</array>" of track key's ghost in a text the writer wrote.
    static std::string ghostText(const std::string& text, const std::string& key) {
        const size_t entry = text.find("\t\t\t<key>" + key + "</key>\n");
        const size_t begin = text.find("<array>", entry);
        const size_t end = text.find("</array>", begin);
        EXPECT_TRUE(entry != std::string::npos && end != std::string::npos) << "no ghost of " << key;
        return text.substr(begin, end + 8 - begin);
    }
    /// Removes every file of the writable folder but the profile.
    void removeKeptFiles() {
        for (const std::string& name : writableFiles())
            if (name != "user.plist") std::filesystem::remove(writable_ + name);
    }
    /// Expects the loaded profile to be what the full reader makes of `full`: the same map
    /// without the tracks' ghosts, and those ghosts from getGhostPath().
    static void expectLoadedAs(User& u, ValueMap full) {
        std::map<std::string, GhostPath> ghosts;
        if (full["tracks"].getType() == Value::Type::Map) {
            for (auto& [key, entry] : full["tracks"].asValueMap()) {
                if (entry.getType() != Value::Type::Map || !entry.asValueMap().count("ghost")) continue;
                ghosts[key] = GhostPath::create(entry.asValueMap()["ghost"].asValueVector());
                entry.asValueMap().erase("ghost");
            }
        }
        EXPECT_EQ(u.getProfile(), full);
        for (const auto& [key, ghost] : ghosts)
            EXPECT_EQ(u.getGhostPath(std::stoi(key)), ghost) << "track " << key;
    }

    const std::map<int, GhostPath> ghosts_ = {
        {5, makeGhost(300, 1)}, {12, makeGhost(200, 2)}, {-7, makeGhost(3, 3)}};
};

TEST_F(UserSaveLazyGhostTest, DeferredGhostsAreReadOnFirstUseAsTheyWereSaved) {
    writeProfile();
    User& u = reload();
    EXPECT_EQ(u.deferredGhostCountForTests(), 3u);
    EXPECT_EQ(u.getCoins(), 250);
    EXPECT_EQ(u.getNameFull(), "Anna K");
    EXPECT_TRUE(u.isTrackBought(2));
    EXPECT_TRUE(u.isCharBought(1));
    EXPECT_EQ(u.getTrack(5).count("ghost"), 0u);

    EXPECT_EQ(u.getGhostPath(12), ghosts_.at(12));
    EXPECT_EQ(u.deferredGhostCountForTests(), 2u);
    EXPECT_EQ(u.getGhostPath(12), ghosts_.at(12));  // read once, then kept
    EXPECT_EQ(u.getGhostPath(-7), ghosts_.at(-7));
    EXPECT_EQ(u.getGhostPath(5), ghosts_.at(5));
    EXPECT_TRUE(u.getGhostPath(2).empty());
    EXPECT_EQ(u.deferredGhostCountForTests(), 0u);
    EXPECT_EQ(log_.count("[EE]"), 0);
}

TEST_F(UserSaveLazyGhostTest, AProfileIsWrittenBackByteForByteWhicheverGhostsWereRead) {
    const std::string written = writeProfile();
    for (const std::vector<int>& read :
         {std::vector<int>{}, std::vector<int>{12}, std::vector<int>{5, 12, -7}}) {
        SCOPED_TRACE(std::to_string(read.size()) + " ghosts read");
        writeText(profilePath(), written);
        User& u = reload();
        for (int id : read) EXPECT_EQ(u.getGhostPath(id), ghosts_.at(id));
        EXPECT_EQ(u.deferredGhostCountForTests(), 3 - read.size());
        u.setCoins(u.getCoins());  // a save that changes nothing
        EXPECT_EQ(fileText(), written);
    }
}

TEST_F(UserSaveLazyGhostTest, AReplacedGhostIsSavedAndTheUntouchedOnesKeepTheirText) {
    const std::string written = writeProfile();
    User& u = reload();
    const GhostPath other = makeGhost(4, 9);
    u.setGhostPath(5, other);
    const std::string saved = fileText();
    EXPECT_EQ(saved.find(ghostText(written, "5")), std::string::npos);
    EXPECT_NE(saved.find(ghostText(written, "12")), std::string::npos);
    EXPECT_NE(saved.find(ghostText(written, "-7")), std::string::npos);
    EXPECT_EQ(
        GhostPath::create(profileOnDisk()["tracks"].asValueMap()["5"].asValueMap()["ghost"].asValueVector()),
        other);

    User& again = reload();
    EXPECT_EQ(again.getGhostPath(5), other);
    EXPECT_EQ(again.getGhostPath(12), ghosts_.at(12));
    EXPECT_EQ(again.getGhostPath(-7), ghosts_.at(-7));
}

TEST_F(UserSaveLazyGhostTest, WritesInFlightUseTheGhostsOfTheirSave) {
    writeProfile();
    User& u = reload();
    const GhostPath other = makeGhost(50, 7);
    // Reads and replacements while the worker may be writing the deferred texts.
    for (int i = 0; i < 60; ++i) {
        u.setCoins(i);
        if (i == 20) {
            EXPECT_EQ(u.getGhostPath(12), ghosts_.at(12));
        }
        if (i == 40) u.setGhostPath(5, other);
    }
    ValueMap disk = profileOnDisk();
    EXPECT_EQ(disk["coins"], Value(59));
    ValueMap& tracks = disk["tracks"].asValueMap();
    EXPECT_EQ(GhostPath::create(tracks["5"].asValueMap()["ghost"].asValueVector()), other);
    EXPECT_EQ(GhostPath::create(tracks["12"].asValueMap()["ghost"].asValueVector()), ghosts_.at(12));
    EXPECT_EQ(GhostPath::create(tracks["-7"].asValueMap()["ghost"].asValueVector()), ghosts_.at(-7));
}

TEST_F(UserSaveLazyGhostTest, AnUnreadableGhostIsKeptAsideAndLeftOutOfTheProfile) {
    fixTime();
    const std::string written = writeProfile();
    const std::string good = ghostText(written, "12");
    const std::string kept = profilePath() + ".bad-ghost-12-20261223-053000";
    const struct {
        const char* what;
        std::string broken;
    } cases[] = {
        {"a word for a number", edited(good, "<real>", "<real>oops")},
        {"an element the format does not know", edited(good, "<dict>", "<sample /><dict>")},
        {"a sample that never ends", edited(good, "</dict>", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        removeKeptFiles();
        writeText(profilePath(), edited(written, good, c.broken));
        log_.clear();
        User& u = reload();
        EXPECT_EQ(u.getCoins(), 250);
        EXPECT_EQ(u.deferredGhostCountForTests(), 3u);
        u.setCoins(251);  // not read yet: written as it was
        EXPECT_NE(fileText().find(c.broken), std::string::npos);
        EXPECT_EQ(log_.count("[EE]"), 0);

        EXPECT_TRUE(u.getGhostPath(12).empty());
        EXPECT_EQ(log_.count("[EE]"), 1);
        EXPECT_EQ(log_.count("[EE] Can't read property list " + profilePath() + " (ghost of track 12): "), 1);
        EXPECT_EQ(log_.count("[II] Kept the unreadable ghost of track 12 as " + kept +
                             " and left it out of the profile"),
                  1);
        EXPECT_EQ(engine::FileUtils::readFile(kept), c.broken);
        // Saved at once without it: the full reader reads the file, the other ghosts are whole.
        const std::optional<ValueMap> disk = engine::plist::parseMap(fileText(), "the saved profile");
        ASSERT_TRUE(disk.has_value());
        ValueMap tracks = disk->at("tracks").asValueMap();
        EXPECT_EQ(tracks["12"].asValueMap().count("ghost"), 0u);
        EXPECT_EQ(GhostPath::create(tracks["5"].asValueMap()["ghost"].asValueVector()), ghosts_.at(5));
        EXPECT_EQ(User::getIntValue(*disk, "coins", 0), 251);

        EXPECT_TRUE(u.getGhostPath(12).empty());  // not read again
        EXPECT_EQ(log_.count("[EE]"), 1);
        EXPECT_EQ(writableFiles(),
                  (std::vector<std::string>{"user.plist", "user.plist.bad-ghost-12-20261223-053000"}));
        EXPECT_TRUE(reload().getGhostPath(12).empty());
        EXPECT_EQ(log_.count("[EE]"), 1);
    }
}

TEST_F(UserSaveLazyGhostTest, AnUnreadableGhostThatCannotBeKeptAsideStaysAsItWas) {
    fixTime();
    const std::string written = writeProfile();
    const std::string broken = edited(ghostText(written, "12"), "<real>", "<real>oops");
    writeText(profilePath(), edited(written, ghostText(written, "12"), broken));
    User& u = reload();
    log_.clear();
    engine::FileUtils::setWriteFaultForTests(0);  // the disk is full
    EXPECT_TRUE(u.getGhostPath(12).empty());
    engine::FileUtils::setWriteFaultForTests(std::nullopt);
    EXPECT_EQ(log_.count("[EE] Can't keep the unreadable ghost of track 12 aside"), 1);
    EXPECT_EQ(writableFiles(), std::vector<std::string>{"user.plist"});

    u.setCoins(7);
    EXPECT_NE(fileText().find(broken), std::string::npos);
    EXPECT_TRUE(u.getGhostPath(12).empty());
    EXPECT_EQ(log_.count("(ghost of track 12)"), 1);  // read once only
    EXPECT_EQ(reload().getGhostPath(5), ghosts_.at(5));
}

TEST_F(UserSaveLazyGhostTest, AProfileBrokenOutsideItsGhostsIsKeptAsideAsAnyOther) {
    fixTime();
    const std::string broken = edited(writeProfile(), "<integer>250</integer>", "<integer>many</integer>");
    writeText(profilePath(), broken);
    log_.clear();
    User& u = reload();
    EXPECT_EQ(u.getCoins(), 0);
    EXPECT_EQ(u.deferredGhostCountForTests(), 0u);
    EXPECT_TRUE(u.getGhostPath(12).empty());
    const std::string kept = profilePath() + ".bad-20261223-053000";
    EXPECT_EQ(engine::FileUtils::readFile(kept), broken);
    EXPECT_FALSE(profileExists());
    EXPECT_EQ(log_.count("[EE] Can't read the profile " + profilePath() + "; kept it as " + kept +
                         " and started an empty profile"),
              1);
}

TEST_F(UserSaveLazyGhostTest, HandEditedProfilesLoadAsTheFullReaderReadsThem) {
    const std::string written = writeProfile();
    const std::string ghost5 = ghostText(written, "5");
    const std::string ghost12 = ghostText(written, "12");
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> edit;
        size_t deferred;  // ghosts the scan defers; 0 when the text is read in full
    } cases[] = {
        {"as written", [](const std::string& t) { return t; }, 3},
        {"a comment between keys",
         [](const std::string& t) {
             return edited(t, "\t\t<key>coins</key>", "\t\t<!-- coins -->\n\t\t<key>coins</key>");
         },
         0},
        {"CDATA in a string",
         [](const std::string& t) {
             return edited(t, "<string>Anna K</string>", "<string><![CDATA[Anna K]]></string>");
         },
         0},
        {"a comment in a ghost",
         [&](const std::string& t) {
             return edited(t, ghost12, edited(ghost12, "<dict>", "<!-- </array> --><dict>"));
         },
         0},
        {"a nested array in a ghost",
         [&](const std::string& t) {
             return edited(t, ghost12,
                           edited(ghost12, "<dict>", "<array><integer>1</integer></array><dict>"));
         },
         0},
        {"a track listed twice",
         [](const std::string& t) {
             return edited(t, "\t\t\t<key>12</key>",
                           "\t\t\t<key>12</key>\n\t\t\t<dict />\n\t\t\t<key>12</key>");
         },
         0},
        {"references the writer writes in keys",
         [](const std::string& t) {
             std::string out = edited(t, "<key>12</key>", "<key>1&#50;</key>");
             return edited(out, "<key>coins</key>",
                           "<key>a&amp;b&lt;c&gt;&#01;&#13;</key>\n\t<true />\n\t<key>coins</key>");
         },
         3},
        {"a reference the writer never writes in a track's key",
         [](const std::string& t) { return edited(t, "<key>12</key>", "<key>1&#x32;</key>"); }, 0},
        {"a track listed twice, once with a reference",
         [](const std::string& t) {
             return edited(t, "\t\t\t<key>12</key>",
                           "\t\t\t<key>1&#50;</key>\n\t\t\t<dict />\n\t\t\t<key>12</key>");
         },
         0},
        {"\"ghost\" keys outside the tracks",
         [&](const std::string& t) {
             std::string out = edited(t, "\t\t<key>coins</key>",
                                      "\t\t<key>ghost</key>\n" + ghost5 + "\n\t\t<key>coins</key>");
             return edited(out, "<key>level</key>", "<key>ghost</key>" + ghost5 + "<key>level</key>");
         },
         3},
        {"an empty ghost",
         [](const std::string& t) {
             return edited(t, "\t\t\t<key>2</key>\n\t\t\t<dict>\n",
                           "\t\t\t<key>2</key>\n\t\t\t<dict>\n\t\t\t\t<key>ghost</key>\n\t\t\t\t<array />\n");
         },
         3},
        {"line ends of another system",
         [](const std::string& t) { return replacedEverywhere(t, "\n", "\r\n"); }, 3},
        {"a ghost on one line",
         [&](const std::string& t) {
             return edited(t, ghost5, replacedEverywhere(replacedEverywhere(ghost5, "\n", ""), "\t", ""));
         },
         3},
        {"no plist element",
         [](const std::string& t) {
             return edited(edited(t, "<plist version=\"1.0\">\n", ""), "</plist>\n", "");
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.edit(written);
        const std::optional<ValueMap> full = engine::plist::parseMap(text, "the edited profile");
        ASSERT_TRUE(full.has_value());
        writeText(profilePath(), text);
        User& u = reload();
        EXPECT_EQ(u.deferredGhostCountForTests(), c.deferred);
        expectLoadedAs(u, *full);
        u.setCoins(u.getCoins());
        ASSERT_TRUE(engine::plist::parseMap(fileText(), "the saved profile").has_value());
        expectLoadedAs(reload(), *full);
    }
    EXPECT_EQ(log_.count("[EE]"), 0);
}

// Keys that the reader takes as they stand but the writer escapes ('>', control characters),
// beside a ghost that cannot be read and was never asked for: the file the game writes from
// them must load again with everything in it. (Found by the profile fuzzer: the save wrote the
// keys as references, which the ghost scan refused, and the full read of the next start met
// the unreadable ghost, refused the whole profile and started an empty one.)
TEST_F(UserSaveLazyGhostTest, AProfileSavedWithEscapedKeysAndAnUnreadGhostLoadsAgain) {
    const std::string unreadable = "<array>\n\t\t\t\t<ke\t\t\t</array>";
    const std::string loaded = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>ck>y></key>
	<string>a key with '>'</string>
	<key>coins</key>
	<integer>250</integer>
	<key>c)") + "\x01" + R"(</key>
	<true/>
	<key>tracks</key>
	<dict>
		<key>2</key>
		<dict>
			<key>bought</key>
			<true/>
		</dict>
		<key>3</key>
		<dict>
			<key>ghost</key>
			)" + unreadable +
                               R"(
		</dict>
	</dict>
</dict>
</plist>
)";
    writeText(profilePath(), loaded);
    User& u = reload();
    EXPECT_EQ(u.deferredGhostCountForTests(), 1u);
    u.setCoins(251);
    const std::string saved = fileText();
    EXPECT_NE(saved.find("<key>ck&gt;y&gt;</key>"), std::string::npos);
    EXPECT_NE(saved.find("<key>c&#01;</key>"), std::string::npos);
    EXPECT_NE(saved.find(unreadable), std::string::npos);  // not read: kept as it was

    User& again = reload();
    EXPECT_EQ(again.getCoins(), 251);
    EXPECT_TRUE(again.isTrackBought(2));
    EXPECT_EQ(again.getProfile()["ck>y>"], Value("a key with '>'"));
    EXPECT_EQ(again.getProfile()["c\x01"], Value(true));
    EXPECT_EQ(again.deferredGhostCountForTests(), 1u);
    EXPECT_EQ(writableFiles(), std::vector<std::string>{"user.plist"});
    EXPECT_EQ(log_.count("[EE]"), 0);
}

// The slow way of writing deferred ghosts (read from their text) is taken when the fast way
// could not be trusted; an unreadable ghost is then left out, never written back as it was.
TEST_F(UserSaveLazyGhostTest, WrittenTheSlowWayAnUnreadableDeferredGhostIsLeftOut) {
    const std::string written = writeProfile();
    const std::string good = ghostText(written, "12");
    writeText(profilePath(), edited(written, good, edited(good, "<real>", "<real>oops")));
    User& u = reload();
    EXPECT_EQ(u.deferredGhostCountForTests(), 3u);
    log_.clear();
    u.setNameFull("\x7fghost 0");  // reads like the first ghost's placeholder
    const std::optional<ValueMap> disk = engine::plist::parseMap(fileText(), "the saved profile");
    ASSERT_TRUE(disk.has_value());
    EXPECT_EQ(User::getStringValue(*disk, "name_full", ""), "\x7fghost 0");
    EXPECT_EQ(User::getIntValue(*disk, "coins", 0), 250);
    ValueMap tracks = disk->at("tracks").asValueMap();
    EXPECT_EQ(tracks["12"].asValueMap().count("ghost"), 0u);
    EXPECT_EQ(GhostPath::create(tracks["5"].asValueMap()["ghost"].asValueVector()), ghosts_.at(5));
    EXPECT_EQ(GhostPath::create(tracks["-7"].asValueMap()["ghost"].asValueVector()), ghosts_.at(-7));
    EXPECT_EQ(log_.count("[EE] Can't read property list " + profilePath() +
                         " (ghost of track 12, left out of the save): "),
              1);
    EXPECT_EQ(log_.count("[EE]"), 1);
}

// Another program writing into "user.plist" in place (as some editors save) takes the unread
// ghosts' text away; every save after it must still write the player's progress.
TEST_F(UserSaveLazyGhostTest, SavesAfterAnotherProgramRewroteTheFileInPlaceStillLand) {
    const std::string changeLine =
        "[EE] Another program changed the profile " + profilePath() + " while it was loaded";
    const GhostPath other = makeGhost(4, 9);
    for (const bool foundByGhostRead : {false, true}) {
        SCOPED_TRACE(foundByGhostRead ? "found by a ghost read" : "found by a save");
        Competition competition;
        competition.id = 7;
        competition.dtEnd = int64_t{1'900'000'000} * 1'000'000'000;
        User::i()->setCompet(competition);
        writeProfile();
        // The change has to come before this run's first save: a save renames a new file over
        // the loaded one, which nobody else can then write into.
        User& u = reload();
        EXPECT_EQ(u.getGhostPath(5), ghosts_.at(5));  // read before the change
        writeText(profilePath(), engine::plist::serialize(Value(ValueMap{{"coins", Value(77)}})));
        log_.clear();

        if (foundByGhostRead) {
            EXPECT_TRUE(u.getGhostPath(12).empty());
        }
        u.addCoins(3);
        u.setGhostPath(-9, other);
        u.setCharBought(0, true);
        EXPECT_TRUE(u.getGhostPath(12).empty());
        EXPECT_TRUE(u.getGhostPath(-7).empty());

        ValueMap disk = profileOnDisk();
        EXPECT_EQ(disk["coins"], Value(253));
        EXPECT_EQ(disk["token"], Value("token-1"));
        EXPECT_EQ(disk["name_full"], Value("Anna K"));
        ValueMap& chars = disk["characters"].asValueMap();
        EXPECT_EQ(chars["0"].asValueMap()["bought"], Value(true));
        EXPECT_EQ(chars["1"].asValueMap()["bought"], Value(true));
        EXPECT_EQ(disk["stored_compet"].asValueMap()["id"], Value(7));
        ValueMap& tracks = disk["tracks"].asValueMap();
        EXPECT_EQ(tracks["2"].asValueMap()["bought"], Value(true));
        EXPECT_EQ(GhostPath::create(tracks["5"].asValueMap()["ghost"].asValueVector()), ghosts_.at(5));
        EXPECT_EQ(GhostPath::create(tracks["-9"].asValueMap()["ghost"].asValueVector()), other);
        EXPECT_EQ(tracks["12"].asValueMap().count("ghost"), 0u);  // their text is gone
        EXPECT_EQ(tracks["-7"].asValueMap().count("ghost"), 0u);
        EXPECT_EQ(log_.count(changeLine), 1);
        EXPECT_EQ(log_.count("[EE]"), 1);

        User& again = reload();
        EXPECT_EQ(again.getCoins(), 253);
        EXPECT_EQ(again.getGhostPath(5), ghosts_.at(5));
        EXPECT_TRUE(again.getGhostPath(12).empty());
        EXPECT_EQ(log_.count("[EE]"), 1);
    }
}

}  // namespace
