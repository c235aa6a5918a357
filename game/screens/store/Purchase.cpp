/*
 * Tests for a guest first, then the balance, and takes coins only when both pass; a price equal to
 * the balance is accepted, so 100 coins pay for a price of 100 and leave 0.
 */
#include "game/screens/store/Purchase.h"

#include "engine/platform/MessageBox.h"
#include "game/state/User.h"

namespace game {

bool payCoins(int price) {
    User& user = *User::i();
    if (user.isGuest()) {
        engine::MessageBox::show(kBoxTitle, kLogInToBuy);
        return false;
    }
    if (user.getCoins() < price) {
        engine::MessageBox::show(kBoxTitle, kInsufficientFunds);
        return false;
    }
    user.addCoins(-price);
    return true;
}

}  // namespace game
