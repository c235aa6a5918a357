#pragma once
// The character store, pushed by the main menu and by the character screen: every character
// of the catalogue ("res/data/characters.plist" "list") as a carousel of cards
// (StoreCharItem), placed as the track selection's are (CarouselPlace); only the front card's
// button takes touches. A card is LevelLocked (no action) while the player's level is below
// its "level_min", Owned (select) when it costs nothing or is bought, ForSale (buy) otherwise.
// Buying pays through payCoins (game/screens/store/Purchase.h), marks the character bought
// and turns the card to Owned; the screen stays. Selecting makes the character the current one
// (User::selectChar) and pops the screen. "butBack" pops it too.
//
// Layout "csd/Store/StoreItemScene.csb": "butBack", the page view "pv" (ItemsPageView) and the
// coin counter "txtCoins" (shown at the build and after a purchase).
// A card that cannot be made is logged ("[EE] Error of creating of StoreCharItem") and left
// out; the cards' tags keep their catalogue indices. Main thread only.

#include "game/app/SceneController.h"

namespace game {

class ItemsPageView;
class StoreCharItem;

class StoreCharScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Store/StoreItemScene.csb";
    static constexpr int kBackZ = 20;

    static StoreCharScene* create();
    bool init() override;
    const char* className() const override { return "StoreCharScene"; }

    void onEnter() override;
    void onExit() override;
    /// The carousel of the cards.
    void update(float dt) override;

    void onBuy(engine::Ref* sender);
    void onSelect(engine::Ref* sender);

    ItemsPageView* getPageView() const { return pageView_; }
    /// The card on page i, or null.
    StoreCharItem* cardAt(int i) const;

private:
    void showCoins();

    ItemsPageView* pageView_ = nullptr;  // in the layout; the tree owns it
    engine::Node* coins_ = nullptr;      // the coin counter "txtCoins", likewise
};

}  // namespace game
