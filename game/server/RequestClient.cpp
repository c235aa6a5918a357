/*
 * Makes the one RequestClient and, in its constructor, installs the bridge through which the
 * profile's pushes reach the user service.
 */
#include "game/server/RequestClient.h"

#include <memory>

#include "game/app/Gateway.h"
#include "game/state/ProfileSync.h"

namespace game {

namespace {

// The profile's pushes, sent by the user service (which checks for a guest itself).
class ServerProfileSync final : public ProfileSync {
public:
    // Each push looks the holder up again instead of keeping a reference, so after resetForTests
    // it reaches the new one.
    void updateCurrentCharDataOnServer() override {
        RequestClient::i()->userService().updateCurrentCharDataOnServer();
    }
    void attachTrackToUser(int trackIndex) override {
        RequestClient::i()->userService().attachTrackToUser(trackIndex);
    }
    // No callback: the balance in the reply is dropped.
    void addUserCoins(int delta) override { RequestClient::i()->userService().addUserCoins(delta, nullptr); }
};

}  // namespace

RequestClient* RequestClient::i() {
    return &engine::Singleton<RequestClient>::get();
}

void RequestClient::resetForTests() {
    engine::Singleton<RequestClient>::resetForTests();
}

RequestClient::RequestClient() : deviceId_(Gateway::getDeviceId()) {
    ProfileSync::install(std::make_unique<ServerProfileSync>());
}

}  // namespace game
