/*
 * Builds the character store's carousel and carries out buying and selecting. init() walks the
 * catalogue, makes one card per entry and gives it a state and an action; each card sits in a
 * panel of its own, which is the page. While the screen is entered, update() places the cards by
 * their page offsets on each frame. A card's tag is its catalogue index, and onBuy() and
 * onSelect() use it to reach the character in User.
 */
#include "game/screens/store/StoreCharScene.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/store/Purchase.h"
#include "game/screens/store/StoreCharItem.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

StoreCharScene* StoreCharScene::create() {
    return engine::createAutoreleased<StoreCharScene>();
}

bool StoreCharScene::init() {
    if (!SceneController::init()) return false;
    // Both readers are needed before anything is loaded: the page view comes with the screen's
    // layout, the cards with their own further down.
    StoreCharItemReader::registerReader();
    ItemsPageViewReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    if (!root) return true;
    if (auto* back = dynamic_cast<engine::ui::Button*>(root->findDescendant("butBack"))) {
        back->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
        back->setLocalZOrder(kBackZ);
    }
    coins_ = root->findDescendant("txtCoins");
    showCoins();
    pageView_ = dynamic_cast<ItemsPageView*>(root->findDescendant("pv"));
    // Without a page view the screen still opens with its back button; update() and cardAt() both
    // check for the null.
    if (!pageView_) return true;
    pageView_->configure();
    // Drops pages the layout may have brought, so that page 0 is the first card made below.
    pageView_->removeAllPages();

    User& user = *User::i();
    // The catalogue the profile read: "res/data/characters.plist".
    for (int d = 0;; ++d) {
        // There is no count to loop to: the first empty entry ends the catalogue, so any entries
        // after an empty one would not be shown.
        const engine::ValueMap& entry = user.getCharConf(d);
        if (entry.empty()) break;
        auto* card =
            dynamic_cast<StoreCharItem*>(engine::LayoutLoader::i().createNode(StoreCharItem::kLayout));
        if (!card) {
            engine::log("[EE] Error of creating of StoreCharItem");
            continue;
        }
        card->configure(entry);
        // The tag and the page index can differ. If the card for entry 2 cannot be made, entry 3
        // lands on page 2 but keeps tag 3, so purchases must go by the tag.
        card->setTag(d);
        card->setPosition(CarouselPlace::anchor(pageView_->getContentSize()));
        // The level is tested first and wins over the rest: at level 3, a character with
        // "level_min" 5 is locked even if it is free or already bought. Such a card gets no
        // onAction.
        if (user.getLevel() < User::getIntValue(entry, "level_min", 0)) {
            card->setState(StoreCharItem::State::LevelLocked);
        } else if (User::getIntValue(entry, "cost", 0) <= 0 || user.isCharBought(d)) {
            card->setState(StoreCharItem::State::Owned);
            card->onAction = [this](StoreCharItem* sender) { onSelect(sender); };
        } else {
            card->setState(StoreCharItem::State::ForSale);
            card->onAction = [this](StoreCharItem* sender) { onBuy(sender); };
        }
        // The panel lets update() move and scale the card inside its page while the page view
        // handles the page itself. cardAt() expects the card to be the panel's first child.
        auto* panel = engine::ui::Layout::create();
        panel->addChild(card);
        pageView_->addPage(panel);
    }
    pageView_->setCurrentPageIndex(0);
    return true;
}

// Takes a page index, not a catalogue index. An index out of range, an empty page or a first child
// that is no card gives null.
StoreCharItem* StoreCharScene::cardAt(int i) const {
    if (!pageView_ || i < 0 || i >= static_cast<int>(pageView_->getPages().size())) return nullptr;
    const auto& children = pageView_->getPages()[static_cast<size_t>(i)]->getChildren();
    return children.empty() ? nullptr : dynamic_cast<StoreCharItem*>(children.front());
}

void StoreCharScene::onEnter() {
    SceneController::onEnter();
    // Paired with unscheduleUpdate() in onExit(), so the carousel is not updated while another
    // screen covers this one.
    scheduleUpdate();
}

void StoreCharScene::onExit() {
    unscheduleUpdate();
    SceneController::onExit();
}

void StoreCharScene::update(float) {
    if (!pageView_) return;
    const int current = pageView_->getCurrentPageIndex();
    const engine::Size view = pageView_->getContentSize();
    const auto& pages = pageView_->getPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        StoreCharItem* card = cardAt(static_cast<int>(i));
        if (!card) continue;
        // Worked out anew from the page's current offset, so the cards follow a swipe as it moves.
        const CarouselPlace place = CarouselPlace::at(view, pageView_->pageOffset(i));
        card->setScale(place.scale);
        card->setPosition(place.position);
        const bool front = static_cast<int>(i) == current;
        // The order is set on the page, not the card, because the pages are the siblings that
        // overlap.
        pages[i]->setLocalZOrder(front ? CarouselPlace::kFrontZ : CarouselPlace::kBackZ);
        if (engine::ui::Button* button = card->getBut()) {
            button->setTouchEnabled(front);
            // The front button lets its touches through, so a swipe that begins on it can also
            // reach the page view.
            if (front) button->setSwallowTouches(false);
        }
    }
}

void StoreCharScene::onBuy(engine::Ref* sender) {
    Sound::i()->playFx(Sound::FxButton);
    auto* card = dynamic_cast<StoreCharItem*>(sender);
    if (!card) return;
    const int id = card->getTag();
    // The price is read again from the catalogue by tag, not from the card's text. On a refusal
    // payCoins() has already told the player why, and the card stays for sale.
    if (!payCoins(User::getIntValue(User::i()->getCharConf(id), "cost", 0))) return;
    // From here the coins are gone, so the rest must all happen: the card offers selecting, the
    // purchase is recorded for later visits and the counter shows the new balance.
    card->setState(StoreCharItem::State::Owned);
    card->onAction = [this](StoreCharItem* selected) { onSelect(selected); };
    User::i()->setCharBought(id, true);
    showCoins();
}

void StoreCharScene::showCoins() {
    setNodeText(coins_, plateNumber(User::i()->getCoins()));
}

void StoreCharScene::onSelect(engine::Ref* sender) {
    Sound::i()->playFx(Sound::FxButton);
    auto* card = dynamic_cast<StoreCharItem*>(sender);
    if (!card) return;
    // Selected before the pop, so the choice is already in User when the screen below returns.
    User::i()->selectChar(card->getTag());
    Navigator::i()->pop(Navigator::Animation::CrossFade);
}

}  // namespace game
