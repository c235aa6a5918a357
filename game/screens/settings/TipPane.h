#pragma once
// The pane of the tip overlay (layout node "nodePane" of "csd/Tip/TipScene.csb"): the hint's
// title "txtTitle" and text "txtValue", and two buttons, "butClose" (tag 0) and "butGo"
// (tag 1). A click on either plays the button sound and tells onClick(pane, tag).
// Built by TipPaneReader (register it as "TipPaneReader" before the layout is loaded).
// Main thread only.

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Label;
}

namespace game {

class TipPane : public engine::Node {
public:
    /// Told the clicked button's tag (0 "butClose", 1 "butGo"); empty drops the click.
    using ClickCallback = std::function<void(TipPane* sender, int tag)>;

    static TipPane* create();
    bool init() override;
    const char* className() const override { return "TipPane"; }

    /// Finds the two labels and the two buttons below the pane and binds the buttons.
    /// Missing children are left out (their setters then do nothing).
    void configure();
    /// The text of "txtValue" / "txtTitle".
    void setText(const std::string& text);
    void setTitle(const std::string& title);

    ClickCallback onClick;

private:
    engine::Label* txtValue_ = nullptr;  // below the pane; the tree owns them
    engine::Label* txtTitle_ = nullptr;
};

/// Registered as "TipPaneReader".
class TipPaneReader : public WidgetReader<TipPane, TipPaneReader> {
public:
    static constexpr const char* kName = "TipPaneReader";
};

}  // namespace game
