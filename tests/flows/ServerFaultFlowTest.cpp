// A signed-in player's race through the driver while no server answers (a loopback port that
// refuses every connection): the track selection's ghost download fails silently and the race
// starts all the same; the autopilot finishes it; the upload fails with the box, and the race
// is left for the screen below, uncredited. Nothing hangs: every frame runs.

#include <gtest/gtest.h>

#include <string>

#include "game/app/Navigator.h"
#include "game/race/TrackScene.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

const char* const kOneStage = "wait nodeFireCtrl 7200\nseries\ntap butResume\n";

class ServerFaultFlowTest : public flowtest::FlowFixture {};

TEST_F(ServerFaultFlowTest, ARaceWithoutAServerEndsInTheBoxAndLeavesUncredited) {
    testsupport::RefusingLoopbackPort nobody;
    ASSERT_TRUE(home_.write("user.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)"
                                          "<dict><key>token</key><string>flow-token</string>"
                                          "<key>id_server</key><integer>7</integer></dict></plist>"));
    ASSERT_TRUE(home_.write("settings.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)"
                                              "<dict><key>quest_enabled</key><false/></dict></plist>"));
    sim::Driver::Options options;
    options.server = "http://127.0.0.1:" + std::to_string(nobody.port());
    start(options);

    ASSERT_TRUE(
        run("frames 30\ntap nodeCenter/butSingleGame\nframes 30\ntap butGo\nwait nodeForceCtrl 600\n"));
    EXPECT_TRUE(driver_->takeBoxes().empty()) << "the ghost download fails silently";
    const int xp = game::User::i()->getXp();
    ASSERT_TRUE(run(std::string("frames 230\nautopilot on\n") + kOneStage + kOneStage + kOneStage));
    // The finish, the result step's upload, its failure and the way back.
    for (int i = 0; i < 600 && dynamic_cast<game::TrackScene*>(game::Navigator::i()->top()); ++i) {
        ASSERT_TRUE(run("frames 10\n"));
    }
    ASSERT_TRUE(run("autopilot off\nframes 30\n"));
    EXPECT_EQ(dynamic_cast<game::TrackScene*>(game::Navigator::i()->top()), nullptr) << "the race was left";
    EXPECT_TRUE(driver_->log().contains("[II] Request: " + options.server + "/api/v1/results"));
    const std::vector<sim::ShownBox> boxes = driver_->takeBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Frostvale");
    EXPECT_NE(boxes.back().text.find("connect"), std::string::npos) << boxes.back().text;
    EXPECT_EQ(game::User::i()->getXp(), xp) << "no place, no experience";
    EXPECT_FALSE(game::User::i()->isGuest()) << "the player stays signed in";
}

}  // namespace
