/*
 * Builds one card per catalogue entry, each in a panel that becomes a page of the carousel, and
 * handles what the cards report. A card's tag carries its catalogue index; onPlay and onBuy read
 * the entry back through it, so a card needs its tag before it can be clicked. While the screen is
 * entered, update recomputes each card's scale, place and touch state from the current scroll
 * position. Playing runs as a delayed sequence that ends in an asynchronous ghost request, while
 * buying swaps the card inside its page at once.
 */
#include "game/screens/tracksel/TrackselScene.h"

#include "engine/action/CallFunc.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/LoadingOvl.h"
#include "game/app/Navigator.h"
#include "game/app/NodeText.h"
#include "game/app/ScreenLayout.h"
#include "game/race/TrackScene.h"
#include "game/screens/character/ItemsPageView.h"
#include "game/screens/character/SwitchNode.h"
#include "game/screens/store/Purchase.h"
#include "game/screens/tracksel/TrackGhost.h"
#include "game/screens/tracksel/TrackselItem.h"
#include "game/state/OwnRuns.h"
#include "game/state/Sound.h"
#include "game/state/User.h"

namespace game {

namespace {

// The cast gives null both for a missing node and for a root of another class, so callers need
// only one check.
template <class Card>
Card* loadCard(const char* file) {
    return dynamic_cast<Card*>(engine::LayoutLoader::i().createNode(file));
}

}  // namespace

TrackselScene* TrackselScene::create(const engine::ValueVector& tracks) {
    return engine::createAutoreleased<TrackselScene>(tracks);
}

bool TrackselScene::init(const engine::ValueVector& tracks) {
    if (!SceneController::init()) return false;
    // Only the address is kept, so the array must outlive the screen.
    tracks_ = &tracks;
    // The readers are registered before any layout that names them is loaded, both the screen's
    // own below and the cards' in makeCard.
    TrackselOpenedReader::registerReader();
    TrackselClosedReader::registerReader();
    TrackselUnavReader::registerReader();
    ItemsPageViewReader::registerReader();
    SwitchNodeReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    // Still a success: pageView_ stays null, and update and cardAt test for that.
    if (!root) return true;

    if (auto* back = dynamic_cast<engine::ui::Button*>(root->findDescendant("butBack"))) {
        back->setLocalZOrder(kBackZ);
        back->addClickEventListener([](engine::Ref*) {
            Sound::i()->playFx(Sound::FxButton);
            Navigator::i()->pop(Navigator::Animation::CrossFade);
        });
    }
    coins_ = root->findDescendant("txtCoins");
    showCoins();
    pageView_ = dynamic_cast<ItemsPageView*>(root->findDescendant("pv"));
    if (!pageView_) return true;
    pageView_->removeAllPages();
    pageView_->configure();
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
        TrackselItem* card = makeCard(i);
        if (!card) continue;  // the loader said why
        card->setTag(i);
        card->setPosition(CarouselPlace::anchor(pageView_->getContentSize()));
        auto* panel = engine::ui::Layout::create();
        // The card is the panel's first child; cardAt and update look for it only there.
        panel->addChild(card);
        pageView_->addPage(panel);
    }
    pageView_->setCurrentPageIndex(0);
    return true;
}

// The index is not checked here: it must come from the build loop or from a card's tag.
const engine::ValueMap& TrackselScene::entry(int index) const {
    return (*tracks_)[static_cast<size_t>(index)].asValueMap();
}

TrackselItem* TrackselScene::makeCard(int index) {
    const engine::ValueMap& track = entry(index);
    const int levelMin = User::getIntValue(track, "level_min", 0);
    const int cost = User::getIntValue(track, "cost", 0);
    User& user = *User::i();
    // The level is tested before the price, so even a bought track shows as unavailable below its
    // level. With level_min 3, a player at level 2 stops here and one at level 3 goes on.
    if (user.getLevel() < levelMin) {
        auto* card = loadCard<TrackselUnav>(TrackselUnav::kLayout);
        if (!card) return nullptr;
        card->configure();
        card->setIcon(User::getStringValue(track, "icon_unav", ""));
        card->setLevel(levelMin + 1);  // one more than the level at which the track opens
        return card;
    }
    // An entry without a cost reads as 0 and so counts as free.
    if (cost < 1 || user.isTrackBought(index)) return makeOpenCard(index);
    auto* card = loadCard<TrackselClosed>(TrackselClosed::kLayout);
    if (!card) return nullptr;
    card->configure();
    card->setIcon(User::getStringValue(track, "icon_unav", ""));
    card->setCost(cost);
    card->onGo = [this](TrackselItem* sender) { onBuy(sender); };
    return card;
}

TrackselItem* TrackselScene::makeOpenCard(int index) {
    const engine::ValueMap& track = entry(index);
    auto* card = loadCard<TrackselOpened>(TrackselOpened::kLayout);
    if (!card) return nullptr;
    card->configure();
    card->setIcon(User::getStringValue(track, "icon", ""));
    card->setCoins(User::getIntValue(track, "coins", 0));
    // Null when the player has no run on this track; the card then shows no time and hides its
    // ghost switch.
    const OwnRuns::Run* best = OwnRuns::i()->best(trackKeyOf(track));
    card->setBestTime(best ? std::optional<int64_t>(best->time) : std::nullopt);
    card->setOwnGhost(best != nullptr, OwnRuns::i()->isChosen(trackKeyOf(track)));
    // The key is captured by value, so the callback depends on neither the screen nor the
    // catalogue entry.
    card->onOwnGhost = [key = trackKeyOf(track)](TrackselOpened*, bool on) {
        Sound::i()->playFx(Sound::FxButton);
        OwnRuns::i()->choose(key, on);
    };
    card->onGo = [this](TrackselItem* sender) { onPlay(sender); };
    return card;
}

TrackselItem* TrackselScene::cardAt(int i) const {
    if (!pageView_ || i < 0 || i >= static_cast<int>(pageView_->getPages().size())) return nullptr;
    const auto& children = pageView_->getPages()[static_cast<size_t>(i)]->getChildren();
    return children.empty() ? nullptr : dynamic_cast<TrackselItem*>(children.front());
}

void TrackselScene::onEnter() {
    SceneController::onEnter();
    scheduleUpdate();
}

void TrackselScene::onExit() {
    unscheduleUpdate();
    SceneController::onExit();
}

void TrackselScene::update(float) {
    if (!pageView_) return;
    const int current = pageView_->getCurrentPageIndex();
    const auto& pages = pageView_->getPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        auto* panel = dynamic_cast<engine::ui::Layout*>(pages[i]);
        if (!panel || panel->getChildren().empty()) continue;
        if (auto* card = dynamic_cast<TrackselItem*>(panel->getChildren().front())) {
            setItemsScale(card, panel, static_cast<int>(i), current);
        }
    }
}

void TrackselScene::setItemsScale(TrackselItem* item, engine::ui::Layout* panel, int index, int current) {
    // The page's place as seen in the view: with the container scrolled to x = -800, a panel at x
    // = 800 has offset 0 and the next one at 1600 has offset 800.
    const float offset = pageView_->getInnerContainerPosition().x + panel->getPosition().x;
    const CarouselPlace place = CarouselPlace::at(pageView_->getContentSize(), offset);
    item->setScale(place.scale);
    item->setPosition(place.position);
    // The cast gives the list a single element type; parts the layout lacks are null and are
    // skipped.
    for (engine::Node* part :
         {item->getLight(), item->getStars(), static_cast<engine::Node*>(item->getButGo())}) {
        if (part) part->setOpacity(place.partsOpacity);
    }
    const bool front = index == current;
    panel->setLocalZOrder(front ? CarouselPlace::kFrontZ : CarouselPlace::kBackZ);
    if (engine::ui::Button* go = item->getButGo()) {
        go->setTouchEnabled(front);
        // The front button does not keep touches to itself, so a drag that starts on it can still
        // reach the page view.
        if (front) go->setSwallowTouches(false);
    }
    // The ghost switch of an open card is a button too: only the card in front takes touches.
    if (auto* open = dynamic_cast<TrackselOpened*>(item)) {
        SwitchNode* own = open->getOwnGhostSwitch();
        if (own && own->getButton()) own->getButton()->setTouchEnabled(front);
    }
}

void TrackselScene::showCoins() {
    setNodeText(coins_, plateNumber(User::i()->getCoins()));
}

void TrackselScene::onPlay(TrackselItem* sender) {
    auto* overlay = LoadingOvl::create();
    Sound::i()->playFx(Sound::FxButton);
    const int index = sender->getTag();
    // The reference keeps the overlay alive from here through the delay and the ghost request,
    // until the last callback hides it.
    engine::RefPtr<LoadingOvl> keep(overlay);
    // Showing the overlay first and waiting kPlayDelay puts it on the screen before the work of
    // preparing the race begins.
    runAction(engine::Sequence::create(
        engine::CallFunc::create([this, keep] { keep->show(this); }), engine::DelayTime::create(kPlayDelay),
        engine::CallFunc::create([this, keep, index] {
            const engine::ValueMap& track = entry(index);
            // The answer may arrive after this screen has been popped. The reference keeps it
            // alive until then, because the callback still reads the catalogue through it and
            // compares it with the top screen.
            engine::RefPtr<TrackselScene> self(this);
            prepareTrackGhost(track, [self, keep, index] {
                TrackScene* race = TrackScene::create(false, self->entry(index), -1);
                keep->hide();
                // The screen may have been left meanwhile (the back key): the race then
                // replaces nothing.
                if (race && Navigator::i()->top() == self.get())
                    Navigator::i()->change(race, Navigator::Animation::CrossFade);
            });
        })));
}

void TrackselScene::onBuy(TrackselItem* sender) {
    Sound::i()->playFx(Sound::FxButton);
    const int index = sender->getTag();
    // A refused payment ends here, before the track is marked or the card is touched.
    if (!payCoins(User::getIntValue(entry(index), "cost", 0))) return;
    User::i()->setTrackBought(index, true);
    showCoins();

    engine::Node* panel = sender->getParent();
    TrackselItem* open = makeOpenCard(index);
    if (!panel || !open) return;
    // makeOpenCard does not set the tag, and onPlay needs it to find the track.
    open->setTag(index);
    // The position is taken over before the old card is removed, since removal may free it.
    open->setPosition(sender->getPosition());
    sender->removeFromParent();
    panel->addChild(open);
}

}  // namespace game
