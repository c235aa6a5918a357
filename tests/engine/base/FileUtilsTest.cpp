/*
 * Exercises file lookup, reading, folder creation, the choice of the writable folder and atomic
 * saving against real files in a temporary folder. Lookup settings live in one shared FileUtils
 * object, so the fixture saves them before each test and puts them back afterwards. Scoped guards
 * do the same for environment variables and for the simulated write failure, also when an
 * assertion leaves the test early. Tests of saving compare the whole folder listing as well as the
 * content, because a temporary file left behind is a failure too.
 */
#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FileUtils;
using engine::LogCapture;
namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime (or removes it), then puts it back.
class EnvGuard {
public:
    // A null value removes the variable. The old value is copied into a string before the change,
    // since the pointer from getenv may no longer hold after setenv. The new value need only live
    // for this call, as setenv copies it, so callers may pass the c_str() of a temporary.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // An empty old_ means the variable was not set, which differs from set to an empty string: the
    // first is removed again, the second is restored as empty.
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// Makes writes fail past afterBytes bytes until the scope ends. The setting is static and would
// otherwise spill into later tests when an ASSERT returns early.
struct FaultGuard {
    explicit FaultGuard(size_t afterBytes) { FileUtils::setWriteFaultForTests(afterBytes); }
    ~FaultGuard() { FileUtils::setWriteFaultForTests(std::nullopt); }
};

// A temporary folder, and the file singleton's settings restored afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty dir_, paths such as dir_ + "root" would turn into names relative to the
        // working directory, and the tests would write there.
        ASSERT_FALSE(dir_.empty());
        oldRoot_ = files().assetRoot();
        oldPaths_ = files().searchPaths();
    }
    void TearDown() override {
        files().setAssetRoot(oldRoot_);
        files().setSearchPaths(oldPaths_);
        // Left pointing into the test's folder (as TempDir does): a later test that forgets to
        // set its own writes there, never into the user's home.
        files().setWritablePath(dir_);
    }

    static FileUtils& files() { return FileUtils::i(); }

    // An ASSERT returns only from the function it stands in, so a failed write is recorded but the
    // calling test goes on. The helper must return void for ASSERT to compile.
    void write(const std::string& relative, const std::string& content) {
        ASSERT_TRUE(folder_.write(relative, content)) << relative;
    }

    // Names in a folder, sorted.
    static std::vector<std::string> listing(const std::string& folder) {
        std::vector<std::string> names;
        // Lists one level only and includes folders, so a folder left behind shows up as well.
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no particular order; sorting lets the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before dir_, whose initialiser calls folder_.path(): members are
    // initialised in the order of their declaration.
    testsupport::TempDir folder_{false};
    const std::string dir_ = folder_.path();
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
};

TEST_F(FileUtilsTest, SearchPathsAreAppendedInOrder) {
    files().setSearchPaths({"first"});
    files().addSearchPath("res");
    files().addSearchPath("/abs/extra/");
    files().addSearchPath("res");
    // A '/' is added only where it is missing, and a path given twice stays in the list twice.
    EXPECT_EQ(files().searchPaths(), (std::vector<std::string>{"first/", "res/", "/abs/extra/", "res/"}));
    files().setSearchPaths({});
    EXPECT_TRUE(files().searchPaths().empty());
}

TEST_F(FileUtilsTest, ResolvesAgainstTheAssetRootThenEachSearchPathInOrder) {
    write("root/a.txt", "root a");
    write("root/res/a.txt", "res a");
    write("root/res/b.txt", "res b");
    write("root/more/b.txt", "more b");
    write("root/more/c.txt", "more c");
    write("root/res/img/d.png", "res img d");
    write("elsewhere/e.txt", "absolute e");
    fs::create_directories(dir_ + "root/res/folder");

    files().setAssetRoot(dir_ + "root");  // the '/' is added
    EXPECT_EQ(files().assetRoot(), dir_ + "root/");
    files().setSearchPaths({});
    files().addSearchPath("res");
    files().addSearchPath("more/");
    // An absolute search path is used as it stands, not joined to the asset root; e.txt below is
    // found only that way.
    files().addSearchPath(dir_ + "elsewhere");

    // a.txt exists in the root and in res, and the root wins. In the same way b.txt exists in res
    // and more, and the path added first wins.
    EXPECT_EQ(files().fullPathForFilename("a.txt"), dir_ + "root/a.txt");
    EXPECT_EQ(files().fullPathForFilename("b.txt"), dir_ + "root/res/b.txt");
    EXPECT_EQ(files().fullPathForFilename("c.txt"), dir_ + "root/more/c.txt");
    EXPECT_EQ(files().fullPathForFilename("img/d.png"), dir_ + "root/res/img/d.png");
    EXPECT_EQ(files().fullPathForFilename("e.txt"), dir_ + "elsewhere/e.txt");
    EXPECT_EQ(files().fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(files().fullPathForFilename("folder"), "") << "a folder is not a file";
    EXPECT_EQ(files().fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreTakenAsTheyStand) {
    write("root/x.txt", "x");
    files().setAssetRoot(dir_ + "root/");
    files().setSearchPaths({"."});
    EXPECT_EQ(files().fullPathForFilename(dir_ + "root/x.txt"), dir_ + "root/x.txt");
    EXPECT_EQ(files().fullPathForFilename(dir_ + "other/x.txt"), "")
        << "a missing absolute name is not looked up in the search paths";
}

// A found path is remembered (no file system call when asked again) until a candidate folder
// changes; misses and absolute names are not.
TEST_F(FileUtilsTest, FoundPathsAreRememberedUntilTheFoldersChange) {
    files().setAssetRoot(dir_ + "root");
    files().setSearchPaths({"res"});
    const std::string tile = dir_ + "root/res/map_0";
    // Deletes the file behind the back of FileUtils, so a path still returned afterwards can only
    // come from its memory.
    auto forget = [&] { fs::remove(tile); };
    auto put = [&] { write("root/res/map_0", "tile"); };

    put();
    EXPECT_EQ(files().fullPathForFilename("map_0"), tile);
    forget();
    EXPECT_EQ(files().fullPathForFilename("map_0"), tile) << "remembered, not looked up again";
    // New paths go to the end of the list, so they cannot come before a file already found; that
    // is why remembered paths may survive this call.
    files().addSearchPath("more");
    EXPECT_EQ(files().fullPathForFilename("map_0"), tile) << "a later search path changes no first find";

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"purgeCachedFullPaths", [&] { files().purgeCachedFullPaths(); }},
        {"setSearchPaths", [&] { files().setSearchPaths({"res"}); }},
        {"setAssetRoot", [&] { files().setAssetRoot(dir_ + "root"); }},
    };
    // Each round puts the file back, looks it up so that it is remembered, deletes it and then
    // applies the change. The root and the res path stay in force throughout, so the final miss
    // shows that the memory was dropped, not that the search went elsewhere.
    for (const auto& c : changes) {
        put();
        EXPECT_EQ(files().fullPathForFilename("map_0"), tile) << c.what;
        forget();
        c.change();
        EXPECT_EQ(files().fullPathForFilename("map_0"), "") << c.what << " forgets what was found";
    }

    // Asked before the file exists; had this miss been remembered, the lookup after the write
    // would still come back empty.
    EXPECT_EQ(files().fullPathForFilename("late.txt"), "");
    write("root/res/late.txt", "late");
    EXPECT_EQ(files().fullPathForFilename("late.txt"), dir_ + "root/res/late.txt")
        << "a miss is not remembered";

    write("abs.txt", "absolute");
    EXPECT_EQ(files().fullPathForFilename(dir_ + "abs.txt"), dir_ + "abs.txt");
    fs::remove(dir_ + "abs.txt");
    EXPECT_EQ(files().fullPathForFilename(dir_ + "abs.txt"), "") << "absolute names are always checked";
}

TEST_F(FileUtilsTest, ExistenceChecks) {
    write("file.txt", "x");
    fs::create_directories(dir_ + "folder");
    // The checks follow symbolic links, so a link to a regular file counts as a file.
    fs::create_symlink(dir_ + "file.txt", dir_ + "link.txt");
    EXPECT_TRUE(FileUtils::isFileExist(dir_ + "file.txt"));
    EXPECT_TRUE(FileUtils::isFileExist(dir_ + "link.txt"));
    EXPECT_FALSE(FileUtils::isFileExist(dir_ + "folder"));
    EXPECT_FALSE(FileUtils::isFileExist(dir_ + "missing"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir_ + "folder"));
    EXPECT_FALSE(FileUtils::isDirectoryExist(dir_ + "file.txt"));
    EXPECT_FALSE(FileUtils::isDirectoryExist(dir_ + "missing"));
}

TEST_F(FileUtilsTest, ReadFileGivesTheWholeContentByteForByte) {
    // The length 8 is needed because the text holds a zero byte, at which the constructor without
    // a length would stop after "a".
    std::string binary("a\0b\r\n\xFF\xD0\x98", 8);
    binary += std::string(100'000, 'z');
    write("data.bin", binary);
    write("empty.txt", "");
    fs::create_directories(dir_ + "folder");

    EXPECT_EQ(FileUtils::readFile(dir_ + "data.bin"), binary);
    // An empty file gives an empty string, while a failed read gives nullopt, so callers can tell
    // the two apart.
    EXPECT_EQ(FileUtils::readFile(dir_ + "empty.txt"), std::string());
    EXPECT_EQ(FileUtils::readFile(dir_ + "missing.txt"), std::nullopt);
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open is not enough.
    EXPECT_EQ(FileUtils::readFile(dir_ + "folder"), std::nullopt);
}

TEST_F(FileUtilsTest, ReadFileReadsFilesThatReportNoSize) {
    // Pseudo-files report a size of 0 but have content.
    const std::string path = "/proc/self/status";
    // Systems without /proc skip the test instead of failing it.
    if (!FileUtils::isFileExist(path)) GTEST_SKIP() << "no " << path;
    auto text = FileUtils::readFile(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Name:"), std::string::npos);
}

TEST_F(FileUtilsTest, CreateDirectories) {
    EXPECT_TRUE(FileUtils::createDirectories(dir_ + "a/b/c"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir_ + "a/b/c"));
    EXPECT_TRUE(FileUtils::createDirectories(dir_ + "a/b/c")) << "an existing folder is fine";

    // A regular file stands where a parent folder would be needed, so the creation cannot succeed.
    write("file", "x");
    LogCapture log;
    EXPECT_FALSE(FileUtils::createDirectories(dir_ + "file/sub"));
    ASSERT_EQ(log.count("[EE]"), 1);
    EXPECT_TRUE(log.contains(dir_ + "file/sub"));
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHome) {
    EnvGuard xdg("XDG_DATA_HOME", (dir_ + "xdg").c_str());
    EnvGuard home("HOME", (dir_ + "home").c_str());
    // An empty path drops the current choice, so the next writablePath() reads the environment
    // again. Both variables are set here, and XDG_DATA_HOME takes precedence.
    files().setWritablePath("");
    EXPECT_EQ(files().writablePath(), dir_ + "xdg/frostvale/");
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir_ + "xdg/frostvale"));

    ::setenv("XDG_DATA_HOME", (dir_ + "changed").c_str(), 1);
    EXPECT_EQ(files().writablePath(), dir_ + "xdg/frostvale/") << "chosen once";
}

TEST_F(FileUtilsTest, WritablePathFallsBackToHome) {
    EnvGuard home("HOME", (dir_ + "home").c_str());
    // Unset, empty and relative all count as no usable value; a relative one would make the folder
    // depend on the working directory.
    const char* xdgValues[] = {nullptr, "", "relative/data"};
    for (const char* value : xdgValues) {
        EnvGuard xdg("XDG_DATA_HOME", value);
        // Needed in each round: the path chosen for the previous value would otherwise be kept and
        // the new value never looked at.
        files().setWritablePath("");
        EXPECT_EQ(files().writablePath(), dir_ + "home/.local/share/frostvale/")
            << (value ? value : "(unset)");
        EXPECT_TRUE(FileUtils::isDirectoryExist(dir_ + "home/.local/share/frostvale"));
    }
}

TEST_F(FileUtilsTest, SetWritablePathIsUsedAsItStands) {
    files().setWritablePath(dir_ + "chosen");
    // Only the '/' is added; the frostvale folder is appended to paths taken from the environment,
    // not to one set by hand.
    EXPECT_EQ(files().writablePath(), dir_ + "chosen/");
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir_ + "chosen"));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheContent) {
    const std::string path = dir_ + "user.plist";
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "first version"));
    EXPECT_EQ(FileUtils::readFile(path), "first version");
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "second"));
    EXPECT_EQ(FileUtils::readFile(path), "second");
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"user.plist"}) << "no temporary file is left";
}

TEST_F(FileUtilsTest, AWriteFailingHalfwayLeavesTheOldFileAndNoTemporaryFile) {
    const std::string path = dir_ + "user.plist";
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "the old profile"));
    // 65536 bytes, far over the limit of 1000 set below, so the write breaks off partway.
    const std::string big(size_t{64} * 1024, 'n');
    {
        FaultGuard fault(1000);
        LogCapture log;
        EXPECT_FALSE(FileUtils::writeFileAtomically(path, big));
        EXPECT_FALSE(FileUtils::writeFileAtomically(path, big)) << "the fault lasts until it is lifted";
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "[EE] Can't write " + path + ": No space left on device");
        EXPECT_EQ(FileUtils::readFile(path), "the old profile");
        EXPECT_EQ(listing(dir_), std::vector<std::string>{"user.plist"});
        // Exactly 1000 bytes still fit the limit. This save replaces the old profile, so the
        // checks of the old content have to come before it.
        EXPECT_TRUE(FileUtils::writeFileAtomically(path, std::string(1000, 's')))
            << "data within the limit still goes through";
    }
    // The guard went out of scope with the block, so the same data that failed twice is now
    // written in full.
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, big));
    EXPECT_EQ(FileUtils::readFile(path), big);
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"user.plist"});
}

TEST_F(FileUtilsTest, AWriteThatCannotRenameLeavesNoTemporaryFile) {
    // A file cannot be renamed over a folder, so the failure comes at the last step, when the
    // temporary file has already been written and must be cleaned up.
    fs::create_directories(dir_ + "taken/inside");
    LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir_ + "taken", "data"));
    EXPECT_EQ(log.count("[EE] Can't write " + dir_ + "taken"), 1);
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"taken"});
}

TEST_F(FileUtilsTest, AWriteIntoAMissingFolderFailsWithOneLine) {
    LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir_ + "missing/user.plist", "data"));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[EE] Can't write " + dir_ + "missing/user.plist: No such file or directory");
    // The save reports the missing parent folder and does not create it.
    EXPECT_FALSE(FileUtils::isDirectoryExist(dir_ + "missing"));
}

// A leftover of an earlier process with this process's id may lie at the next temporary name.
TEST_F(FileUtilsTest, AWriteTakesTheNextTemporaryNameWhenOneIsTaken) {
    const std::string path = dir_ + "user.plist";
    const std::string pid = std::to_string(::getpid());
    write("user.plist.tmp." + pid + ".7", "stale");
    fs::create_directory(dir_ + "user.plist.tmp." + pid + ".8");
    // Temporary names end in the process id and a serial number. Counting starts at 7, which is
    // taken by a file, and 8 is taken by a folder, so the save has to move on to 9 and rename that
    // one into place.
    FileUtils::setTemporarySerialForTests(7);
    LogCapture log;
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "new profile"));
    EXPECT_EQ(FileUtils::readFile(path), "new profile");
    // A taken name is an expected case and is passed over without a log line.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(listing(dir_), (std::vector<std::string>{"user.plist", "user.plist.tmp." + pid + ".7",
                                                       "user.plist.tmp." + pid + ".8"}))
        << "what lay there is left alone";
}

// A process killed between making its probe and removing it leaves the probe behind.
TEST_F(FileUtilsTest, TheWriteProbeOfAKilledProcessIsRemovedByTheNextProbe) {
    const std::string left = ".write-probe.tmp.99999999.0";  // an ended process's
    write(left, "");
    write("user.plist", "kept");
    // The probe clears the leftover of the ended process and also removes its own file, so only
    // user.plist remains.
    EXPECT_TRUE(FileUtils::canWriteInto(dir_));
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"user.plist"});
}

TEST_F(FileUtilsTest, StaleTemporariesOfEndedProcessesAndOfThisIdAreRemoved) {
    const std::string pid = std::to_string(::getpid());
    const std::string ended = "99999999";  // above any process id the kernel hands out
    // Each name fails one condition for removal: another file's prefix, no temporary suffix, a
    // process that still runs, a missing serial, or a process id or serial that is not a number.
    const std::vector<std::string> kept = {
        "settings.plist.tmp." + ended + ".1",  // another file's
        "user.plist",
        "user.plist.bad-20260101-120000",
        "user.plist.tmp.1.0",  // a process that runs
        "user.plist.tmp." + ended,
        "user.plist.tmp." + ended + ".x",
        "user.plist.tmp.x." + ended,
    };
    for (const std::string& name : kept) write(name, "kept");
    write("user.plist.tmp." + ended + ".3", "half a profile");
    // This process is running too, but ids are reused, so a file with its own id can stem from an
    // earlier process and is removed.
    write("user.plist.tmp." + pid + ".0", "half a profile of an earlier process with this id");
    fs::create_directory(dir_ + "user.plist.tmp." + ended + ".4");  // not a file: kept

    LogCapture log;
    // The two are serial 3 of the ended process and serial 0 of this id; the folder with serial 4
    // matches by name but is not counted.
    EXPECT_EQ(FileUtils::removeStaleTemporaries(dir_ + "user.plist"), 2);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[II] Removed 2 temporary files of interrupted saves of " + dir_ +
                                       "user.plist"});
    std::vector<std::string> expected = kept;
    expected.push_back("user.plist.tmp." + ended + ".4");
    // Sorted because listing() returns sorted names and the vectors are compared element by
    // element.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(dir_), expected);

    log.clear();
    // A second run finds nothing more to remove, and then no line is logged.
    EXPECT_EQ(FileUtils::removeStaleTemporaries(dir_ + "user.plist"), 0);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
