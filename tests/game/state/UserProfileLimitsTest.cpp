// The profile's limits: a ghost of too many samples, more ghosts than a profile holds, a
// profile too large without its ghosts and a file too large to read. What is over is refused
// with one "[EE]"; everything else of the profile is kept.

#include <filesystem>

#include "game/state/ProfileFile.h"
#include "tests/game/state/UserFixture.h"

using namespace usertest;

namespace {

GhostPath ghostOf(size_t samples) {
    GhostPath path;
    for (size_t s = 0; s < samples; ++s)
        path.points.emplace_back(0.5f, 100.0f + static_cast<float>(s), 200.0f, 1.0f);
    return path;
}

class UserProfileLimitsTest : public UserFixture {
protected:
    /// The written profile with coins and track 5's one-sample ghost; its text.
    std::string writeWithOneGhost() {
        User& u = *User::i();
        u.setCoins(250);
        u.setGhostPath(5, ghostOf(1));
        waitForSaves();
        return engine::FileUtils::readFile(profilePath()).value_or("");
    }
    /// text with track 5's ghost grown to `samples` copies of its one sample, as the writer
    /// lays them out.
    static std::string withLongGhost(const std::string& text, size_t samples) {
        const size_t begin = text.find("<array>", text.find("<key>ghost</key>"));
        const size_t end = text.find("</array>", begin);
        const std::string body = text.substr(begin + 7, end - begin - 7);
        const std::string sample = body.substr(0, body.rfind("</dict>") + 7);
        std::string grown;
        grown.reserve(sample.size() * samples);
        for (size_t s = 0; s < samples; ++s) grown += sample;
        return text.substr(0, begin + 7) + grown + body.substr(sample.size()) + text.substr(end);
    }
};

TEST_F(UserProfileLimitsTest, AGhostOfTooManySamplesIsLeftOutAndTheRestKept) {
    writeText(profilePath(), withLongGhost(writeWithOneGhost(), ProfileFile::kMaxGhostPoints + 1));
    User& u = reload();
    log_.clear();
    EXPECT_TRUE(u.getGhostPath(5).points.empty());
    EXPECT_EQ(log_.count("[EE]"), 1);
    EXPECT_EQ(log_.count("[EE] The ghost of track 5 in the profile " + profilePath() + " has 30001 samples"),
              1);
    EXPECT_EQ(u.getCoins(), 250);

    // One sample fewer is a ghost like any other.
    writeText(profilePath(), withLongGhost(writeWithOneGhost(), ProfileFile::kMaxGhostPoints));
    EXPECT_EQ(reload().getGhostPath(5).points.size(), ProfileFile::kMaxGhostPoints);

    log_.clear();
    reload().setGhostPath(6, ghostOf(ProfileFile::kMaxGhostPoints + 1));
    EXPECT_EQ(log_.count("[EE] A ghost of 30001 samples for track 6 is refused"), 1);
    EXPECT_TRUE(User::i()->getGhostPath(6).points.empty());
}

TEST_F(UserProfileLimitsTest, GhostsPastTheCountAreLeftOutAtLoad) {
    User& u = *User::i();
    u.setCoins(250);
    for (int id = 1; id <= static_cast<int>(ProfileFile::kMaxGhosts) + 1; ++id)
        u.setGhostPath(id, ghostOf(1));
    waitForSaves();
    log_.clear();
    User& again = reload();
    EXPECT_EQ(log_.count("[EE]"), 1);
    EXPECT_EQ(log_.count("0 of more than 16 MB of text each, 1 past 1000 ghosts or 128 MB in all"), 1);
    size_t ghosts = 0;
    for (int id = 1; id <= static_cast<int>(ProfileFile::kMaxGhosts) + 1; ++id)
        ghosts += again.getGhostPath(id).points.size();
    EXPECT_EQ(ghosts, ProfileFile::kMaxGhosts);
    EXPECT_EQ(again.getCoins(), 250);
}

TEST_F(UserProfileLimitsTest, AProfileTooLargeIsKeptAsideUnread) {
    User& u = *User::i();
    u.setCoins(250);
    u.setNameFull(std::string(ProfileFile::kMaxRestBytes, 'a'));  // a profile of no ghosts
    waitForSaves();
    log_.clear();
    User& again = reload();
    EXPECT_EQ(log_.count("[EE]"), 1);
    EXPECT_EQ(
        log_.count("[EE] Can't read the profile " + profilePath() +
                   " (it is 5 MB, more than the 4 MB a profile may hold without its ghosts); kept it as"),
        1);
    EXPECT_NE(again.getCoins(), 250);
    EXPECT_FALSE(again.keptProfile().empty());

    // A file larger than any profile is not read at all (a sparse one costs no disk).
    std::filesystem::remove(again.keptProfile());
    writeText(profilePath(), "");
    std::filesystem::resize_file(profilePath(), ProfileFile::kMaxFileBytes + 1);
    log_.clear();
    User& third = reload();
    EXPECT_EQ(log_.count("[EE]"), 1);
    EXPECT_EQ(log_.count("(it is 257 MB, more than the 256 MB a profile may hold); kept it as"), 1);
    EXPECT_FALSE(third.keptProfile().empty());
    std::filesystem::remove(third.keptProfile());
}

}  // namespace
