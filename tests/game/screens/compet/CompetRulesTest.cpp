// The rules of the competition, rating and prize screens that need no server: the phone
// filter, the table's texts, the track a competition runs on, and the prize credited once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommonUtils.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/screens/compet/CompetScene.h"
#include "game/screens/main/MenuOnline.h"
#include "game/screens/prize/WinPane.h"
#include "game/screens/prize/WinScene.h"
#include "game/screens/rating/RatingRows.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/ScreenFixture.h"

using namespace game;

namespace {

// The result joins what each match yields: three one-digit matches in "a1b2-c3" give "123". For
// the phone number this strips the plus, spaces, brackets and hyphens and leaves eleven digits. A
// pattern that does not compile gives an empty string, so a caller needs no exception handling for
// it.
TEST(CommonUtilsTest, ReturnOnlyAllowedCharsKeepsWhatThePatternMatches) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* kept;
    } cases[] = {
        {"a1b2-c3", "\\d", "123"},
        {"no digits", "\\d", ""},
        {"+7 (912) 345-67-89", "\\d", "79123456789"},
        {"", "\\d", ""},
        {"ab12cd", "([a-z])\\d", "b1b"},  // the whole match, then its group
        {"x-y", "a*", ""},                // only empty matches: the search still ends
        {"abc", "(", ""},                 // does not compile
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::ReturnOnlyAllowedChars(c.text, c.pattern), c.kept)
            << c.text << " / " << c.pattern;
    }
}

// Times come in nanoseconds. 3725 s is 1:02:05, so without the hour it reads "2:05", and the extra
// 999 ms are cut off, not rounded up to "2:06". Seconds are padded to two digits, minutes are not.
TEST(RatingTextsTest, TimesDropTheHourAndHitsStopAtTheLapsOfARace) {
    constexpr long long kSecond = 1'000'000'000;
    EXPECT_EQ(raceTimeText(3725 * kSecond + 999'000'000), "2:05");
    EXPECT_EQ(raceTimeText(59 * kSecond), "0:59");
    // The second argument caps how many hits are joined: four values with three laps give "5/4/5".
    // A lap count of 0 is no cap of zero, as the single hit in the last check is still shown.
    EXPECT_EQ(RatingRow::shootText({5, 4, 5, 3}, 3), "5/4/5");
    EXPECT_EQ(RatingRow::shootText({}, 3), "");
    EXPECT_EQ(RatingRow::shootText({2}, 0), "2");
}

// Track ids count from 1 and table indexes from 0, so id 3 is index 2. Ids of 0 or less end on
// index 0, and id 7 in a table of six ends on index 5, so the result can index the table directly.
TEST(CompetRulesTest, ATrackIdOutsideTheTableRunsOnTheNearestTrack) {
    EXPECT_EQ(CompetScene::trackIndex(0, 6), 0u);
    EXPECT_EQ(CompetScene::trackIndex(-5, 6), 0u);
    EXPECT_EQ(CompetScene::trackIndex(3, 6), 2u);
    EXPECT_EQ(CompetScene::trackIndex(7, 6), 5u);
}

// The place is the row's index plus one: user 42 first appears at index 1, so the place is 2, and
// the second row with the same id changes nothing. A user without a row gets nullopt, not place 0.
TEST(CompetRulesTest, ThePlaceIsTheFirstOwnRowAndThePrizeTheFirstOfThatPlace) {
    std::vector<RatingsItem> rows(3);
    rows[0].userId = 5;
    rows[1].userId = 42;
    rows[2].userId = 42;
    EXPECT_EQ(placeOf(rows, 42), 2);
    EXPECT_EQ(placeOf(rows, 7), std::nullopt);
    Competition c;
    c.prizes.resize(3);
    c.prizes[0].position = 1;
    c.prizes[1].position = 2;
    c.prizes[1].desc = "first for 2";
    c.prizes[2].position = 2;
    EXPECT_EQ(prizeFor(c, 2)->desc, "first for 2");
    EXPECT_EQ(prizeFor(c, 3), std::nullopt);
    // The prize for place 1 was given no desc, and the text of the prize for place 2 is not
    // borrowed in its stead.
    EXPECT_EQ(CompetScene::firstPrize(c), "");
}

class WinSceneTest : public testsupport::ScreenFixture {};

// Type 3 goes to coins and type 4 to xp, each by the prize's value, while type 2 changes neither
// balance.
TEST_F(WinSceneTest, EachPrizeIsCreditedOnceWhateverTheTaps) {
    struct Case {
        int typeId, value;
        int coins, xp;  // added
    } cases[] = {{3, 500, 500, 0}, {4, 100, 0, 100}, {2, 100, 0, 0}};
    for (const Case& c : cases) {
        User& user = *User::i();
        // Balances are read anew for each case because User is shared: the 500 coins of the first
        // case are still there when the second one runs.
        const int coins = user.getCoins();
        const int xp = user.getXp();
        PrizeData prize;
        prize.typeId = c.typeId;
        prize.value = c.value;
        WinScene* scene = WinScene::create(1, prize);
        ASSERT_NE(scene, nullptr);
        scene->givePrize();
        // The repeated call must add nothing: after a prize of 500 the balance is up by 500, not
        // 1000.
        scene->givePrize();
        EXPECT_EQ(user.getCoins(), coins + c.coins) << c.typeId;
        EXPECT_EQ(user.getXp(), xp + c.xp) << c.typeId;
    }
}

// Place 3 is set before place 1 so that the two textures can be compared, which proves that
// setPlace really swaps the image. Only then do the clamps mean something: 0 shows the image of 1,
// and 7 the image of 3.
TEST_F(WinSceneTest, ThePlaceImageIsClampedToTheThreeMedals) {
    WinScene* scene = WinScene::create(0, PrizeData{});
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getPane(), nullptr);
    auto* image = dynamic_cast<engine::Sprite*>(scene->getPane()->findDescendant("placeImage"));
    ASSERT_NE(image, nullptr);
    scene->getPane()->setPlace(3);
    engine::Texture* third = image->getTexture();
    scene->getPane()->setPlace(1);
    engine::Texture* first = image->getTexture();
    EXPECT_NE(first, third);
    scene->getPane()->setPlace(0);
    EXPECT_EQ(image->getTexture(), first);
    scene->getPane()->setPlace(7);
    EXPECT_EQ(image->getTexture(), third);
    EXPECT_FALSE(scene->getPane()->findDescendant("phonePanel")->isVisible());
}

}  // namespace

namespace {

// The back key pops the prize screen (Navigator::pop) without a confirmation.
TEST_F(WinSceneTest, LeavingWithoutConfirmingLosesNoPrize) {
    Navigator& navigator = *Navigator::i();
    auto* menu = engine::createAutoreleased<SceneController>();
    // The menu is the root so that the pops below have a screen to return to.
    navigator.setRoot(menu, Navigator::Animation::None);
    run_.runFrames(2);
    User& user = *User::i();
    Competition entered;
    entered.id = 9;
    entered.dtEnd = 1'000'000'000LL;

    PrizeData coins;
    coins.typeId = 3;
    coins.value = 250;
    WinScene* win = WinScene::create(1, coins);
    // Hands the screen the competition that the player gets back if the screen goes while its
    // prize cannot be credited.
    win->setUnclaimed(entered);
    navigator.push(win, Navigator::Animation::CrossFade);
    run_.runFrames(20);
    // Read after the push has run its frames, so the 250 coins can only come from leaving the
    // screen, not from showing it. givePrize is not called here by the test.
    const int before = user.getCoins();
    navigator.pop(Navigator::Animation::CrossFade);
    run_.runFrames(20);
    EXPECT_EQ(user.getCoins(), before + 250) << "credited as the screen went";
    EXPECT_FALSE(user.getCompet());

    // A physical prize cannot be turned into a balance, so leaving puts the entered competition
    // back on the user instead, and the coins stay at the sum the first half left.
    PrizeData skis;
    skis.typeId = 1;
    skis.physical = true;
    win = WinScene::create(1, skis);
    win->setUnclaimed(entered);
    navigator.push(win, Navigator::Animation::CrossFade);
    run_.runFrames(20);
    navigator.pop(Navigator::Animation::CrossFade);
    run_.runFrames(20);
    ASSERT_TRUE(user.getCompet()) << "asked about again at the menu's next entry";
    EXPECT_EQ(user.getCompet()->id, 9);
    EXPECT_EQ(user.getCoins(), before + 250);
    // The navigator is a singleton and would otherwise carry this test's screens into the next
    // one.
    Navigator::resetForTests();
}

}  // namespace
