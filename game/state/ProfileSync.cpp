#include "game/state/ProfileSync.h"

namespace game {

namespace {

// Stands in until the server client installs the real pushes.
class NoProfileSync final : public ProfileSync {
public:
    void updateCurrentCharDataOnServer() override {}
    void attachTrackToUser(int) override {}
    void addUserCoins(int) override {}
};

std::unique_ptr<ProfileSync>& installed() {
    static std::unique_ptr<ProfileSync> sync = std::make_unique<NoProfileSync>();
    return sync;
}

}  // namespace

ProfileSync& ProfileSync::current() {
    return *installed();
}

void ProfileSync::install(std::unique_ptr<ProfileSync> sync) {
    installed() = sync ? std::move(sync) : std::make_unique<NoProfileSync>();
}

}  // namespace game
