/*
 * Keeps one flag, on_, and makes the two pictures follow it through show(). Clicks pass through
 * setOn() before the owner is told, so isOn() already gives the new state in the callback; setOn()
 * from code tells nobody.
 */
#include "game/screens/character/SwitchNode.h"

#include "engine/ui/Button.h"
#include "game/app/PaneButtons.h"

namespace game {

SwitchNode* SwitchNode::create() {
    return engine::createAutoreleased<SwitchNode>();
}

void SwitchNode::configure() {
    nodeOn_ = getChildByName("nodeOn");
    nodeOff_ = getChildByName("nodeOff");
    on_ = false;
    // Called directly, since setOn(false) returns early when the state is already off.
    show();
    but_ = dynamic_cast<engine::ui::Button*>(getChildByName("but"));
    if (!but_) return;
    but_->addClickEventListener([this](engine::Ref*) {
        setOn(!on_);
        tellOwner(this, onChange, on_);
    });
}

void SwitchNode::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    show();
}

void SwitchNode::show() {
    if (nodeOn_) nodeOn_->setVisible(on_);
    if (nodeOff_) nodeOff_->setVisible(!on_);
}

void SwitchNode::setEnabled(bool enabled) {
    if (but_) but_->setEnabled(enabled);
}

}  // namespace game
