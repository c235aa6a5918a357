// Competitions, ratings and prizes played through the driver against a server of tables in the
// test's process (tests/support/TableServer.h): a signed-in player enters a running
// competition, pays its fee, races it with the autopilot and sees the place in the table;
// after the competition's end the main menu shows the prize once and credits it once; a
// physical prize sends the phone's digits only; the overall rating pins the player's row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/System.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "game/app/NodeText.h"
#include "game/race/TrackScene.h"
#include "game/screens/compet/CompetScene.h"
#include "game/screens/prize/WinScene.h"
#include "game/screens/rating/RatingRows.h"
#include "game/server/UserService.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/TableServer.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int kPlayer = 42;

game::RatingsItem row(int id, const std::string& name, int seconds, int rating = 0) {
    game::RatingsItem r;
    r.userId = id;
    r.name = name;
    r.rating = rating;
    r.time = seconds * kSecond;
    r.hits = {5, 4, 5};
    return r;
}

class CompetitionFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        start();
        server_ = testsupport::TableServer::install();
        server_->playerId = kPlayer;
        server_->playerName = "Лыжник";
        game::User& user = *game::User::i();
        user.setToken("token-for-the-test");
        user.setServerId(kPlayer);
        user.setNameFull("Лыжник");
        user.setCoins(100);
    }
    void TearDown() override {
        driver_.reset();
        testsupport::TableServer::uninstall();
        game::UserService::setPhoneSender(nullptr);
    }

    /// A competition that began an hour ago and ends `endsIn` seconds from now, with a prize
    /// for place 1.
    game::Competition competition(int endsIn, game::PrizeData prize) {
        game::Competition c;
        c.id = 7;
        c.trackId = 99;  // beyond the table: the last track
        c.name = "Кубок Frostvale";
        c.price = 30;
        const int64_t now = engine::sys::nowNanos();
        c.dtBeg = now - 3600 * kSecond;
        c.dtEnd = now + endsIn * kSecond;
        prize.position = 1;
        c.prizes = {prize};
        return c;
    }
    static game::PrizeData coins(int value) {
        game::PrizeData p;
        p.id = 1;
        p.desc = "500 монет";
        p.typeId = 3;
        p.value = value;
        return p;
    }
    std::string text(const std::string& path) const { return game::nodeText(driver_->findNode(path)); }
    std::string fieldText() const {
        auto* field = dynamic_cast<engine::ui::TextField*>(driver_->findNode("phonePanel/phoneField"));
        return field ? field->getString() : "(no field)";
    }
    std::string boxes() {
        std::string out;
        for (const auto& box : driver_->takeBoxes()) out += box.text + "\n";
        return out;
    }

    testsupport::TableServer* server_ = nullptr;  // owned by the game service
};

TEST_F(CompetitionFlowTest, EnterPayRaceSeeThePlaceThenThePrizeComesOnceAfterTheEnd) {
    server_->competitionList = {competition(400, coins(500))};
    // Two rivals, one faster than any autopilot race, one slower.
    server_->tables[7] = {row(1, "Быстрая", 60), row(2, "Медленный", 3000)};

    ASSERT_TRUE(run("frames 30\ntap nodeCenter/butCompetitions\nframes 60\n"));
    ASSERT_NE(dynamic_cast<game::CompetScene*>(driver_->findNode("competNode")->getParent()->getParent()),
              nullptr);
    EXPECT_EQ(text("competNode/titleText"), "Кубок Frostvale");
    EXPECT_EQ(text("PanelCompet/txtCoinsValButton"), "30");
    EXPECT_EQ(text("PanelCompet/txtPrizeVal"), "500 монет");

    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 40\n"));
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(server_->ghostsAsked, std::vector<int>{7});
    game::User& user = *game::User::i();
    EXPECT_EQ(user.getCoins(), 70) << "the fee, taken once";
    ASSERT_TRUE(user.getCompet());
    EXPECT_EQ(user.getCompet()->id, 7);
    auto* race = dynamic_cast<game::TrackScene*>(driver_->findNode("butPause")->getParent()->getParent());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->getCompetitionId(), 7);

    ASSERT_TRUE(
        run("frames 200\nautopilot on\n"
            "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
            "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
            "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
            "wait nodePane/txtPlaceVal 7200\nautopilot off\nframes 60\n"));
    ASSERT_EQ(server_->uploads.size(), 1u);
    EXPECT_EQ(server_->uploads[0].competitionId, 7);
    EXPECT_EQ(text("nodePane/txtPlaceVal"), "2");

    ASSERT_TRUE(run("tap nodePane/butRating\nframes 40\n"));
    EXPECT_EQ(text("paneRating/myPlace2/txtPlace"), "2");
    EXPECT_EQ(text("paneRating/myPlace2/txtName"), "Лыжник");
    EXPECT_EQ(text("paneRating/txtTitle"), "Результаты");
    auto* list = dynamic_cast<engine::ui::ListView*>(driver_->findNode("paneRating/list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 3u);

    // Back to the result, then to the menu; the competition ends meanwhile.
    const int coinsAfterRace = user.getCoins();
    server_->tables[7] = {row(kPlayer, "Лыжник", 100),
                          row(2, "Медленный", 3000)};  // the fast one disqualified
    server_->answersPerCheck = 2;
    ASSERT_TRUE(run("tap paneRating/butClose\nframes 40\nclock 500\ntap nodePane/butQuit\nframes 60\n"));
    EXPECT_EQ(server_->checks, 1);
    auto* win =
        dynamic_cast<game::WinScene*>(driver_->findNode("winPane")->getParent()->getParent()->getParent());
    ASSERT_NE(win, nullptr) << driver_->dump();
    EXPECT_FALSE(user.getCompet()) << "the outcome clears the stored competition";
    EXPECT_EQ(text("winPane/prizeDescText"), "500 монет");
    ASSERT_TRUE(run("tap winPane/okButton\nframes 40\n"));
    EXPECT_EQ(user.getCoins(), coinsAfterRace + 500) << "the prize, credited once";
    EXPECT_EQ(driver_->findNode("winPane"), nullptr) << "back on the menu, one prize screen only";
    ASSERT_NE(driver_->findNode("nodeCenter/butCompetitions"), nullptr);
    EXPECT_EQ(server_->checks, 1) << "a cleared competition is not asked about again";
}

TEST_F(CompetitionFlowTest, NothingIsTakenBeforeTheStartWithoutFundsOrWhenTheGhostFails) {
    game::Competition later = competition(4000, coins(500));
    later.dtBeg = engine::sys::nowNanos() + 60 * kSecond;
    server_->competitionList = {later};
    ASSERT_TRUE(run(
        "frames 30\ntap nodeCenter/butCompetitions\nframes 60\ntap PanelCompet/beginButton\nframes 10\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNotStarted) + "\n");

    ASSERT_TRUE(run("clock 120\n"));
    game::User& user = *game::User::i();
    user.setCoins(10);
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 10\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNoFunds) + "\n");

    user.setCoins(100);
    server_->ghostFails = true;
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 40\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNotLoaded) + "\n");
    EXPECT_EQ(user.getCoins(), 100);
    EXPECT_FALSE(user.getCompet());
    EXPECT_NE(driver_->findNode("PanelCompet/beginButton"), nullptr) << "still on the competition";
    EXPECT_TRUE(server_->uploads.empty());
}

TEST_F(CompetitionFlowTest, NoCompetitionShowsThePlaceholderAndAGuestMeetsTheGate) {
    ASSERT_TRUE(run("frames 30\ntap nodeCenter/butCompetitions\nframes 60\n"));
    engine::Node* panel = driver_->findNode("competNode/PanelCompet");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(driver_->findNode("competNode/txtNone")->isVisible());
    EXPECT_EQ(text("competNode/titleText"), "");
    ASSERT_TRUE(run("tap competNode/closeButton\nframes 40\n"));
    ASSERT_NE(driver_->findNode("nodeCenter/butCompetitions"), nullptr);

    game::User::i()->setToken("");
    ASSERT_TRUE(run("tap nodeCenter/butCompetitions\nframes 60\n"));
    EXPECT_EQ(driver_->findNode("competNode"), nullptr) << "closing the sign-in leaves the guest on the menu";
}

TEST_F(CompetitionFlowTest, APhysicalPrizeSendsThePhonesDigitsOnly) {
    game::PrizeData skis;
    skis.id = 2;
    skis.desc = "Беговые лыжи";
    skis.typeId = 1;
    skis.physical = true;
    server_->competitionList = {competition(-10, skis)};
    server_->tables[7] = {row(kPlayer, "Лыжник", 100)};
    game::User& user = *game::User::i();
    user.setCompet(server_->competitionList[0]);
    std::vector<std::string> sent;
    game::UserService::setPhoneSender([&sent](const std::string& phone, game::UserService::PhoneReply reply) {
        sent.push_back(phone);
        reply(game::Error{}, "Мы свяжемся с вами");
    });

    start();  // the next visit to the menu
    ASSERT_TRUE(run("frames 60\n"));
    ASSERT_NE(driver_->findNode("winPane/phonePanel"), nullptr);
    EXPECT_TRUE(driver_->findNode("winPane/phonePanel")->isVisible());
    ASSERT_TRUE(run("tap phonePanel/phoneField\ntype +7 (912) 345\nframes 30\n"));
    EXPECT_EQ(fieldText(), "7912345");
    EXPECT_FLOAT_EQ(driver_->findNode("winPane")->getPosition().y, 260) << "slid over the keyboard";
    ASSERT_TRUE(run("tap winPane/okButton\nframes 40\n"));
    EXPECT_EQ(boxes(), std::string(game::WinScene::kBadPhone) + "\n");
    ASSERT_TRUE(run(
        "tap phonePanel/phoneField\ntype -67-890\nkey Return\nframes 30\ntap winPane/okButton\nframes 60\n"));
    EXPECT_EQ(sent, std::vector<std::string>{"79123456789"
                                             "0"});
    EXPECT_EQ(boxes(), "Мы свяжемся с вами\n");
    EXPECT_EQ(driver_->findNode("winPane"), nullptr);
    EXPECT_EQ(user.getCoins(), 100) << "a physical prize is never credited";
}

TEST_F(CompetitionFlowTest, TheOverallRatingPinsThePlayersRowBeyondTheHundredShown) {
    for (int n = 1; n <= 130; ++n) {
        const bool me = n == 120;
        server_->rating.push_back(row(
            me ? kPlayer : 1000 + n,
            me ? "Лыжник" : "Очень-очень длинное имя соперника номер " + std::to_string(n), 0, 10000 - n));
    }
    ASSERT_TRUE(run("frames 30\ntap nodeBottom/butRating\nframes 40\n"));
    EXPECT_EQ(server_->ratingsAsked, 1);
    auto* list = dynamic_cast<engine::ui::ListView*>(driver_->findNode("paneRating/list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 100u);
    EXPECT_EQ(text("paneRating/myPlace1/txtPlace"), "120");
    EXPECT_EQ(text("paneRating/myPlace1/txtName"), "Лыжник");
    EXPECT_EQ(text("paneRating/myPlace1/txtScore"), std::to_string(10000 - 120));
    EXPECT_FALSE(driver_->findNode("paneRating/myPlace2")->isVisible());

    // The pin follows the list to its top, and dragged to its lowest point shows the bottom.
    engine::Node* pin = driver_->findNode("nodeScroll/sprScrollbarPin");
    ASSERT_NE(pin, nullptr);
    EXPECT_FLOAT_EQ(pin->getPosition().y, 72);
    const engine::Vec2 at = pin->convertToWorldSpace(engine::Vec2(14, 28));
    const std::string x = std::to_string(at.x);
    ASSERT_TRUE(run("down 5 " + x + " " + std::to_string(at.y) + "\nframes 1\nmove 5 " + x + " " +
                    std::to_string(at.y - 600) + "\nframes 1\nup 5 " + x + " " + std::to_string(at.y - 600) +
                    "\nframes 1\n"));
    EXPECT_FLOAT_EQ(pin->getPosition().y, -160 - 72);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0) << "the list's bottom";
    ASSERT_TRUE(run("frames 2\n"));
    EXPECT_FLOAT_EQ(pin->getPosition().y, -160 - 72) << "and the pin keeps following it";
}

}  // namespace
