/*
 * Settles one prize: credited to the profile, claimed by sending a phone number, or kept when the
 * screen is left unconfirmed. The pane reports a confirmation through onPhone to onConfirm(), and
 * a successful one ends in close(). given_ bars a second credit, while done_ marks the matter as
 * settled, so the two disappear handlers do nothing more. For that reason close() sets done_
 * before it pops.
 */
#include "game/screens/prize/WinScene.h"

#include "engine/platform/MessageBox.h"
#include "game/app/Navigator.h"
#include "game/app/ScreenLayout.h"
#include "game/screens/prize/WinPane.h"
#include "game/server/RequestClient.h"
#include "game/state/User.h"

namespace game {

namespace {

constexpr const char* kTitle = "Frostvale";
constexpr int kCoins = 3;
constexpr int kExperience = 4;

}  // namespace

WinScene* WinScene::create(int place, const PrizeData& prize) {
    return engine::createAutoreleased<WinScene>(place, prize);
}

bool WinScene::init(int place, const PrizeData& prize) {
    if (!SceneController::init()) return false;
    place_ = place;
    prize_ = prize;
    // Has to precede the layout, whose "winPane" node is built through this reader; otherwise the
    // cast below would find no WinPane.
    WinPaneReader::registerReader();
    engine::Node* root = addScreenLayout(this, kLayout);
    engine::Node* center = root ? root->getChildByName("centerNode") : nullptr;
    pane_ = center ? dynamic_cast<WinPane*>(center->getChildByName("winPane")) : nullptr;
    // The screen still counts as created without its pane. The disappear handlers do not use the
    // pane, so leaving still credits or stores the prize.
    if (!pane_) return true;
    configure();
    playLayoutTimelineOnce(this, kLayout);
    return true;
}

void WinScene::configure() {
    // The pane looks up its nodes here, so this comes before the setters that fill them.
    pane_->configure();
    pane_->setPlace(place_);
    pane_->setPrizeDesc(prize_.desc);
    pane_->needPhone(prize_.physical);
    pane_->onPhone = [this](const std::string& phone) { onConfirm(phone); };
}

void WinScene::givePrize() {
    if (given_) return;
    given_ = true;
    User& user = *User::i();
    // addCoins takes the amount, addXp the new total: with 120 experience and a prize of 30, addXp
    // gets 150.
    if (prize_.typeId == kCoins) user.addCoins(prize_.value);
    if (prize_.typeId == kExperience) user.addXp(user.getXp() + prize_.value);
}

void WinScene::onConfirm(const std::string& phone) {
    if (done_) return;
    if (!prize_.physical) {
        givePrize();
        close();
        return;
    }
    if (phone.empty()) {
        engine::MessageBox::show(kTitle, kNoPhone);
        return;
    }
    // The limit itself is still too short: 10 digits are refused, 11 are sent.
    if (phone.size() <= kPhoneDigitsAtMost) {
        engine::MessageBox::show(kTitle, kBadPhone);
        return;
    }
    engine::WeakRef<WinScene> self(this);
    RequestClient::i()->userService().sendPhone(phone, [self](const Error& error, const std::string& info) {
        WinScene* scene = self.get();
        // The screen may have gone while the number was on its way, and two taps can leave two
        // sends pending. The first success closes the screen, and done_ stops the second.
        if (!scene || !error.ok() || scene->done_) return;
        engine::MessageBox::show(kTitle, info);
        scene->close();
    });
}

void WinScene::sceneWillDisappear(bool animated) {
    SceneController::sceneWillDisappear(animated);
    // Before the menu below refreshes its coins.
    if (!done_ && !prize_.physical) givePrize();
}

// Depends on setUnclaimed() having been called; without it there is no competition to store.
void WinScene::sceneDidDisappear(bool complete) {
    SceneController::sceneDidDisappear(complete);
    // After the menu's entry, so that it asks again only at the next one.
    if (!done_ && prize_.physical && unclaimed_) User::i()->setCompet(*unclaimed_);
}

void WinScene::close() {
    done_ = true;
    // The check keeps a late reply from popping some other screen that has come on top.
    if (Navigator::i()->top() == this) Navigator::i()->pop(Navigator::Animation::CrossFade);
}

}  // namespace game
