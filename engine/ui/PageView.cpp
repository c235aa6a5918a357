/*
 * Lays retained pages side by side in a horizontal scroll view and shows one of them by moving the
 * inner container to minus its index times the view width. Adding, removing and resizing go
 * through arrangePages(), which jumps straight to the current page. Turns, whether asked for in
 * code or caused by the end of a drag, go through turnTo(), which updates current_, scrolls and
 * then tells the listener. current_ is an index into pages_, or -1 when there are none.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

constexpr float kTurnFraction = 1.0f / 6.0f;  // of the page width, to turn on release

}  // namespace

PageView* PageView::create() {
    return createAutoreleased<PageView>();
}

bool PageView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::Horizontal);
    setScrollBarEnabled(false);
    return true;
}

PageView::~PageView() {
    for (Node* page : pages_) page->release();
}

void PageView::prune() {
    Node* inner = getInnerContainer();
    size_t before = pages_.size();
    auto gone = std::remove_if(pages_.begin(), pages_.end(), [inner](Node* page) {
        if (page->getParent() == inner) return false;
        page->release();
        return true;
    });
    pages_.erase(gone, pages_.end());
    // Rearranging closes the gaps, so that page i again starts at i times the width, as turnTo()
    // assumes. If two of four pages left while current_ was 3, it becomes 1.
    if (pages_.size() != before) {
        current_ = clampIndex(current_);
        arrangePages();
    }
}

int PageView::clampIndex(int index) const {
    if (pages_.empty()) return -1;
    return std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
}

void PageView::addPage(Node* page) {
    insertPage(page, static_cast<int>(pages_.size()));
}

void PageView::insertPage(Node* page, int index) {
    if (!page || page->getParent()) return;
    prune();
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    page->retain();
    pages_.insert(pages_.begin() + index, page);
    addToContainer(page);
    // The first page becomes current without a Turning event.
    if (current_ < 0) current_ = 0;
    arrangePages();
}

void PageView::removePage(Node* page) {
    prune();
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end()) removePageAtIndex(static_cast<int>(it - pages_.begin()));
}

void PageView::removePageAtIndex(int index) {
    prune();
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    Node* page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    page->removeFromParent();
    page->release();
    current_ = clampIndex(current_);
    arrangePages();
}

void PageView::removeAllPages() {
    std::vector<Node*> pages;
    // pages_ is emptied first, so code reached from removeFromParent() finds no half-removed
    // entries to release a second time.
    pages.swap(pages_);
    for (Node* page : pages) {
        page->removeFromParent();
        page->release();
    }
    current_ = -1;
    arrangePages();
}

void PageView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    arrangePages();
}

void PageView::arrangePages() {
    if (!getInnerContainer()) return;
    Size view = getContentSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Node* page = pages_[i];
        page->setContentSize(view);
        Vec2 a = page->getAnchorPoint();
        // With a view 300 wide, page 2 anchored at 0.5 goes to x 750, so its left edge is at 600.
        page->setPosition(view.width * static_cast<float>(i) + a.x * view.width, a.y * view.height);
    }
    // An empty view still gets a container one page wide. The size must be set before the position
    // below, because clampToBounds() reads it: for page 2 of three, 300 wide, x = -600 is only in
    // range once the container is 900 wide.
    setInnerContainerSize(
        Size(view.width * static_cast<float>(std::max<size_t>(1, pages_.size())), view.height));
    if (current_ >= 0)
        setInnerContainerPosition(clampToBounds(Vec2(-view.width * static_cast<float>(current_), 0)));
}

void PageView::turnTo(int index, float seconds) {
    prune();
    index = clampIndex(index);
    if (index < 0) return;
    bool turned = index != current_;
    current_ = index;
    scrollToPosition(Vec2(-getContentSize().width * static_cast<float>(index), 0), seconds);
    if (turned && onEvent_) {
        // The listener may drop the last reference to the view or set another listener while it
        // runs, so both the view and the function are held here.
        RefPtr<PageView> self(this);
        auto fn = onEvent_;
        fn(this, EventType::Turning);
    }
}

void PageView::setCurrentPageIndex(int index) {
    turnTo(index, 0);
}

void PageView::scrollToPage(int index, float seconds) {
    turnTo(index, seconds);
}

bool PageView::onTouchBegan(Touch* touch, TouchEvent* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    // Read after the base class has stopped any running scroll. A turn caught halfway is therefore
    // measured from where the finger caught it.
    dragStartX_ = getInnerContainerPosition().x;
    return true;
}

void PageView::onDragEnded() {
    float width = getContentSize().width;
    if (pages_.empty() || width <= 0) return;
    float moved = getInnerContainerPosition().x - dragStartX_;
    int target = current_;
    // Dragging left makes x smaller and leads to the next page. At width 300, a move of -60 passes
    // the limit of 50 and page 1 turns to 2; a move of -40 returns to page 1. turnTo() keeps the
    // target in range at both ends.
    if (moved < -width * kTurnFraction) {
        target = current_ + 1;
    } else if (moved > width * kTurnFraction) {
        target = current_ - 1;
    }
    turnTo(target, 0.3f);
}

}  // namespace engine::ui
