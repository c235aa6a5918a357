#pragma once
// The pane of the race result overlay (layout node "nodePane" of "csd/Result/ResultScene.csb"):
// the coins counted up in "txtCoinsVal", the race time "txtTimeVal", the hits of each stage
// "txtShootVal", the laps' times "txtLapsVal", the misses with their penalty "txtMissVal", the
// player's name "txtName" and place "txtPlaceVal", and four buttons:
// "butClose" (tag 0), "butRating" (1), "butRestart" (2), "butQuit" (3). A click plays the
// button sound and tells onResult(pane, tag). Built by ResultPaneReader (registered as
// "ResultPaneReader"). Main thread only.
//
// The count-up: every frame while the shown coins are below the target, by
// (target − shown) / time left × dt (truncated, at least reaching the target in about
// kAnimDuration; a rest left by the truncation is closed once the time is up, 0.1 s at a time).
// Nothing is shown before the first such frame, so a target of 0 leaves the layout's text.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine::ui {
class Button;
}

namespace game {

class ResultPane : public engine::Node {
public:
    using ResultCallback = std::function<void(ResultPane* sender, int tag)>;

    static constexpr float kAnimDuration = 1.0f;  ///< seconds of the coin count-up

    static ResultPane* create();
    bool init() override;
    const char* className() const override { return "ResultPane"; }

    /// Finds "txtCoinsVal" and the four buttons; sets the tags and click handlers.
    void configure();
    /// The count-up goes from start to target.
    void setCoins(int target, int start);
    /// "txtTimeVal": "%ld:%02ld", the whole seconds' minutes mod 60 and seconds mod 60.
    void setDuration(int64_t nanos);
    /// "txtShootVal": the hits of each stage joined by "/" ("" for none).
    void setShoot(const std::vector<int32_t>& hits);
    /// "txtLapsVal": the laps' times (figures::laps).
    void setLaps(const std::vector<int64_t>& lapEnds, int64_t duration);
    /// "txtMissVal": the stages' misses and their penalty seconds (figures::misses).
    void setMisses(const std::vector<int32_t>& hits);
    /// A race that pays no coins (a training race) says so in "txtCoinsVal" (figures::kNoCoins)
    /// and hides the coin "sprCoin"; the count-up then shows nothing.
    void setPaysCoins(bool pays);
    /// "txtName": a text area 280 wide (and as high as the label is), then the name.
    void setUserName(const std::string& name);
    /// "txtPlaceVal": "%d".
    void setPlace(int place);
    /// Shows or hides "butRating".
    void setRBVisibility(bool visible);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    int getCoinsShown() const { return coinsShown_; }
    engine::ui::Button* getRatingButton() const { return butRating_; }

    ResultCallback onResult;

private:
    engine::Node* txtCoins_ = nullptr;  // below the pane; the tree owns them
    engine::ui::Button* butRating_ = nullptr;
    int32_t coinsTarget_ = 0;
    int32_t coinsShown_ = 0;
    float animLeft_ = kAnimDuration;
    bool paysCoins_ = true;
};

class ResultPaneReader : public WidgetReader<ResultPane, ResultPaneReader> {
public:
    static constexpr const char* kName = "ResultPaneReader";
};

}  // namespace game
