#pragma once
// The one way the screens take coins for something the player buys (a track, a character, a
// character's style). Main thread only.

namespace game {

/// The title of the screens' message boxes.
inline constexpr const char* kBoxTitle = "Frostvale";
inline constexpr const char* kLogInToBuy = "To make a purchase please log in";
inline constexpr const char* kInsufficientFunds = "Insufficient funds";

/// Pays `price` coins: a guest gets the box kLogInToBuy, a player with fewer coins than the
/// price the box kInsufficientFunds, and both false with nothing changed. Otherwise the coins
/// are taken (User::addCoins with minus the price, which also tells the server) and the answer
/// is true; the caller then records what was bought.
bool payCoins(int price);

}  // namespace game
