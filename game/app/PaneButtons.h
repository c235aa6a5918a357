#pragma once
// The buttons of an overlay's pane: each named child gets its tag, and a click plays the button
// sound and then reports the tag. Main thread only.

#include <functional>
#include <initializer_list>
#include <utility>

namespace engine {
class Node;
}

namespace game {

struct PaneButton {
    const char* name;
    int tag;
};

/// For each entry, the first node of that name below `pane` that is a button gets the tag and
/// the click handler: play Sound::FxButton, then onClick(tag) when it is set. Missing buttons
/// are skipped. `onClick` may remove the pane (it is called from a copy).
void bindPaneButtons(engine::Node* pane, std::initializer_list<PaneButton> buttons,
                     std::function<void(int tag)> onClick);

}  // namespace game
