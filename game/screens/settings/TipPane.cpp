/*
 * Looks up the labels and buttons once in configure(), after which the setters write into the
 * found labels and a click travels with its tag through bindPaneButtons() to the owner's onClick.
 */
#include "game/screens/settings/TipPane.h"

#include "engine/scene/Label.h"
#include "game/app/PaneButtons.h"

namespace game {

TipPane* TipPane::create() {
    return engine::createAutoreleased<TipPane>();
}

bool TipPane::init() {
    onClick = nullptr;
    txtValue_ = nullptr;
    txtTitle_ = nullptr;
    return engine::Node::init();
}

void TipPane::configure() {
    txtValue_ = dynamic_cast<engine::Label*>(findDescendant("txtValue"));
    txtTitle_ = dynamic_cast<engine::Label*>(findDescendant("txtTitle"));
    // onClick is read when a button is clicked, not here, so the owner may set it after
    // configure(), as TipScene::init() does.
    bindPaneButtons(this, {{"butClose", 0}, {"butGo", 1}},
                    [this](int tag) { tellOwner(this, onClick, tag); });
}

void TipPane::setText(const std::string& text) {
    if (txtValue_) txtValue_->setString(text);
}

void TipPane::setTitle(const std::string& title) {
    if (txtTitle_) txtTitle_->setString(title);
}

}  // namespace game
