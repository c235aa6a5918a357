#pragma once
// The pane of the competition screen (node "competNode" of "csd/Compet/CompetScene.csb"): the
// competition's title "titleText" and close button "closeButton" on the pane; inside
// "PanelCompet" (hidden for the placeholder competition) its start and end
// ("txtTimeBegVal", "txtTimeEndVal": local "%d.%m.%Y в %H:%M"), its price ("txtCoinsVal" and
// the begin button's "txtCoinsValButton", "%d"), the first-place prize ("txtPrizeVal", a text
// area 297 wide), the current results ("resultsList", the first 100 rows as RatingCell2, the
// rows of the profile's "id_server" in the player's own look, fillRatingList) with its scroll
// bar pin ("sprScrollbarPin", track -y0 .. y0, ScrollPin) and the begin button "beginButton".
//
// Buttons: "closeButton" tag 0, "beginButton" tag 1; a click plays the button sound and tells
// onAction(pane, tag). Built by CompetPaneReader (registered as "CompetPaneReader"); init()
// registers RatingCell2Reader. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/ScrollPin.h"
#include "game/app/WidgetReader.h"
#include "game/server/Records.h"

namespace game {

class CompetPane : public engine::Node {
public:
    enum Tag : int { Close = 0, Begin = 1 };
    using ActionCallback = std::function<void(CompetPane* sender, int tag)>;

    static constexpr float kPrizeWidth = 297;

    static CompetPane* create();
    bool init() override;
    const char* className() const override { return "CompetPane"; }

    /// Finds the labels and buttons, fills the results table with the rows.
    void configure(const std::vector<RatingsItem>& rows);
    void setDtBeg(int64_t nanos);
    void setDtEnd(int64_t nanos);
    void setCoins(int price);
    void setPrizeDescr(const std::string& text);
    void setTitle(const std::string& text);

    /// "%d.%m.%Y в %H:%M" in the device's local time, of a time point in nanoseconds.
    static std::string dateText(int64_t nanos);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    ScrollPin& getPin() { return pin_; }

    ActionCallback onAction;

private:
    engine::Node* timeBeg_ = nullptr;  // in the layout; the tree owns them
    engine::Node* timeEnd_ = nullptr;
    engine::Node* coins_ = nullptr;
    engine::Node* coinsButton_ = nullptr;
    engine::Node* prize_ = nullptr;
    engine::Node* title_ = nullptr;
    ScrollPin pin_;
};

class CompetPaneReader : public WidgetReader<CompetPane, CompetPaneReader> {
public:
    static constexpr const char* kName = "CompetPaneReader";
};

}  // namespace game
