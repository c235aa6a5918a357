/*
 * Turns horizontal drags and side taps into single page turns, and works out a carousel card's
 * scale, position and parts opacity from its page's offset. Touches arrive by two routes, a
 * listener on the parent and the view's own callback; both share held_, which swipeTo() moves
 * along after each turn. These gestures work only once configure() has run with a parent in place,
 * and tapAt() relies on the half width measured there.
 */
#include "game/screens/character/ItemsPageView.h"

#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/layout/LayoutRecord.h"
#include "engine/platform/Director.h"
#include "engine/ui/Layout.h"

namespace game {

CarouselPlace CarouselPlace::at(engine::Size viewSize, float offset) {
    // The distance at which the scale would reach 0, about 3.5 view widths. With width 1000 it is
    // about 3534, so offset 1000 gives s = 0.717. The width must not be 0, as reach is a divisor.
    const float reach = viewSize.width / kReach;
    const float s = std::fabs(reach - std::fabs(offset)) / reach;
    // A left neighbour is pushed right and a right one left: at width 1000, offset -1000 gives a
    // spread of about 1.55 and offset 1000 about 0.48.
    const float spread = offset < 0 ? 1 + (1 - s) * kLeftSpread : 1 - (1 - s) * kRightSpread;
    CarouselPlace place;
    place.scale = s;
    place.position =
        engine::Vec2(viewSize.width * kAnchorX * spread, viewSize.height * kAnchorY * (1 - (1 - s) * kDrop));
    // Truncated and kept to its low 8 bits, as the card's parts have always been faded.
    place.partsOpacity =
        s > 1 - kReach ? static_cast<uint8_t>(static_cast<int>((1 - (1 - s) / kReach) * 255) & 0xFF) : 0;
    return place;
}

engine::Vec2 CarouselPlace::anchor(engine::Size viewSize) {
    return engine::Vec2(viewSize.width * kAnchorX, viewSize.height * kAnchorY);
}

ItemsPageView* ItemsPageView::create() {
    return engine::createAutoreleased<ItemsPageView>();
}

float ItemsPageView::pageOffset(size_t index) const {
    const auto& pages = getPages();
    if (index >= pages.size()) return 0;
    return getInnerContainerPosition().x + pages[index]->getPosition().x;
}

void ItemsPageView::configure() {
    engine::Node* parent = getParent();
    // Without a parent the flag stays unset, so a later call can still install the gestures.
    if (configured_ || !parent) return;
    configured_ = true;
    halfParentWidth_ = parent->getContentSize().width / 2;

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::TouchEvent*) {
        held_ = touch->getLocation().x;
        // Claiming the touch is what brings its moved and ended events here.
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::TouchEvent*) {
        swipeTo(touch->getLocation().x);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::TouchEvent*) {
        tapAt(touch->getLocation().x);
    };
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, parent);

    // The view lets its touches through, so that a tap on a neighbour's card also reaches the
    // tap zones of the parent's listener.
    setSwallowTouches(false);
    addTouchEventListener([this](engine::Ref*, TouchEventType type) {
        if (type == TouchEventType::Began) held_ = getTouchBeganPosition().x;
        if (type == TouchEventType::Moved) swipeTo(getTouchMovePosition().x);
    });
}

void ItemsPageView::swipeTo(float x) {
    // Measured from the last turn, so slow drags add up and a long one turns several pages. From
    // 500, x = 390 gives -110: one page on, held_ = 390, and the other route's call with the same
    // x then finds 0.
    const int d = static_cast<int>(x - held_);
    if (d < -kSwipeDistance) {
        scrollToPage(getCurrentPageIndex() + 1);
        held_ = x;
    } else if (d > kSwipeDistance) {
        scrollToPage(getCurrentPageIndex() - 1);
        held_ = x;
    }
}

void ItemsPageView::tapAt(float x) {
    if (std::fabs(x - held_) >= kTapTolerance) return;
    // With a parent 1000 wide, a tap at 720 lies 220 right of the middle and turns on; one at 650
    // does nothing.
    if (held_ - halfParentWidth_ > kTapZone) scrollToPage(getCurrentPageIndex() + 1);
    if (held_ - halfParentWidth_ < -kTapZone) scrollToPage(getCurrentPageIndex() - 1);
}

engine::Node* ItemsPageViewReader::createNodeWithFlatBuffers(const engine::LayoutRecord& record) {
    engine::Node* node = WidgetReader::createNodeWithFlatBuffers(record);
    if (auto* view = dynamic_cast<ItemsPageView*>(node); view && record.has("clip")) {
        view->setClippingEnabled(record.getBool("clip", true));
    }
    return node;
}

void ItemsPageViewReader::attachChild(engine::Node* parent, engine::Node* child,
                                      const engine::LayoutRecord&) {
    // Added as a page, so that it counts in getPages() and the page indices.
    static_cast<engine::ui::PageView*>(parent)->addPage(child);
}

}  // namespace game
