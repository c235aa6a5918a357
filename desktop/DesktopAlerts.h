#pragma once
// The desktop program's message boxes and native alerts: both become in-game dialogs
// (DialogOverlay), so the frame loop never waits for the player.
// - engine::MessageBox: a dialog with the box's title and text and one "OK" button.
// - NativeAlert (no Java VM on the desktop): a dialog with the alert's non-empty button titles
//   in their order; choosing one reports game::NativeAlert::alertDidDismiss(id, constant) with the
//   Android constant of that title (first -2, second -1, third -3). Return picks the positive
//   button, Escape the negative one, where there is one. An alert without any title gets an
//   "OK" that reports the neutral constant.
// Installs both presenters while it lives. Main thread only; one at a time.

#include <optional>
#include <string>

#include "game/app/NativeAlert.h"

namespace desktop {

class DialogOverlay;

class DesktopAlerts final : public game::NativeAlert::Presenter {
public:
    /// The overlay is not owned and must outlive this object.
    explicit DesktopAlerts(DialogOverlay& overlay);
    /// Removes both presenters.
    ~DesktopAlerts() override;
    DesktopAlerts(const DesktopAlerts&) = delete;
    DesktopAlerts& operator=(const DesktopAlerts&) = delete;

    /// Queues the alert's dialog; its id is "desktop-alert-<n>", n counting from 1.
    std::optional<std::string> present(const game::NativeAlert::Texts& texts) override;

private:
    DialogOverlay& overlay_;
    unsigned next_ = 1;
};

}  // namespace desktop
