#pragma once
// An on/off toggle: the button "but" over the pictures "nodeOff" and "nodeOn", one of which is
// shown. A click flips the state (setOn) and tells onChange(switch, new state). Built by
// SwitchNodeReader (registered as "SwitchNodeReader"). Main thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine::ui {
class Button;
}

namespace game {

class SwitchNode : public engine::Node {
public:
    using ChangeCallback = std::function<void(SwitchNode* sender, bool on)>;

    static SwitchNode* create();
    const char* className() const override { return "SwitchNode"; }

    /// Finds the children (missing ones are left out), forces the state off (the on picture
    /// hidden, the off picture shown) and binds the button.
    void configure();
    /// Nothing when the state is already `on`; otherwise stores it and shows its picture.
    void setOn(bool on);
    bool isOn() const { return on_; }
    /// Enables or disables the button.
    void setEnabled(bool enabled);
    engine::ui::Button* getButton() const { return but_; }

    ChangeCallback onChange;

private:
    void show();

    engine::ui::Button* but_ = nullptr;  // the switch's children; the tree owns them
    engine::Node* nodeOff_ = nullptr;
    engine::Node* nodeOn_ = nullptr;
    bool on_ = false;
};

class SwitchNodeReader : public WidgetReader<SwitchNode, SwitchNodeReader> {
public:
    static constexpr const char* kName = "SwitchNodeReader";
};

}  // namespace game
