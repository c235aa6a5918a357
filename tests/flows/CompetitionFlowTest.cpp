// Competitions, ratings and prizes played through the driver against the game's own server
// (server/, on a fresh SQLite database on a loopback port; tests/server/ServerFixture.h), its
// clock kept with the driver's: two signed-in players enter a running competition, pay its
// fee, race it with the autopilot and see their places in the table; after the competition's
// end the main menu shows each prize once and credits it once; a physical prize sends the
// phone's digits only; the overall rating pins the player's row; a row of a results table and
// of the overall rating replays its run to the finish and comes back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/System.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/race/Ghost.h"
#include "game/race/ReplayScene.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/screens/compet/CompetScene.h"
#include "game/screens/prize/WinScene.h"
#include "game/state/Game.h"
#include "game/state/Settings.h"
#include "game/state/User.h"
#include "server/Seed.h"
#include "tests/flows/FlowFixture.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

constexpr int64_t kCompetitionSeconds = 1200;
const char* const kRace =
    "frames 200\nautopilot on\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait nodeFireCtrl 7200\nseries\ntap butResume\n"
    "wait sprSpinner 7200\nautopilot off\nframes 30\n";

// Leaves the menu for the settings and comes back: the menu is entered again.
const char* const kMenuAgain =
    "tap nodeBottom/butSettings\nframes 30\ntap paneSettings/butClose\nframes 30\nframes 40\n";

struct Account {
    int id = 0;
    std::string token;
    std::string name;
};

class CompetitionFlowTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        server_ = std::make_unique<servertest::RunningServer>("sqlite", server::ApiOptions{}, now_);
    }
    void TearDown() override { driver_.reset(); }

    /// The server's clock at the driver's, and the story's time with them.
    void syncClock() {
        now_ = engine::sys::nowSeconds();
        if (server_) server_->clock = now_;
    }

    Account signUp(const std::string& email, const std::string& name) {
        const servertest::Reply r = server_->post("users", {{"device", "d"},
                                                            {"device_type", "android"},
                                                            {"email", email},
                                                            {"first_name", name},
                                                            {"last_name", ""},
                                                            {"password", "secret1"},
                                                            {"repeat_password", "secret1"},
                                                            {"second_name", ""}});
        EXPECT_TRUE(r.json.IsObject() && r.json.HasMember("id") && r.json.HasMember("token")) << r.body;
        Account a;
        if (!r.json.IsObject() || !r.json.HasMember("id") || !r.json.HasMember("token")) return a;
        a.id = r.json["id"].GetInt();
        a.token = r.json["token"].GetString();
        a.name = name;
        server_->get("users/coins", {{"token", a.token}, {"coins", "100"}});
        return a;
    }

    /// A fresh game on the server, signed in as the account with its 100 coins and a new
    /// character; its clock goes
    /// on from where the story's time is (every game's clock starts at the same second).
    void playAs(const Account& a) {
        if (driver_) syncClock();
        start();
        ASSERT_TRUE(run("clock " + std::to_string(now_ - engine::sys::nowSeconds()) + "\n"));
        syncClock();
        const std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
        game::Settings::i()->setValue<std::string>("base_url_v1", base + "/api/v1/");
        game::Settings::i()->setValue<std::string>("base_url_v2", base + "/v2/");
        game::User& user = *game::User::i();
        user.clear();  // one home for both players: the other's character and ghosts go
        user.ClearCompet();
        user.setToken(a.token);
        user.setServerId(a.id);
        user.setNameFull(a.name);
        user.setCoins(100);
        user.setSync(true);
    }

    /// A competition on the first track that began an hour ago: fee 30, place 1 wins 500
    /// coins, place 2 a pair of skis handed over in person.
    int64_t addCompetition() {
        server::CompetitionSpec c;
        c.trackId = 1;
        c.name = "Кубок Frostvale";
        c.price = 30;
        c.start = now_ - 3600;
        c.end = now_ + kCompetitionSeconds;
        c.prizes = {{1, 3, 500, "Монеты", "500 монет"}, {2, 1, 0, "Лыжи", "Беговые лыжи"}};
        return server::addCompetition(server_->db(), c);
    }

    std::string text(const std::string& path) const { return game::nodeText(driver_->findNode(path)); }
    bool shown(const std::string& path) const {
        engine::Node* n = driver_->findNode(path);
        return n && n->isVisible();
    }
    std::string boxes() {
        std::string out;
        for (const auto& box : driver_->takeBoxes()) out += box.text + "\n";
        return out;
    }
    /// The wind of each series of the last race, as the driver printed it.
    std::vector<std::string> winds() const {
        std::vector<std::string> out;
        for (const std::string& line : outputLinesWith("series: wind ")) out.push_back(line.substr(0, 15));
        return out;
    }
    /// Claims the prize screen shown now: the skis through the phone form (digits only, too
    /// short a number refused, nothing credited), or the 500 coins on the first confirmation.
    void claimPrize(bool skis) {
        ASSERT_TRUE(shown("winPane/okButton")) << driver_->dump();
        EXPECT_EQ(shown("winPane/phonePanel"), skis);
        const int coins = game::User::i()->getCoins();
        if (!skis) {
            EXPECT_EQ(text("winPane/prizeDescText"), "500 монет");
            ASSERT_TRUE(run("tap winPane/okButton\nframes 40\n"));
            EXPECT_FALSE(shown("winPane"));
            EXPECT_EQ(game::User::i()->getCoins(), coins + 500);
            return;
        }
        EXPECT_EQ(text("winPane/prizeDescText"), "Беговые лыжи");
        ASSERT_TRUE(run("tap phonePanel/phoneField\ntype +7 (912) 345\nframes 30\n"));
        auto* field = dynamic_cast<engine::ui::TextField*>(driver_->findNode("phonePanel/phoneField"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getString(), "7912345") << "digits only";
        EXPECT_FLOAT_EQ(driver_->findNode("winPane")->getPosition().y, 260) << "slid over the keyboard";
        ASSERT_TRUE(run("tap winPane/okButton\nframes 40\n"));
        EXPECT_EQ(boxes(), std::string(game::WinScene::kBadPhone) + "\n");
        ASSERT_TRUE(
            run("tap phonePanel/phoneField\ntype -67-89\nkey Return\nframes 30\ntap winPane/okButton\n"
                "frames 40\nframes 40\n"));
        EXPECT_NE(boxes(), "") << "the server's answer is shown";
        EXPECT_FALSE(shown("winPane"));
        EXPECT_EQ(game::User::i()->getCoins(), coins) << "a physical prize is never credited";
    }
    /// Watches the run of the table's row through its watch button: the replay comes over the
    /// table, its ghost skis the course under the camera with its clock and the splits of the
    /// three ranges, reaches the finish on the row's time and goes back to the table.
    void watchRow(const std::string& table, int row) {
        auto* list = dynamic_cast<engine::ui::ListView*>(driver_->findNode(table));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, static_cast<int>(list->getItems().size()));
        engine::Node* button = list->getItem(row)->findDescendant("butWatch");
        ASSERT_TRUE(button && button->isVisible()) << "a row that names its run can be watched";
        const engine::Vec2 at = button->convertToWorldSpace(
            engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
        ASSERT_TRUE(run("down 0 " + xy + "\nframes 1\nup 0 " + xy + "\nframes 1\nframes 30\n"));
        EXPECT_EQ(boxes(), "");
        engine::RefPtr<game::ReplayScene> replay(
            dynamic_cast<game::ReplayScene*>(game::Navigator::i()->top()));
        ASSERT_NE(replay, nullptr) << driver_->dump();

        ASSERT_TRUE(run("frames 3000\n"));  // mid-course: the camera follows the ghost
        const engine::Vec2 ghost = replay->getGhost()->getPosition();
        const engine::Vec2 view = replay->getMap()->getPosition();
        EXPECT_GT(replay->getGhost()->getIndex(), 2900);
        EXPECT_EQ(replay->getGhost()->getOpacity(), 255);
        EXPECT_GT(replay->getMap()->getTileSpriteCount(), 0u);
        const float width = replay->getMap()->getViewSize().width,
                    height = replay->getMap()->getViewSize().height;
        EXPECT_TRUE(ghost.x + view.x >= 0 && ghost.x + view.x <= width && ghost.y + view.y >= 0 &&
                    ghost.y + view.y <= height)
            << "the ghost on the screen";
        EXPECT_EQ(text("nodeTimer/txtMin") + ":" + text("nodeTimer/txtSec"),
                  game::raceTimeText(replay->clockNanos()).size() == 4
                      ? "0" + game::raceTimeText(replay->clockNanos())
                      : game::raceTimeText(replay->clockNanos()));

        ASSERT_TRUE(run("wait " + table + " 30000\nframes 30\n"));  // and the cross-fade back
        EXPECT_TRUE(replay->isFinished());
        EXPECT_EQ(game::Navigator::i()->top()->className(), std::string("RatingScene"));
        ASSERT_EQ(replay->getSplits().size(), 3u) << "a split at every range";
        EXPECT_LT(replay->getSplits()[0], replay->getSplits()[1]);
        EXPECT_LT(replay->getSplits()[2], replay->clockNanos());
        EXPECT_EQ(logLinesWith("Replay: range "), 3u);
        EXPECT_EQ(logLinesWith("Replay: finish at "), 1u);
    }

    size_t logLinesWith(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : driver_->log().lines()) n += line.find(text) != std::string::npos;
        return n;
    }
    /// Opens the competition screen from the menu and waits for the server.
    ::testing::AssertionResult openCompetition() {
        return run("frames 30\ntap nodeCenter/butCompetitions\nframes 20\nframes 40\n");
    }

    int64_t now_ = 1'700'000'000;  // the story's time: where every game's clock starts
    std::unique_ptr<servertest::RunningServer> server_;
};

TEST_F(CompetitionFlowTest, TwoPlayersEnterPayRaceAndEachPrizeComesOnceAfterTheEnd) {
    const int64_t id = addCompetition();
    const Account first = signUp("first@example.org", "Соперница");
    const Account second = signUp("second@example.org", "Лыжник");

    playAs(first);
    ASSERT_TRUE(openCompetition());
    EXPECT_EQ(text("competNode/titleText"), "Кубок Frostvale");
    EXPECT_EQ(text("PanelCompet/txtCoinsValButton"), "30");
    EXPECT_EQ(text("PanelCompet/txtPrizeVal"), "500 монет");
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 40\n"));
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(game::User::i()->getCoins(), 70) << "the fee, taken once";
    auto* race = dynamic_cast<game::TrackScene*>(driver_->findNode("butPause")->getParent()->getParent());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->getCompetitionId(), id);
    ASSERT_TRUE(run(kRace));
    EXPECT_EQ(text("nodePane/txtPlaceVal"), "1");
    const std::vector<std::string> firstWinds = winds();
    ASSERT_EQ(firstWinds.size(), 3u);
    ASSERT_TRUE(run("tap nodePane/butQuit\nframes 40\n"));

    playAs(second);
    ASSERT_TRUE(run("seed 99\n"));  // another device: its own random numbers, the same wind
    ASSERT_TRUE(openCompetition());
    auto* table = dynamic_cast<engine::ui::ListView*>(driver_->findNode("PanelCompet/resultsList"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getItems().size(), 1u) << "the first player's run";
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 40\n"));
    ASSERT_TRUE(run(kRace));
    EXPECT_EQ(winds(), firstWinds) << "the same wind at every stage of the competition";
    const std::string place = text("nodePane/txtPlaceVal");
    ASSERT_TRUE(place == "1" || place == "2") << place;
    ASSERT_TRUE(run("tap nodePane/butRating\nframes 40\n"));
    EXPECT_EQ(text("paneRating/txtTitle"), "Результаты");
    EXPECT_EQ(text("paneRating/myPlace2/txtPlace"), place);
    EXPECT_EQ(text("paneRating/myPlace2/txtName"), "Лыжник");
    auto* list = dynamic_cast<engine::ui::ListView*>(driver_->findNode("paneRating/list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 2u);
    watchRow("paneRating/list", 0);

    // The competition ends while the second player looks at the table; back on the menu the
    // outcome comes: the skis for place 2 (the phone is asked for), 500 coins for place 1.
    ASSERT_TRUE(
        run("tap paneRating/butClose\nframes 40\nclock " + std::to_string(kCompetitionSeconds) + "\n"));
    syncClock();
    ASSERT_TRUE(run("tap nodePane/butQuit\nframes 30\nframes 40\n"));
    EXPECT_FALSE(game::User::i()->getCompet()) << "the outcome clears the stored competition";
    claimPrize(place == "2");

    // The first player's next visit: the other prize, once, however often the menu is entered.
    playAs(first);
    game::Competition entered;
    entered.id = static_cast<int>(id);
    entered.dtEnd = (now_ - kCompetitionSeconds / 2) * 1'000'000'000LL;
    game::User::i()->setCompet(entered);  // as the first player's own game stored it
    ASSERT_TRUE(run(kMenuAgain));
    claimPrize(place == "1");
    const int coins = game::User::i()->getCoins();
    ASSERT_TRUE(run(kMenuAgain));
    EXPECT_FALSE(shown("winPane"));
    EXPECT_EQ(game::User::i()->getCoins(), coins) << "each prize, credited once";

    // The overall rating holds both players, the first one's row pinned below the table.
    ASSERT_TRUE(run("tap nodeBottom/butRating\nframes 5\nframes 40\n"));
    auto* rating = dynamic_cast<engine::ui::ListView*>(driver_->findNode("paneRating/list"));
    ASSERT_NE(rating, nullptr);
    EXPECT_GE(rating->getItems().size(), 2u);
    EXPECT_TRUE(shown("paneRating/myPlace1"));
    EXPECT_FALSE(shown("paneRating/myPlace2"));
    EXPECT_EQ(text("paneRating/myPlace1/txtName"), "Соперница");
    EXPECT_NE(text("paneRating/myPlace1/txtPlace"), "") << "a listed player's place is known";
}

TEST_F(CompetitionFlowTest, TheOverallRatingsLeaderIsWatchedOnTheTrackOfTheirBestRun) {
    server::seed(server_->db(), servertest::shippedCourses(), FROSTVALE_SEED_RUNS, now_);
    playAs(signUp("watcher@example.org", "Зритель"));
    ASSERT_TRUE(run("frames 30\ntap nodeBottom/butRating\nframes 5\nframes 40\n"));
    watchRow("paneRating/list", 0);
}

TEST_F(CompetitionFlowTest, NothingIsTakenBeforeTheStartOrWithoutFunds) {
    server::CompetitionSpec c;
    c.trackId = 1;
    c.name = "Завтрашний кубок";
    c.price = 30;
    c.start = now_ + 60;
    c.end = c.start + 3600;
    server::addCompetition(server_->db(), c);
    playAs(signUp("early@example.org", "Ранняя"));
    ASSERT_TRUE(openCompetition());
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 10\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNotStarted) + "\n");
    ASSERT_TRUE(run("clock 120\n"));
    syncClock();
    game::User::i()->setCoins(10);
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 10\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNoFunds) + "\n");
    EXPECT_EQ(game::User::i()->getCoins(), 10);
    EXPECT_FALSE(game::User::i()->getCompet());
    EXPECT_TRUE(shown("PanelCompet/beginButton")) << "still on the competition";
}

TEST_F(CompetitionFlowTest, AFailedGhostDownloadTakesNothing) {
    addCompetition();
    playAs(signUp("offline@example.org", "Офлайн"));
    ASSERT_TRUE(openCompetition());
    testsupport::RefusingLoopbackPort gone;  // the server can't be reached from here on
    game::Settings::i()->setValue<std::string>("base_url_v1", gone.url("/api/v1/"));
    ASSERT_TRUE(run("tap PanelCompet/beginButton\nframes 40\n"));
    EXPECT_EQ(boxes(), std::string(game::CompetScene::kNotLoaded) + "\n");
    EXPECT_EQ(game::User::i()->getCoins(), 100);
    EXPECT_FALSE(game::User::i()->getCompet());
    EXPECT_TRUE(shown("PanelCompet/beginButton"));
}

TEST_F(CompetitionFlowTest, NoCompetitionShowsThePlaceholderAndAGuestMeetsTheGate) {
    playAs(signUp("nobody@example.org", "Никто"));
    ASSERT_TRUE(openCompetition());
    EXPECT_FALSE(shown("competNode/PanelCompet"));
    EXPECT_TRUE(shown("competNode/txtNone"));
    EXPECT_EQ(text("competNode/titleText"), "");
    ASSERT_TRUE(run("tap competNode/closeButton\nframes 40\n"));
    game::User::i()->setToken("");
    ASSERT_TRUE(
        run("tap nodeCenter/butCompetitions\nframes 40\nexpect-log <AuthScene\n"
            "tap nodePane/butClose\nframes 40\n"));
    EXPECT_TRUE(shown("nodeCenter/butCompetitions")) << "closing the sign-in leads back to the menu";
    EXPECT_EQ(driver_->findNode("competNode"), nullptr) << "and not to the competition";
}

}  // namespace
