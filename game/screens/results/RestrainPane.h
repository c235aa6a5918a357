#pragma once
// The pane of the range's result overlay (layout node "nodePane" of
// "csd/Result/RestrainScene.csb"): which targets fell ("sprTarg0" ... "sprTarg4"), the coins of
// the series ("txtCoinsVal"), the race time so far ("txtTimeMin", "txtTimeSec") and four
// buttons: "butClose" (tag 0), "butRestart" (1), "butResume" (2) and "butQuit" (3). In shooting
// practice close, restart and quit are shown; in a race they are hidden and "butResume" is left
// as the layout has it. A click writes "CLICK -> %i" with the tag, plays the button sound and
// tells onResult(pane, tag). Missing children are skipped.
// Built by RestrainPaneReader; init() writes "RestrainPane initialized", configure() writes
// "RestrainPane configured". Main thread only.

#include <cstdint>
#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"
#include "game/shoot/ShootTargets.h"

namespace game {

class RestrainPane : public engine::Node {
public:
    /// Told the clicked button's tag; empty drops the click (only the sound plays). It may
    /// remove the pane.
    using ResultCallback = std::function<void(RestrainPane* sender, int tag)>;

    static RestrainPane* create();
    bool init() override;
    const char* className() const override { return "RestrainPane"; }

    /// Finds the buttons, sets their tags and clicks, and shows close, restart and quit only in
    /// practice.
    void configure(bool practice);
    /// Shows mark i when bit i of the hit mask is set (hides it otherwise) and the series'
    /// coins ("%d").
    void setTargetsRes(const ShootTargets::TargetsResult& result);
    /// The race time (nanoseconds) in whole seconds: "txtTimeSec" seconds mod 60 ("%02ld"),
    /// "txtTimeMin" minutes mod 60 ("%ld"). A negative time shows 0 and 00.
    void setDuration(int64_t duration);
    /// "txtMissVal": the series' misses and their penalty seconds (figures::misses).
    void setMisses(int misses);
    /// A series that pays no coins (a training race's stage) says so in
    /// "txtCoinsVal" (figures::kNoCoins) and hides the coin "sprCoin". Call after
    /// setTargetsRes.
    void setPaysCoins(bool pays);

    ResultCallback onResult;
};

class RestrainPaneReader : public WidgetReader<RestrainPane, RestrainPaneReader> {
public:
    static constexpr const char* kName = "RestrainPaneReader";
};

}  // namespace game
