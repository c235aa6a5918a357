/*
 * Turns message boxes and native alerts into DialogOverlay dialogs without waiting for an answer.
 * The constructor installs one presenter for each kind and the destructor takes both out, because
 * one refers to the overlay and the other to this object. An alert's answer comes back through its
 * button's closure, which holds the id and constant by value since it runs after present() has
 * returned.
 */
#include "desktop/DesktopAlerts.h"

#include "desktop/DialogOverlay.h"
#include "engine/platform/MessageBox.h"

namespace desktop {

DesktopAlerts::DesktopAlerts(DialogOverlay& overlay) : overlay_(overlay) {
    engine::MessageBox::setPresenter([&overlay](const std::string& title, const std::string& text) {
        overlay.push(DialogOverlay::Dialog{title, text, {DialogOverlay::Button{"OK", nullptr}}, 0, 0});
    });
    game::NativeAlert::setPresenter(this);
}

DesktopAlerts::~DesktopAlerts() {
    game::NativeAlert::setPresenter(nullptr);
    engine::MessageBox::setPresenter(nullptr);
}

std::optional<std::string> DesktopAlerts::present(const game::NativeAlert::Texts& texts) {
    const std::string id = "desktop-alert-" + std::to_string(next_++);
    DialogOverlay::Dialog dialog{texts.title, texts.message, {}, 0, 0};
    const std::string* titles[] = {&texts.first, &texts.second, &texts.third};
    for (int index = 0; index < 3; ++index) {
        if (titles[index]->empty()) continue;
        const int constant = game::NativeAlert::buttonForTitle(index);
        const int position = static_cast<int>(dialog.buttons.size());
        // position counts only the titles kept: with the first title empty, the second has index 1
        // but position 0. Without a match the dialog keeps 0, its leftmost button.
        if (constant == game::NativeAlert::kDialogPositive) dialog.defaultButton = position;
        if (constant == game::NativeAlert::kDialogNegative) dialog.cancelButton = position;
        // Reported later, from the input handling, never from inside present().
        dialog.buttons.push_back(
            {*titles[index], [id, constant] { game::NativeAlert::alertDidDismiss(id, constant); }});
    }
    if (dialog.buttons.empty()) {
        dialog.buttons.push_back(
            {"OK", [id] { game::NativeAlert::alertDidDismiss(id, game::NativeAlert::kDialogNeutral); }});
    }
    overlay_.push(std::move(dialog));
    return id;
}

}  // namespace desktop
