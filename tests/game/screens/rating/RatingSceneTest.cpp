// The rating screen over its shipped layout: 100 rows of many, the look of other players'
// rows, the own place pinned from beyond the rows shown, and the pin that follows the list and
// scrolls it when dragged.

#include "game/screens/rating/RatingScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "game/app/NodeText.h"
#include "game/screens/rating/RatingPane.h"
#include "game/screens/rating/RatingRows.h"
#include "game/state/Sound.h"
#include "game/state/User.h"
#include "tests/support/ScreenFixture.h"

using namespace game;

namespace {

// The player's server id. Other rows get 1000 + n, so none of them can be taken for the player's
// own.
constexpr int kMe = 42;

class RatingSceneTest : public testsupport::ScreenFixture {
protected:
    // The server id is what ties the player to a row of the table, and the name is shown even when
    // there is no such row. The token is left to the tests, since it decides between a guest and a
    // signed-in player.
    void SetUp() override {
        ScreenFixture::SetUp();
        User::i()->setServerId(kMe);
        User::i()->setNameFull("Я");
    }
    /// 250 rows with the player at place 180 (or nowhere), names long enough to be shrunk.
    static std::vector<RatingsItem> rows(int count, int myPlace) {
        // Each value follows from the place n, so expectations can be worked out: place 1 has 5000
        // - 1 = 4999 points and place 180 has 4820. Places start at 1, so a myPlace of 0 matches
        // no row and leaves the player out.
        std::vector<RatingsItem> out;
        for (int n = 1; n <= count; ++n) {
            RatingsItem r;
            r.userId = n == myPlace ? kMe : 1000 + n;
            r.name = n == myPlace ? "Я" : "Соперник с очень длинным именем " + std::to_string(n);
            r.rating = 5000 - n;
            r.time = (60 + n) * 1'000'000'000LL;
            r.hits = {5, 4, 5, 3};
            out.push_back(r);
        }
        return out;
    }
    // Puts the rating into a fresh running scene and lets one frame pass before the tests read it.
    // The pointer returned does not own the screen; the scene tree does.
    RatingScene* show(bool overall, const std::vector<RatingsItem>& table) {
        engine::Scene* scene = engine::Scene::create();
        RatingScene* rating = RatingScene::create(overall, table);
        scene->addChild(rating);
        engine::Director::i().runWithScene(scene);
        run_.runFrames(1);
        return rating;
    }
    // The search starts at the given node because names such as txtPlace occur both in the list's
    // rows and in the pinned own row.
    static std::string text(engine::Node* in, const char* name) { return nodeText(in->findDescendant(name)); }
};

TEST_F(RatingSceneTest, AHundredRowsShownAndTheOwnPlacePinnedFromBeyondThem) {
    User::i()->setToken("t");
    RatingScene* rating = show(true, rows(250, 180));
    RatingPane* pane = rating->getPane();
    ASSERT_NE(pane, nullptr);
    // Of the 250 rows only the first 100 become list items, so place 180 has no item of its own
    // and can be seen only in the pinned row.
    ASSERT_EQ(pane->getList()->getItems().size(), 100u);
    engine::Node* first = pane->getList()->getItems()[0];
    EXPECT_EQ(text(first, "txtPlace"), "1");
    EXPECT_EQ(text(first, "txtScore"), "4999");
    // A long name is cut to one line of its text area, whole characters and "…".
    const std::string name = text(first, "txtName");
    EXPECT_EQ(name.rfind("Соперник", 0), 0u) << name;
    // The ellipsis takes several bytes in UTF-8, so its length is taken from the string instead of
    // being counted as one character.
    EXPECT_EQ(name.substr(name.size() - std::string("…").size()), "…") << name;
    auto* label = dynamic_cast<engine::Label*>(first->findDescendant("txtName"));
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 248);
    EXPECT_EQ(label->getContentSize().height, label->getDimensions().height) << "one line, as laid out";
    auto* plate = dynamic_cast<engine::Sprite*>(first->findDescendant("sprPlaceBg"));
    ASSERT_NE(plate, nullptr);
    // The cache hands out one texture per path, so comparing pointers is enough to tell which
    // image the plate uses.
    EXPECT_EQ(plate->getTexture(), engine::TextureCache::i().addImage(RatingRow::kOtherPlateImage));
    // The overall table fills myPlace1, which has a score, and keeps myPlace2 hidden; the other
    // table uses myPlace2, with time and hits.
    engine::Node* mine = pane->findDescendant("myPlace1");
    EXPECT_TRUE(mine->isVisible());
    EXPECT_EQ(text(mine, "txtPlace"), "180");
    EXPECT_EQ(text(mine, "txtScore"), "4820");
    EXPECT_FALSE(pane->findDescendant("myPlace2")->isVisible());
}

// Two ways to have no place: a row with the player's id at place 3 but an empty token, and a token
// but no row with that id. In both the name still shows while place, time and hits are blank.
TEST_F(RatingSceneTest, AGuestOrAnUnlistedPlayerHasNoPlace) {
    for (int myPlace : {3, 0}) {
        User::i()->setToken(myPlace ? "" : "t");  // a guest listed at 3; a player not listed
        RatingScene* rating = show(false, rows(40, myPlace));
        engine::Node* mine = rating->getPane()->findDescendant("myPlace2");
        EXPECT_EQ(text(mine, "txtPlace"), "") << myPlace;
        EXPECT_EQ(text(mine, "txtName"), "Я");
        EXPECT_EQ(text(mine, "txtTime"), "");
        EXPECT_EQ(text(mine, "txtShoot"), "");
    }
}

TEST_F(RatingSceneTest, ThePinFollowsTheListAndDraggedScrollsIt) {
    RatingScene* rating = show(false, rows(30, 0));
    RatingPane* pane = rating->getPane();
    engine::ui::ListView* list = pane->getList();
    ScrollPin& pin = pane->getPin();
    const float y0 = pin.rest().y;
    // The lowest point mirrors the rest position about y = -80: a rest at -20, for instance, would
    // give -140.
    EXPECT_FLOAT_EQ(pin.low(), -160 - y0);
    list->jumpToTop();
    run_.runFrames(1);
    auto* sprite = dynamic_cast<engine::Sprite*>(pane->findDescendant("sprScrollbarPin"));
    EXPECT_FLOAT_EQ(sprite->getPosition().y, y0) << "the top of the list";
    list->jumpToBottom();
    run_.runFrames(1);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, pin.low()) << "the bottom";

    list->jumpToTop();
    run_.runFrames(1);
    // A point inside the pin's own sprite, turned into world coordinates, so that the touch takes
    // hold of the pin and not of the list. The list was sent back to the top first, so the drag
    // starts from the rest position.
    const engine::Vec2 at = sprite->convertToWorldSpace(engine::Vec2(10, 20));
    run_.touchDown(at);
    run_.runFrames(1);
    // A move of 1000 is far more than the pin's travel, so this also checks that the pin stops at
    // its end.
    run_.touchMove(engine::Vec2(at.x, at.y - 1000));
    run_.runFrames(1);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, pin.low());
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0) << "dragged to its lowest point: the bottom";
    run_.touchMove(engine::Vec2(at.x, at.y + 1000));
    run_.runFrames(1);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, y0);
    // At the top the container's y is the view height minus the container height: a view of 400
    // over a container of 1000 would give -600. At the bottom it is 0.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y,
                    list->getContentSize().height - list->getInnerContainerSize().height)
        << "to its highest: the top";
    run_.touchUp(engine::Vec2(at.x, at.y + 1000));
    run_.runFrames(1);
    EXPECT_FALSE(pin.isDragging());
}

// Two rows leave the list nothing to scroll, and the pin must then stay at rest instead of taking
// a position from an empty range.
TEST_F(RatingSceneTest, AShortListKeepsThePinAtRest) {
    RatingScene* rating = show(true, rows(2, 0));
    ScrollPin& pin = rating->getPane()->getPin();
    auto* sprite = dynamic_cast<engine::Sprite*>(rating->getPane()->findDescendant("sprScrollbarPin"));
    run_.runFrames(2);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, pin.rest().y);
}

}  // namespace
