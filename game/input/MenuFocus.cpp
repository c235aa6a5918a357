/*
 * Keeps one focused button and the layer it belongs to, and picks the next from a list gathered
 * anew at each move. move(), press() and show() first ask holds() whether the focus is still good
 * for that layer; if not, they fall back to the layer's first button. focus() and clear() change
 * the button and its ring together, so the two stay in step.
 */
#include "game/input/MenuFocus.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/Widget.h"
#include "game/input/ControlTarget.h"
#include "game/input/FocusRing.h"
#include "game/input/PlayControls.h"

namespace game {

namespace {

using engine::ui::Widget;

std::vector<Widget*> buttonsOf(engine::Node* layer) {
    std::vector<Widget*> found;
    ControlTarget::forEachOwnNode(layer, [&](engine::Node* node) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isEnabled() && widget->isTouchEnabled() && widget->hasListener() &&
            isShown(widget)) {
            found.push_back(widget);
        }
    });
    return found;
}

engine::Vec2 centreOf(const Widget* widget) {
    const engine::Size size = widget->getContentSize();
    return widget->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// Reading order: the top edge highest first, then the leftmost.
Widget* firstOf(const std::vector<Widget*>& buttons) {
    Widget* best = nullptr;
    float bestTop = 0, bestLeft = 0;
    for (Widget* w : buttons) {
        const engine::Size size = w->getContentSize();
        const float top = w->convertToWorldSpace(engine::Vec2(0, size.height)).y;
        const float left = w->convertToWorldSpace(engine::Vec2(0, 0)).x;
        // Tops within 1 unit count as one row: buttons with tops at 300 and 300.5 are compared by
        // their left edges, so a tiny difference in height doesn't decide the order.
        if (!best || top > bestTop + 1 || (std::fabs(top - bestTop) <= 1 && left < bestLeft)) {
            best = w;
            bestTop = top;
            bestLeft = left;
        }
    }
    return best;
}

engine::Vec2 unitOf(ControlAction direction) {
    switch (direction) {
        case ControlAction::Up:
            return {0, 1};
        case ControlAction::Down:
            return {0, -1};
        case ControlAction::Left:
            return {-1, 0};
        case ControlAction::Right:
            return {1, 0};
        default:
            return {0, 0};
    }
}

// The button nearest in the direction: along the direction counts once, across it twice, so a
// button straight ahead beats a nearer one off to the side.
Widget* nextOf(const std::vector<Widget*>& buttons, const Widget* from, engine::Vec2 unit) {
    const engine::Vec2 origin = centreOf(from);
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Widget* w : buttons) {
        if (w == from) continue;
        const engine::Vec2 d = centreOf(w) - origin;
        const float along = d.x * unit.x + d.y * unit.y;
        // Leaves out buttons behind or level with the origin; those that remain needn't be
        // straight ahead.
        if (along <= 1) continue;
        const float across = std::fabs(d.x * unit.y - d.y * unit.x);
        // Moving Right, a button at (100, 0) from here scores 100, while one at (60, 30) scores 60
        // + 2 * 30 = 120 and loses although it is nearer.
        const float score = along + 2 * across;
        if (score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

MenuFocus::~MenuFocus() {
    clear();
}

bool MenuFocus::holds(engine::Node* layer) const {
    // focused_ holds a reference, so the button can be asked here even after it has left the
    // screen.
    return focused_ && layer_ == layer && isShown(focused_.get()) && focused_->isEnabled();
}

void MenuFocus::focus(Widget* widget, engine::Node* layer) {
    // The old ring must go before focused_ is overwritten, since clear() finds it through that
    // button.
    clear();
    if (!widget) return;
    focused_ = widget;
    layer_ = layer;
    // The highest order value draws the ring over the button's other children.
    widget->addChild(FocusRing::create(), std::numeric_limits<int>::max());
}

void MenuFocus::clear() {
    if (focused_) {
        if (engine::Node* ring = focused_->getChildByName(FocusRing::kName)) ring->removeFromParent();
    }
    focused_ = nullptr;
    layer_ = nullptr;
}

void MenuFocus::show(engine::Node* layer) {
    if (!layer || holds(layer)) return;
    focus(firstOf(buttonsOf(layer)), layer);
}

void MenuFocus::move(engine::Node* layer, ControlAction direction) {
    if (!layer) return;
    if (!holds(layer)) {
        show(layer);
        return;
    }
    // With no button that way, the focus stays where it is.
    if (Widget* next = nextOf(buttonsOf(layer), focused_.get(), unitOf(direction))) focus(next, layer);
}

void MenuFocus::press(engine::Node* layer, PlayControls& fingers) {
    if (!layer) return;
    if (!holds(layer)) {
        show(layer);
        return;
    }
    fingers.tap(focused_.get());
}

}  // namespace game
