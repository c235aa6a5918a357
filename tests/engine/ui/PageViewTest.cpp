/*
 * Drives a three-page view through its public calls and simulated drags, then checks page layout,
 * the current index and the position of the inner container. A listener writes "turn N" into the
 * shared journal, and take() returns and clears it, so an expectation covers just the events since
 * the take() before. Turns by scrollToPage() or by drag need time, so settle() must run before
 * innerX() shows their end position.
 */
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::PageView;

// A 420 x 300 page view with its bottom-left corner at (100, 100) and three pages.
class PageViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pages = PageView::create();
        pages->setContentSize(Size(420, 300));
        pages->setPosition(Vec2(100, 100));
        scene()->addChild(pages);
        for (int i = 0; i < 3; ++i) {
            // Made 10 x 10 on purpose: the size expected later can then come only from the view
            // resizing its pages.
            Layout* page = Layout::create();
            page->setContentSize(Size(10, 10));
            pages->addPage(page);
        }
        // Reads the index inside the callback, so the journal also proves that the index has
        // changed by the time listeners hear of it.
        pages->addEventListener([this](engine::Ref*, PageView::EventType) {
            heard.push_back("turn " + std::to_string(pages->getCurrentPageIndex()));
        });
    }

    // With page i in front this is -420 * i: 0, -420, -840.
    float innerX() const { return pages->getInnerContainerPosition().x; }
    void settle() { run().runFor(0.5); }

    PageView* pages = nullptr;
};

TEST_F(PageViewTest, PagesAreAsLargeAsTheViewAndSideBySide) {
    ASSERT_EQ(pages->getPages().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pages->getPages()[i]->getContentSize(), Size(420, 300));
        EXPECT_EQ(pages->getPages()[i]->getPosition(), Vec2(420.0f * static_cast<float>(i), 0));
        EXPECT_EQ(pages->getPages()[i]->getParent(), pages->getInnerContainer());
    }
    EXPECT_EQ(pages->getInnerContainerSize(), Size(1260, 300));
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    // A resize lays the pages out again: the third now starts at 2 * 500 = 1000.
    pages->setContentSize(Size(500, 200));
    EXPECT_EQ(pages->getPages()[2]->getPosition(), Vec2(1000, 0));
    EXPECT_EQ(pages->getPages()[2]->getContentSize(), Size(500, 200));
}

TEST_F(PageViewTest, ScrollToPageTurnsOverTimeAndKeepsTheIndexInRange) {
    pages->scrollToPage(1);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1) << "the index changes when the turn starts";
    EXPECT_EQ(take(), "turn 1");
    EXPECT_EQ(innerX(), 0);
    settle();
    EXPECT_EQ(innerX(), -420);
    // Out-of-range targets are clamped: 7 becomes the last index, 2, and -3 becomes 0.
    pages->scrollToPage(7);
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(innerX(), -840);
    pages->scrollToPage(-3);
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(innerX(), 0);
    EXPECT_EQ(take(), "turn 2, turn 0");
    pages->scrollToPage(0);
    EXPECT_EQ(take(), "") << "no turn to the page already shown";
    // No frames run before the check, unlike with scrollToPage().
    pages->setCurrentPageIndex(2);
    EXPECT_EQ(innerX(), -840) << "at once";
    EXPECT_EQ(take(), "turn 2");
}

TEST_F(PageViewTest, ADragPastASixthOfTheWidthTurnsTheOtherSnapsBack) {
    drag({400, 250}, {320, 250});  // 80 > 420 / 6 = 70
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(take(), "turn 1");
    settle();
    EXPECT_EQ(innerX(), -420);

    drag({400, 250}, {340, 250});  // 60: not far enough
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    settle();
    EXPECT_EQ(innerX(), -420);
    EXPECT_EQ(take(), "");

    // 80 to the right turns back by one page, since the threshold holds in both directions.
    drag({200, 250}, {280, 250});
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(innerX(), 0);
    EXPECT_EQ(take(), "turn 0");

    drag({200, 250}, {400, 250});  // no page before the first
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(innerX(), 0);
    EXPECT_EQ(take(), "");
}

TEST_F(PageViewTest, RemovingPagesKeepsTheIndexInRange) {
    pages->setCurrentPageIndex(2);
    take();
    // The page in front goes, so the index falls to the new last page, 1, and the container
    // follows without any frames.
    pages->removePageAtIndex(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(innerX(), -420);
    Node* first = pages->getPages()[0];
    // The index was 1 with two pages; with one left it has to drop to 0.
    pages->removePage(first);
    EXPECT_EQ(pages->getPages().size(), 1u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    pages->removeAllPages();
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    EXPECT_EQ(pages->getInnerContainer()->getChildrenCount(), 0u);
    pages->scrollToPage(1);
    EXPECT_EQ(pages->getCurrentPageIndex(), -1) << "no pages, no turn";
    // Nothing is expected of this drag but that a view without pages survives it.
    drag({400, 250}, {200, 250});
    Layout* page = Layout::create();
    pages->addPage(page);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(page->getPosition(), Vec2(0, 0));
}

TEST_F(PageViewTest, APageTakenOutBehindTheViewsBackIsForgotten) {
    // Goes round removePage(), so the view has to notice the loss itself. The former third page
    // then moves from 840 to 420.
    pages->getPages()[1]->removeFromParent();
    pages->setCurrentPageIndex(1);
    EXPECT_EQ(pages->getPages().size(), 2u);
    EXPECT_EQ(pages->getPages()[1]->getPosition(), Vec2(420, 0));
}

}  // namespace
