// A signed-in race through the driver against the real game server (frostvale-server's Api
// over HTTP on a loopback port, a seeded SQLite database): the track selection downloads the
// best rival's ghost from the server, the autopilot skis the race, the upload passes the
// server's run check, and the place the result pane shows is the one the server gave.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/race/TrackScene.h"
#include "game/state/User.h"
#include "server/Api.h"
#include "server/HttpServer.h"
#include "server/Seed.h"
#include "server/Store.h"
#include "tests/flows/FlowFixture.h"

namespace {

const char* const kOneStage = "wait nodeFireCtrl 7200\nseries\ntap butResume\n";

class OnlineRaceFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        db_ = server::Database::open("sqlite:" + serverDir_.file("server.sqlite"));
        server::seed(*db_, courses_, FROSTVALE_SEED_RUNS, now());
        server::ApiOptions options;
        options.passwordCost = server::PasswordCost::Minimal;
        api_ = std::make_unique<server::Api>(*db_, courses_, options);
        http_ = std::make_unique<server::HttpServer>(*api_, server::HttpOptions{});
        port_ = http_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        serving_ = std::thread([this] { http_->serve(); });
    }
    void TearDown() override {
        driver_.reset();
        http_->stop();
        serving_.join();
    }

    static int64_t now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

    /// Runs frames, with a little real time between them, until the node is on the screen:
    /// the server's replies come in real time, which frames do not wait for.
    bool waitFor(const std::string& path) {
        for (int i = 0; i < 4000 && !onScreen(path); ++i) {
            driver_->runFrames(1);
            if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return onScreen(path);
    }
    bool onScreen(const std::string& path) const {
        engine::Node* node = driver_->findNode(path);
        return node && node->isVisible();
    }

    testsupport::TempDir serverDir_{false};
    server::Courses courses_{FROSTVALE_TRACKS_PLIST};
    std::unique_ptr<server::Database> db_;
    std::unique_ptr<server::Api> api_;
    std::unique_ptr<server::HttpServer> http_;
    std::thread serving_;
    int port_ = -1;
};

TEST_F(OnlineRaceFlowTest, ASignedInRaceGetsItsGhostAndItsPlaceFromTheServer) {
    // A player of the server, signed in on this device.
    httplib::Client client("127.0.0.1", port_);
    const auto up =
        client.Post("/api/v1/users",
                    "device=d&device_type=android&email=flow@example.org&first_name=Flow&last_name="
                    "&password=secret1&repeat_password=secret1&second_name=",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(up);
    rapidjson::Document account;
    account.Parse(up->body.c_str());
    ASSERT_TRUE(account.IsObject() && account.HasMember("token")) << up->body;
    const std::string token = account["token"].GetString();
    const int64_t userId = account["id"].GetInt64();
    ASSERT_TRUE(home_.write("user.plist",
                            std::string(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)") +
                                "<dict><key>token</key><string>" + token +
                                "</string><key>id_server</key><integer>" + std::to_string(userId) +
                                "</integer><key>name_full</key><string>Flow</string></dict></plist>"));
    ASSERT_TRUE(
        home_.write("settings.plist",
                    std::string(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)") +
                        "<key>base_url_v1</key><string>" + root() + "/api/v1/</string>" +
                        "<key>base_url_v2</key><string>" + root() + "/v2/</string>" +
                        "<key>quest_enabled</key><false/></dict></plist>"));
    start();
    driver_->runFrames(30);

    // The first track from the track selection: its ghost is the seeded rivals' best run.
    ASSERT_TRUE(run("tap nodeCenter/butSingleGame\nframes 30\ntap butGo\nframes 20\n"));
    ASSERT_TRUE(waitFor("nodeForceCtrl"));
    auto* race = dynamic_cast<game::TrackScene*>(game::Navigator::i()->top());
    ASSERT_NE(race, nullptr);
    const int trackId = race->getTrack().at("id_server").asInt();
    const std::string best =
        db_->reading([&](server::Tx& tx) { return server::bestGhost(tx, server::trackBoard(trackId)); });
    rapidjson::Document bestSamples;
    bestSamples.Parse(best.c_str());
    ASSERT_TRUE(bestSamples.IsArray());
    EXPECT_EQ(game::User::i()->getGhostPath(trackId).size(), bestSamples.Size());

    ASSERT_TRUE(run(std::string("frames 230\nautopilot on\n") + kOneStage + kOneStage + kOneStage));
    ASSERT_TRUE(waitFor("nodePane/txtPlaceVal"));
    ASSERT_TRUE(run("autopilot off\n"));

    const auto stored = db_->reading([&](server::Tx& tx) {
        return tx.exec("SELECT verdict, counted FROM results WHERE user_id = ?", {userId});
    });
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0].text(0), "ok");
    const int64_t place = db_->reading(
        [&](server::Tx& tx) { return server::placeOn(tx, server::trackBoard(trackId), userId); });
    EXPECT_EQ(game::nodeText(driver_->findNode("nodePane/txtPlaceVal")), std::to_string(place));
}

}  // namespace
