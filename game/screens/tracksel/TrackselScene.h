#pragma once
// The track selection: the catalogue's tracks (tracks.plist "list") as a carousel of cards
// (game/screens/tracksel/TrackselItem.h), one page per track, the current page large in the
// middle and its neighbours smaller, lower and drawn towards it (CarouselPlace). Each card's
// kind is decided when the screen is built:
//   unavailable  the player's level is below the track's "level_min": the picture "icon_unav"
//                and "Level <level_min + 1>"; no button;
//   open         the track is free ("cost" below 1) or bought: "icon", the reward "coins", the
//                best time of the player's own runs; the button plays;
//   for sale     otherwise: "icon_unav" and the price; the button buys.
// Buying (onBuy) takes the price through payCoins (game/screens/store/Purchase.h: a guest and a
// player short of coins get their message box and nothing changes), marks the track bought
// and turns the card into an open one in its page. Playing (onPlay) lays the loading overlay
// over the screen, waits 0.2 s, asks for the track's ghost (TrackGhosts::fetch: the server's,
// or the player's own best run) and, whatever comes back, replaces this screen with the race.
// "butBack" pops the screen. Only the current card's button takes touches.
//
// Layout "csd/Track/Tracksel/TrackselScene.csb": "butBack", the page view "pv" (class
// ItemsPageView; its layout pages are dropped) and the coin counter "txtCoins" (shown at the
// build and after a purchase). The per-frame carousel runs between enter and
// exit. Main thread only.

#include "engine/base/Value.h"
#include "game/app/SceneController.h"

namespace engine::ui {
class Layout;
}

namespace game {

class ItemsPageView;
class TrackselItem;

class TrackselScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Track/Tracksel/TrackselScene.csb";
    static constexpr float kPlayDelay = 0.2f;  ///< seconds between the overlay and the ghost request
    static constexpr int kBackZ = 20;

    /// The screen for the catalogue array (the Database's, which lives as long as the
    /// process); nullptr when the base cannot initialise. A missing layout is logged by the
    /// loader and leaves a screen without cards.
    static TrackselScene* create(const engine::ValueVector& tracks);
    bool init(const engine::ValueVector& tracks);
    const char* className() const override { return "TrackselScene"; }

    void onEnter() override;
    void onExit() override;
    /// The carousel: setItemsScale for every page whose panel holds a card.
    void update(float dt) override;

    /// Places one card by its page's offset (CarouselPlace), fades its highlight, stars and
    /// button, and lets only the current page's button take touches (its panel in front).
    void setItemsScale(TrackselItem* item, engine::ui::Layout* panel, int index, int current);

    void onPlay(TrackselItem* sender);
    void onBuy(TrackselItem* sender);

    ItemsPageView* getPageView() const { return pageView_; }
    /// The card of track index i (the first child of page i), or null.
    TrackselItem* cardAt(int i) const;

private:
    TrackselItem* makeCard(int index);
    TrackselItem* makeOpenCard(int index);
    const engine::ValueMap& entry(int index) const;
    void showCoins();

    const engine::ValueVector* tracks_ = nullptr;  // the Database's catalogue
    ItemsPageView* pageView_ = nullptr;            // in the layout; the tree owns it
    engine::Node* coins_ = nullptr;                // the coin counter "txtCoins", likewise
};

}  // namespace game
