#pragma once
// The profile's pushes to the server: the one seam through which User (game/state/User.h) tells
// the account service about a local change. The profile calls it after the local change has
// been made and saved, and only for a signed-in player (non-empty "token"); a guest never
// reaches it. The local profile stays authoritative whatever the push does.
//
// Until the server client installs its implementation, the pushes do nothing. Tests install a
// recorder to see which pushes the profile made, with which values, and in which order.
//
// Main thread only: install() and every call.

#include <memory>

namespace game {

class ProfileSync {
public:
    virtual ~ProfileSync() = default;

    /// Upload the current character's progress (skills, morale, experience, level, skill
    /// points), read from User at the time of the call. After every experience, skill or
    /// morale change.
    virtual void updateCurrentCharDataOnServer() = 0;
    /// Attach the bought track (index in the tracks table) to the account.
    virtual void attachTrackToUser(int trackIndex) = 0;
    /// Add delta (may be negative) to the account's coin balance; no answer is awaited.
    virtual void addUserCoins(int delta) = 0;

    /// The installed pushes; a do-nothing implementation until install() is given one.
    static ProfileSync& current();
    /// Takes ownership of sync and makes it current; nullptr restores the do-nothing one.
    /// The previous implementation is destroyed, so no call may be running in it.
    static void install(std::unique_ptr<ProfileSync> sync);
};

}  // namespace game
