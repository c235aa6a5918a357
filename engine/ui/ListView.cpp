/*
 * Keeps an ordered array of retained nodes in step with the children of a scroll view's inner
 * container. Inserting and removing edit both, then forceDoLayout() measures the items, sizes the
 * container and positions them. Items detached elsewhere are dropped by prune(), which runs before
 * insertCustomItem() and removeItem() use an index. The array holds one reference per entry, given
 * back by whichever path takes the entry out.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace engine::ui {

ListView* ListView::create() {
    return createAutoreleased<ListView>();
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::Vertical);
    return true;
}

ListView::~ListView() {
    for (Node* item : items_) item->release();
}

void ListView::prune() {
    Node* inner = getInnerContainer();
    // remove_if tests each entry once, so a dropped item gives back its reference exactly once.
    // Comparing with inner, rather than testing for null, also drops an item that was moved under
    // another node.
    auto gone = std::remove_if(items_.begin(), items_.end(), [inner](Node* item) {
        if (item->getParent() == inner) return false;
        item->release();
        return true;
    });
    items_.erase(gone, items_.end());
}

void ListView::pushBackCustomItem(Node* item) {
    insertCustomItem(item, static_cast<int>(items_.size()));
}

void ListView::insertCustomItem(Node* item, int index) {
    if (!item || item->getParent()) return;
    prune();
    // Clamped after prune(), so stale entries don't count: with 3 live items, 10 becomes 3
    // (append) and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    item->retain();
    items_.insert(items_.begin() + index, item);
    addToContainer(item);
    forceDoLayout();
}

void ListView::removeItem(int index) {
    prune();
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    Node* item = items_[static_cast<size_t>(index)];
    // The entry goes before the node is detached: a prune() reached from removeFromParent() would
    // otherwise release the item as well. The list's reference keeps it valid until the release
    // below.
    items_.erase(items_.begin() + index);
    item->removeFromParent();
    item->release();
    forceDoLayout();
}

void ListView::removeLastItem() {
    prune();
    // An empty list passes -1, which removeItem() ignores.
    removeItem(static_cast<int>(items_.size()) - 1);
}

void ListView::removeAllItems() {
    std::vector<Node*> items;
    items.swap(items_);
    for (Node* item : items) {
        item->removeFromParent();
        item->release();
    }
    forceDoLayout();
}

Node* ListView::getItem(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(index)]
                                                                 : nullptr;
}

int ListView::getIndex(const Node* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    forceDoLayout();
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    forceDoLayout();
}

void ListView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    forceDoLayout();
}

void ListView::forceDoLayout() {
    if (!getInnerContainer()) return;
    prune();
    Size view = getContentSize();
    const bool vertical = getDirection() != Direction::Horizontal;
    float total = 0;
    for (Node* item : items_) {
        Size s = item->getContentSize();
        total += vertical ? s.height * item->getScaleY() : s.width * item->getScaleX();
    }
    // Margins lie only between items: three items 50 high with margin 10 need 170.
    if (items_.size() > 1) total += margin_ * static_cast<float>(items_.size() - 1);
    Size inner = vertical ? Size(view.width, std::max(total, view.height))
                          : Size(std::max(total, view.width), view.height);
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();

    // y grows upward, so a vertical list starts at the container's top and counts down. With inner
    // height 200, an item 50 high anchored at 0.5 goes to y 175, and with margin 10 the next top
    // is 140.
    float along = vertical ? inner.height : 0;  // next item's top (vertical) or left edge
    for (Node* item : items_) {
        Size s = item->getContentSize();
        float w = s.width * item->getScaleX(), h = s.height * item->getScaleY();
        Vec2 a = item->getAnchorPoint();
        Vec2 pos;
        if (vertical) {
            pos.y = along - (1 - a.y) * h;
            along -= h + margin_;
            // Gravities of the other axis (Top, Bottom) reach the default and centre the item.
            switch (gravity_) {
                case Gravity::Left:
                    pos.x = a.x * w;
                    break;
                case Gravity::Right:
                    pos.x = inner.width - (1 - a.x) * w;
                    break;
                default:
                    pos.x = inner.width / 2 + (a.x - 0.5f) * w;
                    break;
            }
        } else {
            pos.x = along + a.x * w;
            along += w + margin_;
            switch (gravity_) {
                case Gravity::Bottom:
                    pos.y = a.y * h;
                    break;
                case Gravity::Top:
                    pos.y = inner.height - (1 - a.y) * h;
                    break;
                default:
                    pos.y = inner.height / 2 + (a.y - 0.5f) * h;
                    break;
            }
        }
        item->setPosition(pos);
    }
}

}  // namespace engine::ui
