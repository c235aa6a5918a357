// The player's profile across starts of the whole game: the main menu shows what is stored,
// and what the game changes is there again at the next start.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/app/NativeAlert.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

using namespace game;

namespace {

// Character 1 at stored level 2 (shown as 3), with 250 coins.
const char* const kStoredProfile = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>character</key><integer>1</integer>
  <key>characters</key><dict>
    <key>1</key><dict><key>level</key><integer>2</integer></dict>
  </dict>
  <key>coins</key><integer>250</integer>
</dict></plist>)";

class ProfileFlowTest : public flowtest::FlowFixture {
protected:
    // Starts the game on the test's home folder; the menu has entered after a few frames.
    void start() {
        FlowFixture::start();
        driver_->runFrames(5);
    }
    std::string labelText(const std::string& path) {
        auto* label = dynamic_cast<engine::Label*>(driver_->findNode(path));
        return label ? label->getString() : "<no label " + path + ">";
    }
};

TEST_F(ProfileFlowTest, TheMenuShowsTheStoredProfileAndAChangeSurvivesARestart) {
    ASSERT_TRUE(home_.write("user.plist", kStoredProfile));
    start();
    EXPECT_EQ(labelText("txtCoins"), "250");
    EXPECT_EQ(labelText("nodeAvatar/txtLevel"), "LEVEL 3");
    auto* picture = dynamic_cast<engine::Sprite*>(driver_->findNode("nodeCenter/sprCharacter"));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getTexture(), nullptr);
    const std::string icon = User::i()->getCharConf(1).at("icon").asString();
    EXPECT_NE(picture->getTexture()->getPath().find(icon), std::string::npos) << icon;

    User::i()->addCoins(60);
    driver_.reset();  // the game ends; its profile writes finish first

    start();
    EXPECT_EQ(labelText("txtCoins"), "310");
    EXPECT_EQ(labelText("nodeAvatar/txtLevel"), "LEVEL 3");
}

// Seven digits and more used to wrap onto a second line below the coin plate.
TEST_F(ProfileFlowTest, ALongCoinCountStaysOnOneLineInsideItsPlate) {
    for (const char* coins : {"1234567", "2147483647"}) {
        std::string profile = kStoredProfile;
        profile.replace(profile.find("<integer>250</integer>"), 22,
                        std::string("<integer>") + coins + "</integer>");
        ASSERT_TRUE(home_.write("user.plist", profile));
        start();
        auto* label = dynamic_cast<engine::Label*>(driver_->findNode("txtCoins"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLineCount(), 1u) << label->getString();
        EXPECT_EQ(label->getString(), std::string(coins) == "1234567" ? "1.2M" : "2.1B");
        EXPECT_LE(label->getContentSize().height, 56) << "the plate's height";
        driver_.reset();
    }
}

// A profile or settings file that cannot be read is kept aside; the player hears of it once,
// in the game's alert, naming the kept file, and not again at the next start.
TEST_F(ProfileFlowTest, AKeptProfileOrSettingsFileIsToldOnceInTheGamesAlert) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"user.plist",
         "Сохранённую игру не удалось прочитать, поэтому начата новая. Старый файл сохранён как "},
        {"settings.plist", "Настройки не удалось прочитать, они сброшены. Старый файл сохранён как "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(home_.write(c.file, "<plist><dict><key>coins</key>"));
        start();
        ASSERT_EQ(driver_->alerts().size(), 1u);
        const NativeAlert::Texts& texts = driver_->alerts().front().texts;
        EXPECT_EQ(texts.title, "Frostvale");
        EXPECT_EQ(texts.first, "OK");
        const std::string kept = std::string(home_.path()) + c.file + ".bad-";
        EXPECT_NE(texts.message.find(std::string(c.says) + kept), std::string::npos) << texts.message;
        ASSERT_TRUE(driver_->answerAlert(NativeAlert::buttonForTitle(0)));
        driver_.reset();

        start();  // the kept file stays aside; nothing more to tell
        EXPECT_TRUE(driver_->alerts().empty());
        driver_.reset();
    }
}

}  // namespace
