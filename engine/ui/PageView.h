#pragma once
// A horizontal scroll view of pages, each as large as the view and laid side by side. A drag
// that ends snaps to the nearest page, or to the next one in the drag's direction when the
// drag went past a sixth of the page. The current page index changes when a turn starts, and
// the event callback hears Turning.
// Pages are children of the inner container and are also retained by the view, so that a page
// taken out of the container some other way is never a dangling entry: the view forgets it at
// its next change.

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine::ui {

class PageView : public ScrollView {
public:
    enum class EventType { Turning };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static PageView* create();
    bool init() override;
    const char* className() const override { return "PageView"; }

    /// Adds a page at the end; the page is given the view's size.
    void addPage(Node* page);
    void insertPage(Node* page, int index);
    void removePage(Node* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Node*>& getPages() const { return pages_; }
    const std::vector<Node*>& getItems() const { return pages_; }

    /// -1 when there are no pages.
    int getCurrentPageIndex() const { return current_; }
    /// Shows the page at once (index kept in range).
    void setCurrentPageIndex(int index);
    /// Turns to the page over `seconds` (index kept in range).
    void scrollToPage(int index, float seconds = 0.3f);

    /// One listener: "add" (the widget API's name) replaces the one set before.
    void addEventListener(EventCallback callback) { onEvent_ = std::move(callback); }

    void setContentSize(Size size) override;
    ~PageView() override;

protected:
    bool onTouchBegan(Touch* touch, TouchEvent* event) override;
    void onDragEnded() override;

private:
    void arrangePages();
    int clampIndex(int index) const;
    void turnTo(int index, float seconds);
    /// Forgets the pages that are no longer in the inner container.
    void prune();

    std::vector<Node*> pages_;  // retained; children of the inner container
    int current_ = -1;
    float dragStartX_ = 0;
    EventCallback onEvent_;
};

}  // namespace engine::ui
