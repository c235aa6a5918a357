#pragma once
// The pane of the pause overlay (layout node "nodePane" of "csd/Track/PauseScene.csb"): four
// buttons, "butClose" (tag 0), "butRestart" (1), "butResume" (2) and "butQuit" (3). A click
// plays the button sound and then tells onClick(pane, tag). Built by PausePaneReader
// (registered as "PausePaneReader" before the layout is loaded). Destruction writes the log
// line "~PausePane DESTRUCT". Main thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace game {

class PausePane : public engine::Node {
public:
    /// Told the clicked button's tag; empty drops the click. It may remove the pane.
    using ClickCallback = std::function<void(PausePane* sender, int tag)>;

    static PausePane* create();
    bool init() override;
    const char* className() const override { return "PausePane"; }
    ~PausePane() override;

    /// Finds the four buttons below the pane, sets their tags and binds their clicks.
    /// Missing buttons are left out.
    void configure();

    ClickCallback onClick;
};

class PausePaneReader : public WidgetReader<PausePane, PausePaneReader> {
public:
    static constexpr const char* kName = "PausePaneReader";
};

}  // namespace game
