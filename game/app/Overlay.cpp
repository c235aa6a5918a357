/*
 * Gives overlays their common steps: going on top of an owner, starting the pane and reporting the
 * chosen action. A tag passes through answerTag() to answer(), which hands the action and onAction
 * to tellOwner(). When the pane is missing, holdPane() returns false before the touch listener or
 * the timeline is set up.
 */
#include "game/app/Overlay.h"

#include "engine/base/Log.h"
#include "engine/event/EventListener.h"
#include "game/app/PaneButtons.h"

namespace game {

const char* overlayActionName(OverlayAction action) {
    switch (action) {
        case OverlayAction::Resume:
            return "Resume";
        case OverlayAction::Restart:
            return "Restart";
        case OverlayAction::Quit:
            return "Quit";
        case OverlayAction::Rating:
            return "Rating";
        case OverlayAction::Go:
            return "Go";
        case OverlayAction::Close:
            return "Close";
    }
    return "";
}

void Overlay::showOver(engine::Node* owner) {
    if (owner) owner->addChild(this, kOverlayZ);
}

void Overlay::answer(OverlayAction action) {
    tellOwner(this, onAction, action);
}

bool Overlay::holdPane(engine::Node* pane, const char* file, const char* paneClass) {
    if (!pane) {
        engine::log("[EE] %s has no %s \"%s\"", file, paneClass, kPaneName);
        return false;
    }
    engine::EventListenerTouchOneByOne::createSwallowerForNode(pane);
    playLayoutTimelineOnce(this, file);
    return true;
}

// The tag is the position in byTag: with {Resume, Restart, Quit}, 2 answers Quit, while -1 and 3
// answer nothing.
void Overlay::answerTag(int tag, std::initializer_list<OverlayAction> byTag) {
    if (tag < 0 || static_cast<size_t>(tag) >= byTag.size()) return;
    answer(byTag.begin()[tag]);
}

}  // namespace game
