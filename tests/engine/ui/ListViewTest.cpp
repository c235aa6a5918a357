/*
 * Fills a list view with plain widgets and checks where it places them and how far its inner
 * container scrolls. Positions follow from the 300 x 200 view, the item height of 90 and the
 * margin of 10. The inner container is at least as large as the view, and its offset runs from
 * view height minus container height at the top to 0 at the bottom. Items are changed through the
 * list itself and also behind its back, through the container.
 */
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::ListView;
using engine::ui::Widget;

// A 300 x 200 list at the origin; items are plain widgets, 90 high.
class ListViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the list is added to its scene below.
        UiFixture::SetUp();
        list = ListView::create();
        list->setContentSize(Size(300, 200));
        list->setItemsMargin(10);
        scene()->addChild(list);
    }

    Widget* item(float width = 300, Vec2 anchor = {0, 0}) {
        Widget* w = Widget::create();
        w->setContentSize(Size(width, 90));
        w->setAnchorPoint(anchor);
        return w;
    }

    float innerY() const { return list->getInnerContainerPosition().y; }

    ListView* list = nullptr;
};

TEST_F(ListViewTest, StacksItemsFromTheTopWithTheMarginAndShowsTheTop) {
    // Three items and two margins make 3 * 90 + 2 * 10 = 290. Item 0 touches the top, so its lower
    // edge is at 290 - 90 = 200, and each further item sits 100 lower.
    for (int i = 0; i < 3; ++i) list->pushBackCustomItem(item());
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 290));
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 200));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 100));
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(innerY(), 200 - 290) << "V - H at the top";
    list->jumpToBottom();
    EXPECT_EQ(innerY(), 0);
    list->jumpToTop();
    EXPECT_EQ(innerY(), -90);
    EXPECT_EQ(list->getItem(0)->getParent(), list->getInnerContainer());
}

TEST_F(ListViewTest, ItemsHonourTheirAnchorAndTheGravity) {
    // A lone item fills y 110 to 200 of the 200 high container, so its middle is at 155. Across,
    // the 100 wide item has its middle at 150 when centred, 50 at the left and 250 at the right.
    list->pushBackCustomItem(item(100, {0.5f, 0.5f}));
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(150, 155)) << "centred by default";
    list->setGravity(ListView::Gravity::Left);
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(50, 155));
    list->setGravity(ListView::Gravity::Right);
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(250, 155));
}

TEST_F(ListViewTest, InsertsAndRemovesItemsAndRestacks) {
    Widget* a = item();
    Widget* b = item();
    Widget* c = item();
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(c);
    list->insertCustomItem(b, 1);
    EXPECT_EQ(list->getIndex(b), 1);
    EXPECT_EQ(list->getIndex(c), 2);
    EXPECT_EQ(b->getPosition(), Vec2(0, 100));
    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 2u);
    // The items hang from the top of the container even when they do not fill it: b is at 200 - 90
    // = 110 and c another 100 lower, at 10.
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 200)) << "190 of items: the view's height";
    EXPECT_EQ(b->getPosition(), Vec2(0, 110));
    EXPECT_EQ(c->getPosition(), Vec2(0, 10));
    list->removeLastItem();
    EXPECT_EQ(list->getItems(), std::vector<Node*>{b});
    list->removeItem(7);  // out of range: nothing
    list->insertCustomItem(nullptr, 0);
    EXPECT_EQ(list->getItems().size(), 1u);
    EXPECT_EQ(list->getIndex(a), -1);
}

TEST_F(ListViewTest, RemovingAllItemsEmptiesTheContainerAndShowsItsTop) {
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(item());
    // Moves away from the top first, so the later checks can tell a reset offset from one that was
    // never changed.
    list->jumpToBottom();
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 200));
    EXPECT_EQ(innerY(), 0);
    for (int i = 0; i < 4; ++i) list->pushBackCustomItem(item());
    EXPECT_EQ(innerY(), 200 - 390) << "new items start at the top";
}

TEST_F(ListViewTest, AnItemTakenOutOfTheContainerBehindTheListsBackIsForgotten) {
    Widget* a = item();
    Widget* b = item();
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    a->removeFromParent();  // destroyed: the container held the last reference
    // The removal did not go through the list, so a layout is requested here to make it drop the
    // item and restack.
    list->forceDoLayout();
    EXPECT_EQ(list->getItems(), std::vector<Node*>{b});
    EXPECT_EQ(b->getPosition(), Vec2(0, 110));
    list->getInnerContainer()->removeAllChildren();
    // No layout is forced this time: adding an item must itself discard the ones that are gone.
    list->pushBackCustomItem(item());
    EXPECT_EQ(list->getItems().size(), 1u);
}

TEST_F(ListViewTest, AHorizontalListLaysItemsLeftToRight) {
    list->setDirection(ListView::Direction::Horizontal);
    list->setGravity(ListView::Gravity::Bottom);
    for (int i = 0; i < 4; ++i) list->pushBackCustomItem(item(100));
    // Four items 100 wide and three margins: 4 * 100 + 3 * 10 = 430. The last one starts at 3 *
    // 110 = 330.
    EXPECT_EQ(list->getInnerContainerSize(), Size(430, 200));
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(list->getItem(3)->getPosition(), Vec2(330, 0));
    // The finger moves 200 to the left, but the container stops at 300 - 430 = -130, where its
    // right edge meets the view's.
    drag({250, 100}, {50, 100});
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(-130, 0));
}

TEST_F(ListViewTest, DraggingScrollsBetweenTopAndBottom) {
    for (int i = 0; i < 5; ++i) list->pushBackCustomItem(item());
    EXPECT_EQ(innerY(), 200 - 490);
    // Dragging 100 up moves the container by the same amount, from -290 to -190.
    drag({150, 20}, {150, 120});
    EXPECT_EQ(innerY(), -190);
    // A further 500 would lead to 310, so the offset is held at 0. The finger ends far above the
    // list, and the drag still counts.
    drag({150, 20}, {150, 620});
    EXPECT_EQ(innerY(), 0);
}

}  // namespace
