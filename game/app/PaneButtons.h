#pragma once
// The buttons of an overlay's pane: each named child gets its tag, and a click plays the button
// sound and then reports the tag; and how a pane or an overlay tells its owner. Main thread
// only.

#include <functional>
#include <initializer_list>
#include <utility>

#include "engine/base/Ref.h"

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

/// Tells the owner: calls callback(sender, what...) when the callback is set. The owner usually
/// removes the overlay from inside, which would destroy the sender and the callback while it
/// runs; so a copy of the callback is called and the sender is kept alive until it returns.
template <class Sender, class Callback, class... What>
void tellOwner(Sender* sender, const Callback& callback, What... what) {
    if (!callback) return;
    engine::RefPtr<Sender> keep(sender);
    Callback copy = callback;
    copy(sender, what...);
}

}  // namespace game
