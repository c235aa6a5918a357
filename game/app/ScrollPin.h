#pragma once
// The scroll bar pin of a results table: a sprite beside a list view whose own scroll bar is
// off. The pin shows how far the list is scrolled and, dragged along its track, scrolls it.
//
// Let H be the list's inner container height, V the list's height, Y the inner container's y
// (V - H at the top, 0 at the bottom), (x0, y0) the pin's rest position and lo..hi its track:
//   - follow() (every frame while no drag is on): with H > V the pin's y is
//     y0 - (1 - Y / (V - H)) x (hi - lo), kept within lo..hi; otherwise y0. Its x is x0;
//   - a touch that begins on the pin's picture starts a drag; moving sets the pin's y to the
//     start's plus the touch's move (within lo..hi), then the list to its left edge and its
//     inner y to ((y0 - pin y) / (hi - lo) - 1) x (H - V): the pin's top end shows the list's
//     top, its bottom end the list's bottom; lifting the touch ends the drag.
// listenOn(owner) makes the one-by-one touch listener for the owner's life, at its scene-graph
// priority; it claims every touch and swallows none, so the list still scrolls by dragging.
//
// A member of the node it serves (the listener captures it); the list and the pin belong to
// the tree. Main thread only.

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
namespace ui {
class ListView;
}
}  // namespace engine

namespace game {

class ScrollPin {
public:
    /// The pin's present position becomes its rest; its y track is lo..hi. Null parts make
    /// every other call do nothing.
    void attach(engine::ui::ListView* list, engine::Sprite* pin, float lo, float hi);
    /// Registers the touch listener on `owner` (once, for the owner's life).
    void listenOn(engine::Node* owner);

    void follow();
    /// Touches in world space; `owner` is the node whose space the drag is measured in.
    void touchBegan(engine::Node* owner, engine::Vec2 world);
    void touchMoved(engine::Node* owner, engine::Vec2 world);
    void touchEnded() { dragging_ = false; }

    bool isDragging() const { return dragging_; }
    engine::Vec2 rest() const { return rest_; }
    float low() const { return lo_; }
    float high() const { return hi_; }

private:
    float clampY(float y) const;

    engine::ui::ListView* list_ = nullptr;  // in the tree; the tree owns both
    engine::Sprite* pin_ = nullptr;
    bool dragging_ = false;
    engine::Vec2 touchStart_;
    engine::Vec2 pinStart_;
    engine::Vec2 rest_;
    float lo_ = 0;
    float hi_ = 0;
};

}  // namespace game
