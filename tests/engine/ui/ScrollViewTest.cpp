/*
 * Checks how a scroll view keeps its inner container within bounds under drags, jumps, timed
 * scrolls and size changes, and how clipping limits the touches that children get. Positions are
 * those of the container's bottom-left corner in the view, so y is -600 when the top is shown and
 * 0 at the bottom, while x runs from 0 to -300. Touch tests put a button in place with buttonIn()
 * and read its events from the journal through take().
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::ScrollView;

// A 300 x 200 view with its bottom-left corner at (100, 100) over a 600 x 800 container.
class ScrollViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = ScrollView::create();
        view->setContentSize(Size(300, 200));
        view->setPosition(Vec2(100, 100));
        view->setDirection(ScrollView::Direction::Both);
        view->setInnerContainerSize(Size(600, 800));
        scene()->addChild(view);
    }

    Vec2 inner() const { return view->getInnerContainerPosition(); }

    // The position is the button's centre, so it reaches 50 to each side and 25 up and down. Its
    // events go to the journal under the name "b".
    Button* buttonIn(engine::Node* parent, Vec2 at) {
        Button* b = Button::create();
        b->setContentSize(Size(100, 50));
        b->setPosition(at);
        parent->addChild(b);
        listen(b, "b");
        return b;
    }

    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, StartsAtTheTopLeftAndKeepsTheContainerInBoundsWhileDragged) {
    EXPECT_EQ(inner(), Vec2(0, -600)) << "top: view height - inner height";
    // The finger moves up by 1000, but the container stops after 600, where its bottom edge meets
    // the view's.
    drag({250, 150}, {250, 1150});  // far past the bottom end
    EXPECT_EQ(inner(), Vec2(0, 0));
    drag({250, 250}, {250, -750});
    EXPECT_EQ(inner(), Vec2(0, -600));
    drag({350, 200}, {-650, 200});
    EXPECT_EQ(inner(), Vec2(-300, -600)) << "left edge at view width - inner width";
    drag({150, 200}, {1150, 200});
    EXPECT_EQ(inner(), Vec2(0, -600));
    // From (0, -600) the finger moves by (-20, +100), which gives (-20, -500).
    drag({250, 150}, {230, 250});
    EXPECT_EQ(inner(), Vec2(-20, -500)) << "in between, it follows the finger";
}

TEST_F(ScrollViewTest, JumpsToEachEdge) {
    view->jumpToBottom();
    EXPECT_EQ(inner(), Vec2(0, 0));
    // Each jump changes one axis and leaves the other: x goes to -300 while y stays at the
    // bottom's 0.
    view->jumpToRight();
    EXPECT_EQ(inner(), Vec2(-300, 0));
    view->jumpToTop();
    EXPECT_EQ(inner(), Vec2(-300, -600));
    view->jumpToLeft();
    EXPECT_EQ(inner(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, AVerticalViewIgnoresSidewaysDragsAndANoneViewEveryDrag) {
    view->setDirection(ScrollView::Direction::Vertical);
    // The drag is (-200, +100), and just the vertical part counts: -600 + 100 = -500.
    drag({350, 150}, {150, 250});
    EXPECT_EQ(inner(), Vec2(0, -500));
    view->setDirection(ScrollView::Direction::None);
    drag({350, 150}, {150, 250});
    EXPECT_EQ(inner(), Vec2(0, -500));
}

TEST_F(ScrollViewTest, AContainerSmallerThanTheViewIsGivenTheViewsSize) {
    // Both sides are raised to the view's 300 x 200, so the scroll range is zero on both axes.
    view->setInnerContainerSize(Size(100, 50));
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 200));
    EXPECT_EQ(inner(), Vec2(0, 0));
    drag({250, 150}, {200, 250});
    EXPECT_EQ(inner(), Vec2(0, 0)) << "nothing to scroll";
}

TEST_F(ScrollViewTest, GrowingTheContainerKeepsTheTopInPlace) {
    view->jumpToBottom();
    // Before, the view's top edge was at 200 in an 800 high container, 600 below its top. In one
    // 1000 high that is 800, so the container must sit at 200 - 800 + ... = -200 + 0, which keeps
    // the same content in sight.
    view->setInnerContainerSize(Size(600, 1000));
    EXPECT_EQ(inner(), Vec2(0, -200)) << "still 600 below the top edge";
}

TEST_F(ScrollViewTest, ScrollsToAPositionOverTimeAndADragTakesOver) {
    view->scrollToBottom(0.5f);
    EXPECT_TRUE(view->isAutoScrolling());
    // Stops part of the way, so the bounds below prove a gradual scroll and not a jump.
    run().runFrames(10);
    EXPECT_GT(inner().y, -600);
    EXPECT_LT(inner().y, 0);
    run().runFrames(20);
    EXPECT_EQ(inner(), Vec2(0, 0));
    EXPECT_FALSE(view->isAutoScrolling());

    view->scrollToTop(1.0f);
    run().runFrames(5);
    // Lands inside the view and stays down, so the frames that follow would show any scroll still
    // running.
    down({250, 200});
    EXPECT_FALSE(view->isAutoScrolling()) << "a touch stops the scroll";
    float held = inner().y;
    run().runFrames(30);
    EXPECT_EQ(inner().y, held);
    // Ends the gesture that down() began.
    up({250, 200});
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewDoNotReachWhatItClips) {
    // At the top the container's (20, 790) is the view's (20, 190), the world's (120, 290): the
    // button's left and top parts hang out of the view.
    buttonIn(view->getInnerContainer(), Vec2(20, 790));
    // The button covers x 70 to 170 and y 265 to 315, the view x 100 to 400 and y 100 to 300. This
    // tap is left of the view, the next one above it, and the third lies in both.
    tap({85, 290});
    tap({150, 310});
    EXPECT_EQ(take(), "") << "inside the button but outside the view";
    tap({150, 290});
    EXPECT_EQ(take(), "b Began, b Ended, b click");
}

TEST_F(ScrollViewTest, AClippingLayoutCutsTouchesAndAPlainOneDoesNot) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setPosition(Vec2(500, 100));
    scene()->addChild(panel);
    buttonIn(panel, Vec2(100, 50));  // half of it to the right of the panel
    // The button covers x 550 to 650 and the panel ends at 600, so 620 hits the button outside its
    // parent. That counts until clipping is switched on.
    tap({620, 150});
    EXPECT_EQ(take(), "b Began, b Ended, b click");
    panel->setClippingEnabled(true);
    tap({620, 150});
    EXPECT_EQ(take(), "");
    tap({580, 150});
    EXPECT_EQ(take(), "b Began, b Ended, b click");
}

TEST_F(ScrollViewTest, AButtonInsideTheViewDoesNotStopTheViewFromHearingOtherTouches) {
    buttonIn(view->getInnerContainer(), Vec2(300, 700));  // world (400, 200): the view's right edge
    // Starts at x 200, well clear of the button's 350 to 450, so the view scrolls by 100 and the
    // button reports nothing.
    drag({200, 150}, {200, 250});
    EXPECT_EQ(inner(), Vec2(0, -500));
    EXPECT_EQ(take(), "");
}

}  // namespace
