/*
 * Checks the device id used on the desktop: the first machine-id file with any content is trimmed
 * and hashed into 16 lower-case hex digits, and a fixed string stands in when there is none. Most
 * tests hand desktopDeviceId their own list of files, so the results do not depend on the computer
 * they run on. The last test takes the real list and therefore compares two calls instead of
 * expecting a value.
 */
#include "game/app/Gateway.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

using namespace game;

namespace {

using engine::LogCapture;
namespace fs = std::filesystem;

// The desktop road (no VM in this program), over machine-id files of the test's own.
class GatewayDesktop : public testing::Test {
protected:
    // With an empty folder path the names below would become relative and the files would land in
    // the working directory.
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    // The stream is a temporary, closed at the end of its statement, so the content is on disk
    // before the path is returned.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = (fs::path(dir_) / name).string();
        std::ofstream(path) << content;
        return path;
    }
    std::string missing() const { return (fs::path(dir_) / "missing").string(); }

    // Must stay above dir_, which is initialised from it; members are built in the order they are
    // declared.
    testsupport::TempDir folder_{false};
    const fs::path dir_ = folder_.path();
};

TEST_F(GatewayDesktop, IdIsAKeyedHashOfTheMachineId) {
    // Reference values from an independent HMAC-SHA256 (key "com.frostvale.game/device-id/1"),
    // one of them longer than a hash block.
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(Gateway::desktopDeviceId({file("id", machineId + "\n")}), "fd07354d26242cb5");
    // 200 bytes fill three 64-byte SHA-256 blocks and 8 bytes of a fourth.
    EXPECT_EQ(Gateway::desktopDeviceId({file("long", std::string(200, 'a'))}), "47fdeb457a4abc93");
}

TEST_F(GatewayDesktop, IdIsStablePerMachineAndDiffersBetweenMachines) {
    const std::string a = file("a", "4f3c2b1a00000000000000000000aaaa\n");
    const std::string aSpaced = file("a2", "  4f3c2b1a00000000000000000000aaaa \r\n");
    // Differs from the first id in its last character alone, which must be enough for another
    // device id, while the spaces and line ends around the second must change nothing.
    const std::string b = file("b", "4f3c2b1a00000000000000000000aaab\n");
    const std::string id = Gateway::desktopDeviceId({a});
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(Gateway::desktopDeviceId({a}), id);
    EXPECT_EQ(Gateway::desktopDeviceId({aSpaced}), id);
    EXPECT_NE(Gateway::desktopDeviceId({b}), id);
}

// A file holding just a line break is empty once trimmed; like a missing file it is passed over
// and does not end the search.
TEST_F(GatewayDesktop, UsesTheFirstNonEmptyFile) {
    const std::string real = file("real", "cafe");
    EXPECT_EQ(Gateway::desktopDeviceId({missing(), file("empty", "\n"), real}),
              Gateway::desktopDeviceId({real}));
}

TEST_F(GatewayDesktop, NoMachineIdGivesTheFallback) {
    LogCapture log;
    // Blanks trim away to nothing, so neither file gives an id. The error is logged once for the
    // whole list, not once per file.
    EXPECT_EQ(Gateway::desktopDeviceId({missing(), file("blank", "   \n")}), "000000000000000");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[EE] Can't read the machine id; the device id is the fallback"});
}

TEST_F(GatewayDesktop, WithoutAVmTheDesktopStandInsAnswer) {
    LogCapture log;
    EXPECT_EQ(Gateway::getDeviceId(), Gateway::desktopDeviceId(Gateway::machineIdFiles()));
    // On a computer without a machine id the calls above log the fallback error; clearing it
    // leaves just what onLoad writes, which must be nothing.
    log.clear();
    Gateway::onLoad();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
