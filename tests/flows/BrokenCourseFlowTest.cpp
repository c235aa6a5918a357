// A broken course met from the main menu: the training race is refused with one "[EE]", the
// native alert tells the player and the player stays on the menu, which still works.

#include <filesystem>
#include <string>

#include "engine/base/Plist.h"
#include "game/app/Navigator.h"
#include "game/app/SceneController.h"
#include "tests/flows/FlowFixture.h"

namespace {

namespace fs = std::filesystem;

class BrokenCourseFlowTest : public flowtest::FlowFixture {
protected:
    /// A runtime folder of the build's own files but a catalogue whose every course has a
    /// route of one point.
    std::string resWithOnePointRoutes() {
        const fs::path res = folder_.path() + "res";
        fs::create_directories(res / "data");
        for (const auto& entry : fs::directory_iterator(FROSTVALE_RES_DIR)) {
            if (entry.path().filename() != "data")
                fs::create_directory_symlink(entry.path(), res / entry.path().filename());
        }
        for (const auto& entry : fs::directory_iterator(fs::path(FROSTVALE_RES_DIR) / "data"))
            fs::create_symlink(entry.path(), res / "data" / entry.path().filename());
        fs::remove(res / "data/tracks.plist");
        engine::ValueMap catalogue = engine::plist::readMapFile(FROSTVALE_RES_DIR "/data/tracks.plist");
        for (engine::Value& track : catalogue["list"].asValueVector())
            track.asValueMap()["map"].asValueMap()["route"] =
                engine::Value(engine::ValueVector{engine::Value("{0, 0}")});
        EXPECT_TRUE(engine::plist::writeFile(engine::Value(catalogue), (res / "data/tracks.plist").string()));
        return res.string() + "/";
    }

    testsupport::TempDir folder_{false};
};

TEST_F(BrokenCourseFlowTest, ATrainingRaceOnABrokenCourseLeavesThePlayerOnTheMenuWithAMessage) {
    sim::Driver::Options options;
    options.res = resWithOnePointRoutes();
    start(options);
    ASSERT_TRUE(run("frames 30\ntap nodeCenter/butTraining\nframes 20\ntap butClose\nframes 30\n"));
    const std::vector<std::string> alerts = outputLinesWith("alert ");
    ASSERT_EQ(alerts.size(), 1u) << out_.str();
    EXPECT_EQ(alerts[0].rfind("alert sim-alert-1 \"Frostvale\" ", 0), 0u) << alerts[0];
    ASSERT_NE(game::Navigator::i()->top(), nullptr);
    EXPECT_STREQ(game::Navigator::i()->top()->className(), "MainScene");
    EXPECT_TRUE(run("expect-log [EE] The course of the track with server id\n"));
    // The menu still answers: the training button asks again, and is refused again.
    ASSERT_TRUE(run("tap nodeCenter/butTraining\nframes 20\ntap butClose\nframes 30\n"));
    EXPECT_EQ(outputLinesWith("alert ").size(), 2u);
}

}  // namespace
