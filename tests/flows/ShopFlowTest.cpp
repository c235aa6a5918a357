// The track selection, the character screen and the store, played through the driver on the
// shipped content: buying a track with exactly its price and racing it, a guest's purchase,
// the level an unavailable card asks for, spending every skill point, and buying a character,
// choosing it and racing with it, and a second race on a track against the first as its ghost,
// with split times at the ranges, and the server's ghost against the own run chosen on the card.
// The servers are a real loopback server that answers every call with an empty object (no
// ghost, no rows) unless a test says otherwise, so that nothing reaches another host.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/race/TrackActor.h"
#include "game/race/TrackMap.h"
#include "game/race/TrackScene.h"
#include "game/screens/character/CharacterIndic.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/character/SwitchNode.h"
#include "game/screens/store/StoreCharItem.h"
#include "game/screens/store/StoreCharScene.h"
#include "game/screens/tracksel/TrackselItem.h"
#include "game/screens/tracksel/TrackselScene.h"
#include "game/state/Database.h"
#include "game/state/OwnRuns.h"
#include "game/state/User.h"
#include "tests/flows/FlowFixture.h"
#include "tests/support/LoopbackHttpServer.h"

using namespace game;

namespace {

/// A profile: signed in or a guest, the coins, the current character and its stored
/// (zero-based) level and free skill points.
std::string profile(bool signedIn, int coins, int character, int storedLevel, int sp) {
    // The one id fills both the current character and the single entry under characters, so the
    // level and the skill points written here are those of the character being played. A guest is
    // simply a profile with no token key.
    const std::string c = std::to_string(character);
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)") +
           "<key>character</key><integer>" + c + "</integer>" + "<key>characters</key><dict><key>" + c +
           "</key><dict><key>level</key><integer>" + std::to_string(storedLevel) +
           "</integer><key>sp</key><integer>" + std::to_string(sp) + "</integer></dict></dict>" +
           "<key>coins</key><integer>" + std::to_string(coins) + "</integer>" +
           (signedIn ? "<key>token</key><string>flow-token</string>" : "") + "</dict></plist>";
}

// There is no SetUp that starts the game, unlike in fixtures whose tests share one profile: each
// test calls startWith itself, because its files have to be in the home directory before the
// start. GoogleTest builds a new fixture for each test, so the server and its replies are not
// carried over.
class ShopFlowTest : public flowtest::FlowFixture {
protected:
    // Takes the text of user.plist and leaves the game 30 frames in, on the main menu. A failed
    // ASSERT in here leaves just this helper and not the calling test, so a failed write shows up
    // as a failure followed by further ones.
    void startWith(const std::string& user) {
        server_.setDefaultReply(testsupport::ScriptedReply::json("{}"));
        // Both base addresses have to point at the loopback server before the start, or calls made
        // through the one left out would go elsewhere.
        const std::string base = server_.url("/api/v1/");
        ASSERT_TRUE(home_.write("user.plist", user));
        ASSERT_TRUE(home_.write("settings.plist",
                                R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                                "<key>base_url_v1</key><string>" +
                                    base + "</string><key>base_url_v2</key><string>" + server_.url("/v2/") +
                                    "</string><key>quest_enabled</key><false/></dict></plist>"));
        start();
        driver_->runFrames(30);
    }
    /// Turns the carousel to page `page` with taps in its right tap zone, one page a tap.
    void turnTo(int page) {
        // The taps are relative, so the carousel must be on page 0 at the call. The 30 frames
        // after each tap let the page settle before the next: turnTo(2) is two taps and two waits.
        for (int i = 0; i < page; ++i) {
            ASSERT_TRUE(run("down 1 900 300\nframes 1\nup 1 900 300\nframes 30\n"));
        }
    }
    std::string text(const std::string& path) const { return nodeText(driver_->findNode(path)); }
    /// Runs frames until the race is on the screen (the driver's frames await the ghost's
    /// download).
    ::testing::AssertionResult waitForRace() { return run("wait nodeForceCtrl 600\n"); }
    /// A guest's way to the track selection: through the sign-in screen, closed.
    ::testing::AssertionResult openTrackselAsGuest() {
        // Closing the sign-in screen leaves the player a guest and goes on to the track selection.
        // A signed-in profile taps butSingleGame alone, as no such screen comes up for it.
        return run("tap nodeCenter/butSingleGame\nframes 30\ntap butClose\nframes 40\n");
    }
    // Null while another scene is on top. It looks the scene up anew on each call, so it stays
    // right after a race has taken the selection's place and the player has come back.
    TrackselScene* tracksel() const { return dynamic_cast<TrackselScene*>(Navigator::i()->top()); }

    testsupport::LoopbackHttpServer server_;
};

TEST_F(ShopFlowTest, BuyingATrackWithExactlyItsPriceOpensItAndItRaces) {
    // Track 2 opens at level 2 and costs 150.
    startWith(profile(true, 150, 0, 1, 0));
    ASSERT_TRUE(run("tap nodeCenter/butSingleGame\nframes 30\n"));
    ASSERT_NE(tracksel(), nullptr);
    turnTo(2);
    // Confirms the two taps really landed: butGo acts on the current page, so a missed turn would
    // try the wrong track.
    ASSERT_EQ(tracksel()->getPageView()->getCurrentPageIndex(), 2);
    ASSERT_NE(dynamic_cast<TrackselClosed*>(tracksel()->cardAt(2)), nullptr);
    EXPECT_EQ(nodeText(tracksel()->cardAt(2)->getChildByName("txtCost")), "150");

    // The stored level 1 is level 2, just enough for this track, and 150 coins less the price of
    // 150 leaves 0, so both limits are met exactly.
    ASSERT_TRUE(run("tap butGo\nframes 40\n"));
    EXPECT_EQ(User::i()->getCoins(), 0);
    EXPECT_TRUE(User::i()->isTrackBought(2));
    // The card is fetched again instead of being kept from before the purchase, because an opened
    // track is shown by a card of another class.
    ASSERT_NE(dynamic_cast<TrackselOpened*>(tracksel()->cardAt(2)), nullptr);
    EXPECT_EQ(text("root/txtCoins"), "0");
    EXPECT_TRUE(driver_->takeBoxes().empty());

    // The same button path now starts the race, since the card on this page is an open one.
    ASSERT_TRUE(run("tap butGo\nframes 20\n"));
    ASSERT_TRUE(waitForRace());
    auto* race = dynamic_cast<TrackScene*>(Navigator::i()->top());
    ASSERT_NE(race, nullptr);
    // The server's ids run one ahead of the card positions: card 2 is track "3", as card 0 is
    // track "1" in the ghost tests below.
    EXPECT_EQ(race->getTrack().at("id_server").asString(), "3");
    EXPECT_FALSE(race->isTraining());
    EXPECT_EQ(Navigator::i()->size(), 2u) << "the race replaced the track selection";
}

TEST_F(ShopFlowTest, AGuestsPurchaseAsksForTheLogInAndTakesNothing) {
    // 500 coins and level 2 are more than enough for the track costing 150, so being a guest is
    // the one thing left that can refuse the purchase.
    startWith(profile(false, 500, 0, 1, 0));
    ASSERT_TRUE(openTrackselAsGuest());
    turnTo(2);
    ASSERT_TRUE(run("tap butGo\nframes 5\n"));
    const auto boxes = driver_->takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Frostvale");
    EXPECT_EQ(boxes[0].text, "To make a purchase please log in");
    EXPECT_EQ(User::i()->getCoins(), 500);
    EXPECT_FALSE(User::i()->isTrackBought(2));
    EXPECT_NE(dynamic_cast<TrackselClosed*>(tracksel()->cardAt(2)), nullptr);
}

TEST_F(ShopFlowTest, AnUnavailableCardAsksForOneLevelMoreThanTheTracksLowest) {
    // At level 1: tracks 0 and 1 open, the others unavailable.
    startWith(profile(false, 0, 0, 0, 0));
    ASSERT_TRUE(openTrackselAsGuest());
    ASSERT_NE(dynamic_cast<TrackselOpened*>(tracksel()->cardAt(1)), nullptr);
    const engine::ValueVector* tracks = Database::i()->trackList();
    // Guards the indexing below, which reads tracks 2 to 5.
    ASSERT_TRUE(tracks && tracks->size() >= 6);
    for (int i = 2; i < 6; ++i) {
        auto* card = dynamic_cast<TrackselUnav*>(tracksel()->cardAt(i));
        ASSERT_NE(card, nullptr) << i;
        EXPECT_EQ(card->getButGo(), nullptr);
        // The level is read from the shipped database and not written out here, so the test
        // follows a change of the content.
        const int levelMin = (*tracks)[static_cast<size_t>(i)].asValueMap().at("level_min").asInt();
        ASSERT_GT(levelMin, 1) << i;
        EXPECT_EQ(nodeText(card->getChildByName("txtLevel")), "Level " + std::to_string(levelMin + 1)) << i;
    }
}

TEST_F(ShopFlowTest, SpendingEverySkillPointFillsTheBarsAndThenTakesNoMore) {
    startWith(profile(true, 0, 0, 1, 2));
    ASSERT_TRUE(run("tap nodeBottom/butCharacter\nframes 30\n"));
    EXPECT_EQ(text("txtSp"), "Очки навыков: 2");
    // Endurance 3 of 10 with morale 0.5 (a bonus of 2): shown 5/10.
    ASSERT_TRUE(run("tap indicEndur/butAdd\nframes 2\ntap indicBreath/butAdd\nframes 2\n"));
    EXPECT_EQ(User::i()->getSp(), 0);
    // With true the getter gives the skill without the morale bonus: 3 + 1 = 4, while the label
    // adds the bonus of 2 and shows 6/10.
    EXPECT_EQ(User::i()->getEndur(true), 4);
    EXPECT_EQ(User::i()->getBreath(true), 4);
    EXPECT_EQ(text("indicEndur/txtVal"), "6/10");
    EXPECT_EQ(text("indicBreath/txtVal"), "6/10");
    EXPECT_EQ(text("txtSp"), "Очки навыков: 0");
    auto* endur = dynamic_cast<CharacterIndic*>(driver_->findNode("indicEndur"));
    ASSERT_NE(endur, nullptr);
    auto* bar = dynamic_cast<engine::Sprite*>(endur->getChildByName("sprInd"));
    ASSERT_NE(bar, nullptr);
    // The bar is filled by widening the part of the texture it draws: 8 units at zero and 178 more
    // at full, so 6/10 gives 8 + 106.8 = 114.8.
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, 8 + 0.6f * 178);
    // Speed was never raised, yet its button must be off too, as the three skills draw on the same
    // free points.
    for (const char* name : {"indicEndur/butAdd", "indicBreath/butAdd", "indicSpeed/butAdd"}) {
        auto* add = dynamic_cast<engine::ui::Button*>(driver_->findNode(name));
        ASSERT_NE(add, nullptr) << name;
        EXPECT_FALSE(add->isEnabled()) << name;
    }
}

TEST_F(ShopFlowTest, ABoughtCharacterIsChosenAndRaces) {
    // Character 1 opens at level 3 and costs 400.
    startWith(profile(true, 400, 0, 2, 0));
    ASSERT_TRUE(run("tap nodeBottom/butStore\nframes 30\n"));
    auto* store = dynamic_cast<StoreCharScene*>(Navigator::i()->top());
    ASSERT_NE(store, nullptr);
    turnTo(1);
    // This pointer is used again after the purchase: a store card changes its state in place,
    // where a track card is replaced.
    StoreCharItem* card = store->cardAt(1);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->getState(), StoreCharItem::State::ForSale);
    ASSERT_TRUE(run("tap butBuy\nframes 5\n"));
    EXPECT_EQ(card->getState(), StoreCharItem::State::Owned);
    EXPECT_EQ(User::i()->getCoins(), 0);
    EXPECT_TRUE(User::i()->isCharBought(1));
    EXPECT_EQ(User::i()->getCharId(), 0) << "buying does not choose";

    ASSERT_TRUE(run("tap butSel\nframes 30\n"));
    EXPECT_EQ(User::i()->getCharId(), 1);
    EXPECT_EQ(Navigator::i()->size(), 1u) << "choosing closes the store";

    ASSERT_TRUE(run("tap nodeCenter/butTraining\nwait nodeForceCtrl 600\n"));
    auto* race = dynamic_cast<TrackScene*>(Navigator::i()->top());
    ASSERT_NE(race, nullptr);
    // The map is checked first so that a race without one fails the assertion below instead of
    // crashing the test run.
    TrackActor* actor = race->getMap() ? race->getMap()->getActor() : nullptr;
    ASSERT_NE(actor, nullptr);
    auto* body = dynamic_cast<engine::Sprite*>(actor->findDescendant("sprBody"));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->getTexture(), nullptr);
    // The texture's path carries the character's number, which shows that the choice reached the
    // race and not just the profile.
    EXPECT_NE(body->getTexture()->getPath().find("skier_1"), std::string::npos)
        << body->getTexture()->getPath();
}

TEST_F(ShopFlowTest, ASecondRaceRunsTheFirstAsItsGhostWithSplitTimes) {
    // A guest: no upload, and the loopback server gives no ghost for the track.
    startWith(profile(false, 0, 0, 0, 0));
    // One range of the race: ski until the shooting controls appear, shoot the series and resume.
    // At 60 frames a second, 7200 frames allow two minutes of skiing before the wait fails.
    const char* const kStage = "wait nodeFireCtrl 7200\nseries\ntap butResume\n";
    ASSERT_TRUE(openTrackselAsGuest());
    ASSERT_TRUE(run("tap butGo\nframes 20\n"));
    ASSERT_TRUE(waitForRace());
    EXPECT_TRUE(User::i()->getGhostPath(1).empty()) << "no ghost before the first run";
    // The 200 frames outlast the three-second countdown, which is 180 frames. The three stages are
    // the race's three ranges, and the last wait is for the result overlay after the finish.
    ASSERT_TRUE(run(std::string("frames 200\nautopilot on\n") + kStage + kStage + kStage +
                    "wait nodePane/txtPlaceVal 7200\nautopilot off\n"));
    const OwnRuns::Run* best = OwnRuns::i()->best("1");
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(driver_->log().contains("[II] A new best run of the track"));
    ASSERT_EQ(best->splits.size(), 4u) << "three ranges and the finish";
    // Splits are times since the start and not lengths of laps, so the last one equals the whole
    // time.
    EXPECT_EQ(best->splits.back(), best->time);
    EXPECT_FALSE(driver_->findNode("txtSplit")->isVisible()) << "nothing to compare with the first time";
    // Path and time are copied out because racing again may change the record that best points to.
    const GhostPath firstRun = best->path;
    const int64_t firstTime = best->time;

    ASSERT_TRUE(run("tap nodePane/butQuit\nframes 30\n"));
    ASSERT_TRUE(openTrackselAsGuest());
    EXPECT_EQ(nodeText(tracksel()->cardAt(0)->getChildByName("txtBest")),
              "Рекорд " + raceTimeText(firstTime));
    ASSERT_TRUE(run("tap butGo\nframes 20\n"));
    ASSERT_TRUE(waitForRace());
    EXPECT_EQ(User::i()->getGhostPath(1), firstRun) << "the first run is the ghost";

    ASSERT_TRUE(run(std::string("frames 200\nautopilot on\n") + kStage + "frames 2\n"));
    auto* split = dynamic_cast<engine::Label*>(driver_->findNode("txtSplit"));
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->isVisible());
    const std::string shown = split->getString();
    // The second run may be faster, slower or level with the first, so either sign passes. The
    // minus is the typographic U+2212 and not a hyphen, and a search for "-" would miss it.
    EXPECT_TRUE(shown == "0.0" || shown.rfind("+", 0) == 0 || shown.rfind("\u2212", 0) == 0) << shown;
    // With the 2 frames already run after the range this makes 127, a little over the 120 frames
    // of two seconds.
    ASSERT_TRUE(run("frames 125\n"));
    EXPECT_FALSE(split->isVisible()) << "shown for two seconds";
}

TEST_F(ShopFlowTest, TheServersGhostRacesUnlessThePlayerChoosesTheirOwnOnTheCard) {
    // A stored run of 90000 ms, shown on the card as 1:30.0. Its one ghost point has x 100 and the
    // server's has x 5, so a single coordinate tells below which ghost was loaded.
    ASSERT_TRUE(home_.write(OwnRuns::kFileName, R"(<plist version="1.0"><dict><key>tracks</key><dict>
        <key>1</key><dict><key>time</key><integer>90000</integer>
        <key>splits</key><array><integer>30000</integer><integer>90000</integer></array>
        <key>ghost</key><array><dict><key>x</key><real>100</real><key>y</key><real>200</real></dict></array>
        </dict></dict></dict></plist>)"));
    // startWith sets its default reply after this, and the test relies on the handler still
    // answering the ghost request.
    server_.setHandler([](const testsupport::RecordedRequest& request) {
        if (request.path.find("results/ghost") == std::string::npos)
            return testsupport::ScriptedReply::json("{}");
        // The trajectory is JSON packed in a string inside the JSON reply, hence the escaped
        // quotes.
        return testsupport::ScriptedReply::json(
            R"({"ghost_trajectory":"[{\"angle\":0,\"x\":5,\"y\":6,\"value\":0.5}]"})");
    });
    startWith(profile(false, 0, 0, 0, 0));
    ASSERT_TRUE(openTrackselAsGuest());
    auto* card = dynamic_cast<TrackselOpened*>(tracksel()->cardAt(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(nodeText(card->getChildByName("txtBest")), "Рекорд 1:30.0");
    ASSERT_NE(card->getOwnGhostSwitch(), nullptr);
    EXPECT_TRUE(card->getOwnGhostSwitch()->isVisible());
    // Having a run of one's own does not choose it: until the switch is tapped, the server's ghost
    // is used.
    EXPECT_FALSE(card->getOwnGhostSwitch()->isOn());

    ASSERT_TRUE(run("tap butGo\n"));
    ASSERT_TRUE(waitForRace());
    // The size is asserted first because the next check reads the first point.
    ASSERT_EQ(User::i()->getGhostPath(1).size(), 1u);
    EXPECT_EQ(User::i()->getGhostPath(1).points[0].x, 5) << "the server's ghost";
    EXPECT_EQ(OwnRuns::i()->raceGhostSplits("1"), nullptr) << "no splits against the server's ghost";

    // This race is left from the pause overlay before its finish, so the stored run is still the
    // one to race against next.
    ASSERT_TRUE(run("frames 200\ntap butPause\ntap nodePane/butQuit\nframes 30\n"));
    ASSERT_TRUE(openTrackselAsGuest());
    ASSERT_TRUE(run("tap nodeOwnGhost/but\nframes 2\n"));
    EXPECT_TRUE(OwnRuns::i()->isChosen("1"));
    ASSERT_TRUE(run("tap butGo\n"));
    ASSERT_TRUE(waitForRace());
    // The server goes on offering its ghost, so x 100 shows that the player's choice wins over it.
    // Splits exist now because the stored run has them, which the server's trajectory does not.
    EXPECT_EQ(User::i()->getGhostPath(1).points[0].x, 100) << "the player's own run";
    ASSERT_NE(OwnRuns::i()->raceGhostSplits("1"), nullptr);
}

}  // namespace
