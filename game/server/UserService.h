#pragma once
// The user service: keeps a signed-in player's account in step with the profile - the current
// character's progress, bought tracks, coins - and sends a phone number for a prize. Reached
// as RequestClient::i()->userService(); stateless. The profile's pushes (game/state/ProfileSync.h)
// land here: RequestClient installs the seam, and the profile calls it after its own change,
// so the local profile is always changed first and stays authoritative.
//
// "token" is always the profile's token at the time of the call; numbers go as decimal
// integers. None of the calls is silent: a failure shows the request layer's box and changes
// nothing locally; nothing retries. Calls marked "guest: nothing" send no request and call no
// callback for a guest (empty token). Callbacks may be empty and run exactly once, later, on
// the main thread.
//
// Main thread only.

#include <functional>
#include <string>

#include "game/server/Error.h"
#include "game/server/RequestBase.h"

namespace game {

class UserService : public RequestBase {
public:
    using TextCallback = std::function<void(const Error& error, const std::string& text)>;
    using CoinsCallback = std::function<void(const Error& error, int coins)>;

    /// POST V1 "user_characters": "token", "character_id" = charId, "stamina", "breath",
    /// "speed", "sporting_spirit", "experience", "lvl" = level, "skill_points" (all as given:
    /// the caller passes the server's one-based ids and levels). Sent for a guest too. The
    /// callback gets the Error and an empty string.
    void sendCharParams(int charId, int stamina, int breath, int speed, int sportingSpirit, int experience,
                        int level, int skillPoints, TextCallback callback);
    /// Guest: nothing. sendCharParams with the profile's current character + 1, its skills
    /// without the morale bonus, morale in hundredths (sportingSpiritFromMorale), experience,
    /// the one-based level and the skill points; no callback.
    void updateCurrentCharDataOnServer();
    /// Guest: nothing. POST V1 "user_tracks": "token", "track_id" = trackIndex + 1; no callback.
    void attachTrackToUser(int trackIndex);
    /// Guest: nothing. GET V1 "users/coins": "token", "coins" = delta. The callback gets the
    /// reply's integer "coins" (the account's new balance) on success, else 0.
    void addUserCoins(int delta, CoinsCallback callback);
    /// GET V2 "users/phone": "token", "phone". Sent for a guest too. The callback gets the
    /// reply's "info" text when it is a string, else "".
    void sendPhone(const std::string& phone, TextCallback callback);
};

}  // namespace game
