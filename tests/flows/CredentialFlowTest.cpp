// A whole signed-in session through the driver against the game's server program
// (frostvale-server on a loopback port, a fresh seeded database): sign-in on the sign-in
// screen with a known password, a catalogue race finished by the autopilot and uploaded with
// its ghost, sign-out on the settings screen. Then everything the game wrote - every log line,
// message box, alert and line of output, and every file in its home folder - is searched for
// the password and the account's tokens. The token may be in the profile while the player is
// signed in, and nowhere else; the password nowhere at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/IoQueue.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/server/RequestClient.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/ReferenceServer.h"

namespace {

const char* const kEmail = "skier@example.org";
const char* const kPassword = "Sn0w&Pine=42%x";  // the sign-in fields drop spaces
const char* const kOneStage = "wait nodeFireCtrl 7200\nseries\ntap butResume\n";

class CredentialFlowTest : public flowtest::FlowFixture {
protected:
    /// Every file below the home folder with its content.
    std::vector<std::pair<std::string, std::string>> homeFiles() const {
        engine::IoQueue::i().waitIdle();  // no save in flight: no temporary file beside the profile
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files.emplace_back(entry.path().filename().string(), text.str());
        }
        return files;
    }
    /// Everything the game said: log lines, boxes, alerts and the driver's output.
    std::vector<std::string> said() {
        std::vector<std::string> lines = driver_->log().lines();
        for (const sim::ShownBox& box : boxes_) lines.push_back(box.title + " " + box.text);
        for (const sim::ShownAlert& alert : driver_->alerts()) lines.push_back(alert.texts.message);
        lines.push_back(out_.str());
        return lines;
    }
    void keepBoxes() {
        for (sim::ShownBox& box : driver_->takeBoxes()) boxes_.push_back(std::move(box));
    }

    testsupport::ReferenceServer reference_;
    std::vector<sim::ShownBox> boxes_;
};

TEST_F(CredentialFlowTest, ASignedInSessionLeavesNoPasswordOrTokenOutsideTheProfile) {
    ASSERT_TRUE(reference_.running()) << reference_.error();
    ASSERT_EQ(reference_.command({"seed"}), 0);
    ASSERT_TRUE(home_.write("settings.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)"
                                              "<dict><key>quest_enabled</key><false/></dict></plist>"));
    sim::Driver::Options options;
    options.server = reference_.root();
    start(options);

    // The account exists on the server; this device does not know it yet.
    std::string signUpToken;
    game::RequestClient::i()->authService().signup(
        kEmail, "Skier", kPassword,
        [&signUpToken](const game::Error&, const game::UserData& user) { signUpToken = user.token; });
    driver_->runFrames(2);
    ASSERT_FALSE(signUpToken.empty());
    ASSERT_TRUE(game::User::i()->isGuest());

    // Sign-in at the gate of the single race, typed as a player types.
    ASSERT_TRUE(run(std::string("frames 30\ntap nodeCenter/butSingleGame\nframes 30\n") +
                    "tap nodeCenter/nodePane/tfLogin\ntype " + kEmail + "\nkey Return\n" +
                    "tap nodeCenter/nodePane/tfPass\ntype " + kPassword + "\nkey Return\n" +
                    "tap nodeCenter/nodePane/butGo\nframes 60\n"));
    const std::string token = game::User::i()->getToken();
    ASSERT_FALSE(token.empty()) << "signed in";
    ASSERT_NE(token, signUpToken) << "each sign-in has a token of its own";

    // A catalogue race, uploaded with its ghost; the place is the server's.
    ASSERT_TRUE(run("wait butGo 600\ntap butGo\nwait nodeForceCtrl 600\nframes 230\nautopilot on\n"));
    ASSERT_TRUE(run(std::string(kOneStage) + kOneStage + kOneStage + "wait nodePane/txtPlaceVal 7200\n"));
    ASSERT_TRUE(run("autopilot off\nframes 60\n"));
    EXPECT_NE(game::nodeText(driver_->findNode("nodePane/txtPlaceVal")), "");
    EXPECT_TRUE(driver_->log().contains("[II] Request: " + reference_.root() + "/api/v1/results"));
    bool profileHoldsToken = false;
    for (const auto& [name, content] : homeFiles()) {
        if (content.find(token) != std::string::npos) {
            EXPECT_EQ(name, "user.plist") << "the token is kept in the profile only";
            profileHoldsToken = true;
        }
    }
    EXPECT_TRUE(profileHoldsToken);

    // Back to the menu and out of the account.
    ASSERT_TRUE(run("tap nodePane/butQuit\nframes 60\n"));
    while (game::Navigator::i()->size() > 1) ASSERT_TRUE(run("keydown Escape\nkeyup Escape\nframes 40\n"));
    ASSERT_TRUE(run("tap nodeBottom/butSettings\nframes 30\ntap logoutBtn\nframes 2\nalert -1\nframes 30\n"));
    EXPECT_TRUE(game::User::i()->isGuest());
    EXPECT_TRUE(
        driver_->log().contains("[II] Request: " + reference_.root() + "/api/v1/users/logout?token=***"));
    keepBoxes();
    const std::vector<std::string> lines = said();
    driver_.reset();  // the profile's last write is on disk

    const std::string encoded = game::RequestBase::encodeParams({{"", kPassword}}).substr(1);
    const std::string secrets[] = {kPassword, encoded, token, signUpToken};
    for (const std::string& secret : secrets) {
        for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& [name, content] : homeFiles()) {
            EXPECT_EQ(content.find(secret), std::string::npos) << name << " holds a secret after sign-out";
        }
    }
    EXPECT_GT(lines.size(), 100u) << "the search saw the session";
}

}  // namespace
