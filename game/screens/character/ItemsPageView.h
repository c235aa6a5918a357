#pragma once
// The page view of the screens that show their items as a carousel (the track selection, the
// character store, the character's styles): the engine's page view with swipes and taps that
// turn the pages one at a time, and the carousel's placement of a card by its page's offset.
//
// Swipes (configure()): a one-by-one listener on the view's parent, at its scene-graph
// priority, that claims every touch and swallows none, and the view's own touch callback.
// With x the touch's horizontal position, s the position held, p the current page and h half
// the parent's width (taken at configure time):
//   began        s = x (the view's own: s = the touch's began position)
//   moved        d = x - s cut to an integer; d < -100 turns to p + 1 and d > 100 to p - 1,
//                each setting s = x (the view's own: the same, with the move position)
//   ended        a tap (|x - s| < 10) more than 200 from the parent's middle turns towards it:
//                s - h > 200 to p + 1, s - h < -200 to p - 1
// The view's own scrolling keeps the target inside its pages. The held position belongs to the
// view (a view on a screen below never sees another screen's touches).
//
// Built by ItemsPageViewReader (registered as "ItemsPageViewReader"), whose children become
// pages as with the engine's page view; it clips its pages unless the layout says clip="false". Main thread
// only.

#include "engine/base/Geometry.h"
#include "engine/ui/PageView.h"
#include "game/app/WidgetReader.h"

namespace game {

/// Where a card sits in a carousel page whose horizontal offset from the view's left edge is
/// `offset`, for a view of `viewSize`: the page in view is drawn at scale 1 at the card anchor,
/// its neighbours smaller, lower and drawn towards the middle (those to the left a little
/// further than those to the right).
struct CarouselPlace {
    float scale = 1;
    engine::Vec2 position;
    /// The opacity of the card's highlight and buttons: 0 for pages a page width away or more.
    uint8_t partsOpacity = 255;

    static constexpr float kAnchorX = 0.5025f;
    static constexpr float kAnchorY = 0.5047f;
    static constexpr float kReach = 0.283f;  ///< the scale lost one page width away
    static constexpr float kLeftSpread = 1.93f;
    static constexpr float kRightSpread = 1.83f;
    static constexpr float kDrop = 0.73f;
    static constexpr int kFrontZ = 5;  ///< the current page's panel
    static constexpr int kBackZ = 4;   ///< every other page's panel

    static CarouselPlace at(engine::Size viewSize, float offset);
    /// The card anchor: where a card lies in its page before the carousel moves it.
    static engine::Vec2 anchor(engine::Size viewSize);
};

class ItemsPageView : public engine::ui::PageView {
public:
    static constexpr int kSwipeDistance = 100;
    static constexpr float kTapTolerance = 10;
    static constexpr float kTapZone = 200;

    static ItemsPageView* create();
    const char* className() const override { return "ItemsPageView"; }

    /// Installs the swipes above (once; later calls change nothing). Needs a parent.
    void configure();

    /// The offset of page `index` from the view's left edge (inner container x + page x); 0
    /// for an index outside the pages.
    float pageOffset(size_t index) const;

private:
    void swipeTo(float x);
    void tapAt(float x);

    float held_ = 0;
    float halfParentWidth_ = 0;
    bool configured_ = false;
};

class ItemsPageViewReader : public WidgetReader<ItemsPageView, ItemsPageViewReader> {
public:
    static constexpr const char* kName = "ItemsPageViewReader";
    /// The view with the standard properties and the layout attribute "clip" (a carousel sets
    /// it false: it draws the neighbouring cards beside the view).
    engine::Node* createNodeWithFlatBuffers(const engine::LayoutRecord& record) override;
    void attachChild(engine::Node* parent, engine::Node* child, const engine::LayoutRecord& record) override;
};

}  // namespace game
