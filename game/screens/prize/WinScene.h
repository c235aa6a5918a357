#pragma once
// The prize screen: shown by the main menu when a competition the player entered has ended
// with a prize for the player's place. It shows the place's medal and the prize; confirming
// ("okButton") does, by the prize:
//   - coins (type 3) or experience (type 4), or any other prize not handed over in person:
//     credits it (givePrize: User::addCoins(value), or the current character's experience
//     grows by value through User::addXp, with its level-ups; other types credit nothing) and
//     pops the screen with a cross-fade. The phone field is ignored;
//   - a prize handed over in person (physical): the phone number is checked and sent
//     (UserService::sendPhone). An empty number: message box "Please enter your phone
//     number!"; 10 digits or fewer: "Entered an incorrect phone number!"; both keep the screen.
//     A successful send shows the server's text and pops the screen; a failed one keeps it for
//     another try (the server client shows the error). Nothing is credited.
// Message boxes are titled "Frostvale". The screen acts on the first successful confirmation
// only: a second tap before the cross-fade ends, or a second reply, credits and pops nothing.
//
// Left without a confirmation (the back key pops it), a prize is not lost: one credited by the
// game is credited as the screen goes; for one handed over in person the competition it came
// from (setUnclaimed) is stored again once the screen has gone, so that the main menu asks
// for its outcome, and shows this screen, at its next entry.
//
// Layout "csd/Compet/Win/WinScene.csb", the pane "winPane" in "centerNode"; its timeline is
// played once from frame 0. Main thread only.

#include <optional>
#include <string>

#include "game/app/SceneController.h"
#include "game/server/Records.h"

namespace game {

class WinPane;

class WinScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Compet/Win/WinScene.csb";
    static constexpr const char* kNoPhone = "Please enter your phone number!";
    static constexpr const char* kBadPhone = "Entered an incorrect phone number!";
    /// A number needs more digits than this.
    static constexpr size_t kPhoneDigitsAtMost = 10;

    /// Never null: a layout that does not load is logged and leaves an empty screen.
    static WinScene* create(int place, const PrizeData& prize);
    bool init(int place, const PrizeData& prize);
    const char* className() const override { return "WinScene"; }

    /// Credits the prize to the profile (see above); once per screen.
    void givePrize();
    /// The stored competition the prize comes from, stored again if the screen is left
    /// without the phone number.
    void setUnclaimed(const Competition& competition) { unclaimed_ = competition; }

    void sceneWillDisappear(bool animated) override;
    void sceneDidDisappear(bool complete) override;

    WinPane* getPane() const { return pane_; }

private:
    void configure();
    void onConfirm(const std::string& phone);
    void close();

    int place_ = 0;
    PrizeData prize_;
    WinPane* pane_ = nullptr;  // in the layout; the tree owns it
    bool given_ = false;
    bool done_ = false;
    std::optional<Competition> unclaimed_;
};

}  // namespace game
