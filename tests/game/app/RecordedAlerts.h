#pragma once
// A NativeAlert presenter that shows alerts as the Java side would (each under a fresh id,
// "alert-1", "alert-2", ...) and keeps what they said. Install it with
// NativeAlert::setPresenter(&alerts) after NativeAlert::resetForTests(); answer an alert with
// NativeAlert::alertDidDismiss("alert-N", button).

#include <optional>
#include <string>
#include <vector>

#include "game/app/NativeAlert.h"

namespace gametest {

class RecordedAlerts : public game::NativeAlert::Presenter {
public:
    std::optional<std::string> present(const game::NativeAlert::Texts& texts) override {
        shown.push_back(texts);
        return "alert-" + std::to_string(shown.size());
    }
    std::vector<game::NativeAlert::Texts> shown;
};

}  // namespace gametest
