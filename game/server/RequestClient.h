#pragma once
// The holder of the server client: the device's identity that every account call sends along,
// and the three services, each a stateless object made once.
//
//   RequestClient::i()->authService().login(email, password, callback);
//   RequestClient::i()->gameService().ratings(callback);
//   RequestClient::i()->userService().addUserCoins(delta, callback);
//
// Made on first use, never destroyed (engine::Singleton). The device id is read once, at the
// first i(), through the Java gateway (the Android secure setting "android_id"; on the desktop
// a keyed hash of the machine id, game/app/Gateway.h). The first i() also installs the user
// service as the profile's push seam (game/state/ProfileSync.h), so that a signed-in player's
// changes reach the server.
//
// Main thread only.

#include <string>

#include "engine/base/Singleton.h"
#include "game/server/AuthService.h"
#include "game/server/GameService.h"
#include "game/server/UserService.h"

namespace game {

class RequestClient {
public:
    static RequestClient* i();
    /// Tests only: a fresh holder at the next i() (the device id read again, the push seam
    /// installed again).
    static void resetForTests();

    RequestClient(const RequestClient&) = delete;
    RequestClient& operator=(const RequestClient&) = delete;

    /// The parameter "device" of the account calls.
    const std::string& getDeviceId() const { return deviceId_; }
    /// The parameter "device_type": always "android".
    const std::string& getDeviceType() const { return deviceType_; }

    UserService& userService() { return user_; }
    AuthService& authService() { return auth_; }
    GameService& gameService() { return game_; }

private:
    friend class engine::Singleton<RequestClient>;
    RequestClient();

    std::string deviceId_;
    std::string deviceType_ = "android";
    UserService user_;
    AuthService auth_;
    GameService game_;
};

}  // namespace game
