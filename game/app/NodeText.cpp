#include "game/app/NodeText.h"

#include "engine/scene/Label.h"
#include "engine/ui/Text.h"

namespace game {

bool setNodeText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setString(text);
        return true;
    }
    if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
        widget->setString(text);
        return true;
    }
    return false;
}

std::string nodeText(const engine::Node* node) {
    if (auto* label = dynamic_cast<const engine::Label*>(node)) return label->getString();
    if (auto* widget = dynamic_cast<const engine::ui::Text*>(node)) return widget->getString();
    return {};
}

}  // namespace game
