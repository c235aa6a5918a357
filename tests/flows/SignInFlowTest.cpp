// A guest meets the sign-in gate through the driver, against the game's own server program: a
// gated button opens the sign-in screen, registration carries the guest's coins to the new
// account once, signing out and in again sends none, a wrong password is refused in the
// server's words, and closing the gate still opens the track selection. Nothing the player
// typed as a password, nor the account's token, reaches a log line, a box or a file other than
// the profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/IoQueue.h"
#include "game/app/Navigator.h"
#include "game/screens/auth/AuthScene.h"
#include "game/screens/main/MainScene.h"
#include "game/screens/tracksel/TrackselScene.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/ReferenceServer.h"

namespace {

using game::AuthScene;
using game::Navigator;
using game::User;

constexpr const char* kPassword = "Gl4cier&pass=7";

class SignInFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override { ASSERT_TRUE(server_.running()) << server_.error(); }
    // The game first: its idle keep-alive connections would hold the server's stop.
    void TearDown() override { driver_.reset(); }

    // The game on this test's home, as a guest with coins, talking to the server.
    void startGuest(int coins) {
        ASSERT_TRUE(home_.write(
            "user.plist", std::string(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)") +
                              "<dict><key>coins</key><integer>" + std::to_string(coins) +
                              "</integer></dict></plist>"));
        ASSERT_TRUE(home_.write("settings.plist",
                                R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)"
                                "<dict><key>quest_enabled</key><false/></dict></plist>"));
        sim::Driver::Options options;
        options.server = server_.root();
        start(options);
        ASSERT_TRUE(run("frames 30\n"));
    }

    // Types into a field of the shown screen: a tap attaches it to the keyboard.
    std::string typeInto(const std::string& field, const std::string& text) {
        return "tap " + field + "\ntype " + text + "\nkey Return\n";
    }

    std::string signInScript(const std::string& email, const std::string& password) {
        return typeInto("tfLogin", email) + typeInto("tfPass", password) + "tap butGo\nframes 40\n";
    }

    std::string everythingWritten() {
        engine::IoQueue::i().waitIdle();  // no save in flight: no temporary file beside the profile
        std::string all = out_.str();
        for (const std::string& line : driver_->log().lines()) all += line + "\n";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string content = text.str();
            // The profile keeps the token by design; nothing else may.
            if (entry.path().filename() == "user.plist") {
                const std::string token = User::i()->getToken();
                for (size_t at; !token.empty() && (at = content.find(token)) != std::string::npos;)
                    content.erase(at, token.size());
            }
            all += content;
        }
        return all;
    }

    testsupport::ReferenceServer server_;
};

TEST_F(SignInFlowTest, AGuestRegistersKeepsTheCoinsAndSignsInAgainWithoutSendingThemTwice) {
    startGuest(120);
    ASSERT_TRUE(run("tap nodeBottom/butStore\nframes 40\n"));
    ASSERT_NE(dynamic_cast<AuthScene*>(Navigator::i()->top()), nullptr);
    ASSERT_TRUE(run("tap butRegist\nframes 40\n" + typeInto("tfEmail", "guest@example.org") +
                    typeInto("nodePane/tfLogin", "Guest") + typeInto("nodePane/tfPass", kPassword) +
                    typeInto("tfPassRepeat", kPassword) + "tap butGo\nframes 60\n"));
    EXPECT_NE(dynamic_cast<game::MainScene*>(Navigator::i()->top()), nullptr);
    EXPECT_EQ(Navigator::i()->size(), 1u);
    const std::string token = User::i()->getToken();
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(User::i()->getCoins(), 120);
    EXPECT_TRUE(User::getBoolValue(User::i()->getProfile(), "sync", false));

    // Sign out in the settings, then in again through the gate: the balance comes back, once.
    ASSERT_TRUE(run("tap nodeBottom/butSettings\nframes 40\ntap logoutBtn\nframes 5\nalert -1\nframes 40\n"));
    EXPECT_TRUE(User::i()->getToken().empty());
    EXPECT_EQ(User::i()->getCoins(), 0);
    ASSERT_TRUE(run("tap butClose\nframes 40\ntap nodeBottom/butStore\nframes 40\n" +
                    signInScript("guest@example.org", kPassword)));
    EXPECT_FALSE(User::i()->getToken().empty());
    EXPECT_EQ(User::i()->getCoins(), 120) << "the account's balance, not a second merge";
    EXPECT_EQ(driver_->log().count("users/coins"), 2);

    const std::string written = everythingWritten();
    EXPECT_EQ(written.find(kPassword), std::string::npos) << "the password was written";
    EXPECT_EQ(written.find("Gl4cier"), std::string::npos) << "the password was written";
    EXPECT_EQ(written.find(token), std::string::npos) << "the old token was written";
    EXPECT_EQ(written.find(User::i()->getToken()), std::string::npos) << "the token was written";
}

TEST_F(SignInFlowTest, AWrongPasswordIsRefusedInTheServersWordsAndTheScreenStays) {
    startGuest(0);
    ASSERT_TRUE(run("tap nodeBottom/butStore\nframes 40\n" + signInScript("nobody@example.org", kPassword) +
                    "boxes\n"));
    EXPECT_NE(out_.str().find("Frostvale"), std::string::npos) << out_.str();
    EXPECT_NE(dynamic_cast<AuthScene*>(Navigator::i()->top()), nullptr);
    EXPECT_TRUE(User::i()->getToken().empty());
    EXPECT_EQ(everythingWritten().find(kPassword), std::string::npos);
}

TEST_F(SignInFlowTest, ClosingTheGateOfTheSingleRaceStillOpensTheTrackSelectionOverAFreshMenu) {
    startGuest(0);
    ASSERT_TRUE(run("tap nodeCenter/butSingleGame\nframes 40\n"));
    ASSERT_NE(dynamic_cast<AuthScene*>(Navigator::i()->top()), nullptr);
    ASSERT_TRUE(run("tap butClose\nframes 60\n"));
    EXPECT_NE(dynamic_cast<game::TrackselScene*>(Navigator::i()->top()), nullptr);
    EXPECT_EQ(Navigator::i()->size(), 2u);
}

}  // namespace
